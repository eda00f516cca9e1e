#include "tools/artwork/BackgroundArt.h"

#include "tools/artwork/ArtworkColours.h"
#include "tools/artwork/KnobArt.h"
#include "tools/artwork/WindowLayout.h"
#include "ui/Typefaces.h"
#include "ui/TypographicMinus.h"

namespace lumo::artwork
{
namespace
{
using juce::Rectangle;
namespace lay = layout;

constexpr float drawScale = 2.0f; // the window paints the background at 0.5

// The panels that group the controls, on one grid: all from 104 to 440, 16 pixels apart, 20 from the window's sides.
// The middle one holds the tone column, Detail and Drive and the switches; the right one the meters with their scales.
const Rectangle<float> knobPanel { 20.0f, 104.0f, 292.0f, 336.0f };
const Rectangle<float> tonePanel { 328.0f, 104.0f, 288.0f, 336.0f };
const Rectangle<float> meterPanel { 632.0f, 104.0f, 180.0f, 336.0f };

constexpr float housingMargin = 5.0f;        // the meters' recess round their LEDs
constexpr float scaleGap = 5.0f;             // from a recess to its scale
constexpr float scaleFontHeight = 16.0f;     // Montserrat's figures are 0.57 of the font height: 9 pixels
constexpr float switchCaptionHeight = 11.0f; // fits the 16 pixels between two switches

/** The picture being drawn, with a graphics context that takes window pixels. */
struct Canvas
{
    explicit Canvas (juce::Image& pictureToDraw) : picture (pictureToDraw), g (pictureToDraw)
    {
        g.addTransform (juce::AffineTransform::scale (drawScale));
    }

    /** A soft shadow of a shape given in window pixels. It is blurred at the picture's own resolution, so it stays
        smooth at the size the window shows it. */
    void shadow (const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset)
    {
        juce::Graphics pictureContext (picture);
        const juce::DropShadow shadow (
            colour, juce::roundToInt (radius * drawScale), (offset * drawScale).roundToInt());
        auto scaled = shape;
        scaled.applyTransform (juce::AffineTransform::scale (drawScale));
        shadow.drawForPath (pictureContext, scaled);
    }

    juce::Image& picture;
    juce::Graphics g;
};

juce::Path roundedRect (Rectangle<float> area, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (area, corner);
    return path;
}

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path path;
    path.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    return path;
}

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    // angles run clockwise from 12 o'clock, as the knobs turn
    return centre.getPointOnCircumference (radius, angle);
}

void drawPlate (Canvas& c, juce::Colour tint)
{
    auto& g = c.g;
    g.setGradientFill (juce::ColourGradient::vertical (
        colours::plateTop, (float) lay::topBarHeight, colours::plateBottom, (float) lay::windowHeight));
    g.fillAll();

    // The tint: a wide, soft wash of light over the plate.
    juce::ColourGradient wash (
        tint.withAlpha (0.24f), 200.0f, 200.0f, tint.withAlpha (0.02f), 200.0f + 760.0f, 200.0f, true);
    wash.addColour (0.4, tint.withAlpha (0.1f));
    g.setGradientFill (wash);
    g.fillRect (0, lay::topBarHeight, lay::windowWidth, lay::windowHeight - lay::topBarHeight);
}

void drawTopBar (Canvas& c, juce::Colour tint)
{
    auto& g = c.g;
    const Rectangle<float> bar { 0.0f, 0.0f, (float) lay::windowWidth, (float) lay::topBarHeight };
    g.setGradientFill (
        juce::ColourGradient::vertical (colours::topBarTop, 0.0f, colours::topBarBottom, bar.getBottom()));
    g.fillRect (bar);

    // A dark edge, then a faint light one, so the bar reads as a step above the plate.
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRect (bar.withTop (bar.getBottom() - 1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    g.fillRect (bar.withTop (bar.getBottom()).withHeight (0.5f));

    // The tint runs along the bar's edge, strongest under the logo.
    juce::ColourGradient edge (tint.withAlpha (0.95f), 96.0f, 0.0f, tint.withAlpha (0.1f), 832.0f, 0.0f, false);
    edge.addColour (0.3, tint.withAlpha (0.5f));
    g.setGradientFill (edge);
    g.fillRect (bar.withTop (bar.getBottom() - 1.0f));

    // Grooves the top-bar buttons sit in.
    const Rectangle<int> groups[] = { lay::previousPresetButton.getUnion (lay::nextPresetButton),
                                      lay::slotAButton.getUnion (lay::slotBButton),
                                      lay::infoButton,
                                      lay::bypassButton };
    for (const auto& group : groups)
    {
        const auto groove = group.toFloat().expanded (2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.fillRoundedRectangle (groove.translated (0.0f, 0.5f), 14.0f);
        g.setColour (colours::recess);
        g.fillRoundedRectangle (groove, 14.0f);
    }
}

/** "LUMO" over the maker's name, centred where the window's invisible about button sits. */
void drawLogo (Canvas& c)
{
    auto& g = c.g;
    const auto area = lay::logoArea.toFloat();

    auto title = getJostFont (30.0f).withExtraKerningFactor (0.06f);
    g.setFont (title);
    g.setColour (colours::warmWhite);
    g.drawText ("LUMO", area.withTop (8.0f).withHeight (30.0f), juce::Justification::centred, false);

    auto maker = getMontserratMediumFont (10.0f).withExtraKerningFactor (0.28f);
    g.setFont (maker);
    g.setColour (colours::quietText);
    g.drawText ("Zolvex", area.withTop (38.0f).withHeight (14.0f), juce::Justification::centred, false);
}

/** A raised panel that groups controls. */
void drawPanel (Canvas& c, Rectangle<float> area)
{
    auto& g = c.g;
    constexpr float corner = 12.0f;
    c.shadow (roundedRect (area, corner), juce::Colours::black.withAlpha (0.55f), 8.0f, { 0.0f, 3.0f });
    // A little of the tint's wash shows through the panel.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2b2e33).withAlpha (0.88f),
                                                       area.getY(),
                                                       juce::Colour (0xff222428).withAlpha (0.9f),
                                                       area.getBottom()));
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (area.reduced (0.25f), corner, 0.5f);
}

/** An engraved line down a panel, between two groups of its controls. */
void drawDivider (Canvas& c, float x, float top, float bottom)
{
    c.g.setColour (juce::Colours::black.withAlpha (0.35f));
    c.g.fillRect (Rectangle<float> (x, top, 1.0f, bottom - top));
    c.g.setColour (juce::Colours::white.withAlpha (0.05f));
    c.g.fillRect (Rectangle<float> (x + 1.0f, top, 0.5f, bottom - top));
}

/** A caption in the look of the window's own labels ("detail", "drive"): Montserrat Medium 16, white. */
void drawCaption (Canvas& c, const juce::String& text, Rectangle<float> box, float height = 16.0f)
{
    c.g.setFont (getMontserratMediumFont (height));
    c.g.setColour (colours::caption);
    c.g.drawText (text, box, juce::Justification::centred, false);
}

/** The seat of a knob: its shadow, cast down by light from above, and the dotted scale around it. */
void drawKnobSeat (Canvas& c, Rectangle<int> bounds, float knobRadius, float scaleRadius, float dotRadius)
{
    const auto centre = bounds.toFloat().getCentre();
    c.shadow (circle (centre, knobRadius), juce::Colours::black.withAlpha (0.75f), knobRadius * 0.14f, { 0.0f, 3.0f });

    constexpr int steps = 10;
    for (int i = 0; i <= steps; ++i)
    {
        const auto angle = lay::rotaryStartAngle + (lay::rotaryEndAngle - lay::rotaryStartAngle) * (float) i / steps;
        const auto strong = i == 0 || i == steps || i == steps / 2;
        const auto r = strong ? dotRadius * 1.35f : dotRadius;
        const auto p = onCircle (centre, scaleRadius, angle);
        c.g.setColour (strong ? colours::scaleMarkStrong : colours::scaleMark);
        c.g.fillEllipse (p.x - r, p.y - r, 2.0f * r, 2.0f * r);
    }
}

/** Where a knob's caption goes: just under its bounds, wide enough for the longest name. */
Rectangle<float> captionBelow (Rectangle<int> knob)
{
    return knob.toFloat().withY ((float) knob.getBottom() + 2.0f).withHeight (20.0f).expanded (20.0f, 0.0f);
}

void drawKnobs (Canvas& c)
{
    const std::pair<Rectangle<int>, const char*> bigKnobs[] = { { lay::thresholdKnob, "threshold" },
                                                                { lay::releaseKnob, "release" },
                                                                { lay::inputKnob, "input" },
                                                                { lay::outputKnob, "output" } };
    for (const auto& [bounds, name] : bigKnobs)
    {
        drawKnobSeat (c, bounds, bigKnobRadius, bigKnobRadius + 3.5f, 1.25f);
        drawCaption (c, name, captionBelow (bounds));
    }

    const std::pair<Rectangle<int>, const char*> smallKnobs[] = { { lay::clarityKnob, "clarity" },
                                                                  { lay::toneKnob, "tone" },
                                                                  { lay::depthKnob, "depth" } };
    for (const auto& [bounds, name] : smallKnobs)
    {
        drawKnobSeat (c, bounds, smallKnobRadius, smallKnobRadius + 3.1f, 0.95f);
        drawCaption (c, name, captionBelow (bounds));
    }
}

/** The slot a slider's thumb runs in, with a scale on both sides. */
void drawSliderTrack (Canvas& c, Rectangle<int> slider)
{
    auto& g = c.g;
    const auto centreX = slider.toFloat().getCentreX();
    const auto top = (float) (slider.getY() + lay::sliderTravelInset);
    const auto bottom = (float) (slider.getBottom() - lay::sliderTravelInset);

    const Rectangle<float> slot { centreX - 2.0f, top - 3.0f, 4.0f, bottom - top + 6.0f };
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRoundedRectangle (slot.translated (0.0f, 0.5f), 2.0f);
    g.setColour (colours::recess);
    g.fillRoundedRectangle (slot, 2.0f);

    constexpr int steps = 8;
    for (int i = 0; i <= steps; ++i)
    {
        // each mark on whole picture pixels, so it stays a crisp line
        const auto y = std::round ((top + (bottom - top) * (float) i / steps - 0.5f) * drawScale) / drawScale;
        const auto strong = i == 0 || i == steps || i == steps / 2;
        const auto length = strong ? 5.0f : 3.0f;
        g.setColour (strong ? colours::scaleMarkStrong : colours::scaleMark);
        g.fillRect (Rectangle<float> (centreX - 7.0f - length, y, length, 1.0f));
        g.fillRect (Rectangle<float> (centreX + 7.0f, y, length, 1.0f));
    }
}

void drawButtonSeats (Canvas& c)
{
    for (const auto& button : lay::styledButtons)
        c.shadow (roundedRect (button.toFloat(), 12.0f), juce::Colours::black.withAlpha (0.6f), 3.0f, { 0.0f, 2.0f });
}

/** The meters' LEDs, placed as the meters place them: 17-pixel LEDs with 1.5-pixel gaps, shrunk to fit and centred
    in the meter, two columns side by side. */
struct LedLadderGeometry
{
    explicit LedLadderGeometry (Rectangle<int> meter)
    {
        const auto d = juce::jmax (0.0f, (float) meter.getHeight() - 2.0f);
        const auto k = juce::jmin (d / 276.0f, 1.0f);
        gap = 1.5f * k;
        led = 17.0f * k;
        top = (float) meter.getY() + (d - (14.0f * gap + 15.0f * led)) / 2.0f + 1.0f;
        left = (float) meter.getX() + (juce::jmax (0.0f, (float) meter.getWidth() - 2.0f) - (2.0f * led + gap)) / 2.0f
               + 1.0f;
    }

    float rowCentre (int rowFromTop) const { return top + (float) rowFromTop * (led + gap) + led * 0.5f; }
    Rectangle<float> columns() const { return { left, top, 2.0f * led + gap, 15.0f * led + 14.0f * gap }; }

    float gap = 0.0f, led = 0.0f, top = 0.0f, left = 0.0f;
};

/** A meter's recess, its caption below and its scale to the right, each number level with its LED. The scale is
    set large and light enough to read at a glance: figures 9 pixels tall, well above 4.5:1 against the panel. */
void drawMeterHousing (Canvas& c,
                       Rectangle<int> meter,
                       const char* name,
                       std::initializer_list<std::pair<int, const char*>> scale)
{
    auto& g = c.g;
    const LedLadderGeometry ladder (meter);
    const auto housing = ladder.columns().expanded (housingMargin);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRoundedRectangle (housing.translated (0.0f, 0.5f), 10.0f);
    g.setColour (colours::recess);
    g.fillRoundedRectangle (housing, 10.0f);

    const auto font = getMontserratMediumFont (scaleFontHeight);
    g.setFont (font);
    g.setColour (colours::scaleText);
    for (const auto& [row, text] : scale)
    {
        const auto y = ladder.rowCentre (row);
        g.drawText (withTypographicMinus (text, font),
                    Rectangle<float> (housing.getRight() + scaleGap, y - 10.0f, 40.0f, 20.0f),
                    juce::Justification::centredLeft,
                    false);
    }

    drawCaption (c, name, housing.withY (housing.getBottom() + 3.0f).withHeight (18.0f).expanded (10.0f, 0.0f), 14.0f);
}

void drawMeters (Canvas& c)
{
    // Gain reduction lights from the top, level from the bottom.
    drawMeterHousing (
        c, lay::grMeter, "GR", { { 1, "1" }, { 3, "3" }, { 6, "6" }, { 8, "10" }, { 11, "16" }, { 14, "24" } });
    drawMeterHousing (
        c, lay::vuMeter, "OUT", { { 0, "0" }, { 1, "-3" }, { 3, "-10" }, { 6, "-18" }, { 9, "-30" }, { 13, "-50" } });
}

/** Each switch's caption, just above it: what it switches, in the knob captions' plain words, smaller to fit the
    gaps between the switches. */
void drawSwitchCaptions (Canvas& c)
{
    const char* names[] = { "knee", "detector", "type", "release" };
    for (size_t i = 0; i < lay::styledButtons.size(); ++i)
    {
        const auto button = lay::styledButtons[i].toFloat();
        c.g.setFont (getMontserratMediumFont (switchCaptionHeight));
        c.g.setColour (colours::switchCaption);
        c.g.drawText (names[i],
                      button.withY (button.getY() - switchCaptionHeight - 2.0f).withHeight (switchCaptionHeight),
                      juce::Justification::centred,
                      false);
    }
}
} // namespace

juce::Image drawBackground (juce::Colour tint)
{
    juce::Image picture (juce::Image::RGB,
                         juce::roundToInt (lay::windowWidth * drawScale),
                         juce::roundToInt (lay::windowHeight * drawScale),
                         true);
    Canvas canvas (picture);
    drawPlate (canvas, tint);
    drawTopBar (canvas, tint);
    drawLogo (canvas);

    drawPanel (canvas, knobPanel);
    drawPanel (canvas, tonePanel);
    drawPanel (canvas, meterPanel);
    // the tone column on its own, left of Detail, Drive and the switches
    drawDivider (canvas, 412.0f, tonePanel.getY() + 16.0f, tonePanel.getBottom() - 16.0f);

    drawKnobs (canvas);
    drawSliderTrack (canvas, lay::detailSlider);
    drawSliderTrack (canvas, lay::driveSlider);
    drawButtonSeats (canvas);
    drawSwitchCaptions (canvas);
    drawMeters (canvas);
    return picture;
}
} // namespace lumo::artwork
