// What the window looks like in each state, saved to build/snapshots/ for people to look at, with pixel probes at
// fixed places for the colours the layout fixes.
#include "tests/editor/EditorWindowFixture.h"

#include "editor/EditorLayout.h"
#include "engine/ParameterIds.h"
#include "ui/EmbeddedImages.h"
#include "ui/Palette.h"
#include "ui/TypographicMinus.h"

#include <algorithm>

namespace
{
using lumo::test::AudioPump;
using lumo::test::coloursMatch;
using lumo::test::EditorOnScreen;
using lumo::test::waitUntil;

// A spot of plain background with no control on it, below the knobs.
const juce::Point<int> backgroundSpot { 420, 450 };

juce::Colour blend (juce::Colour under, juce::Colour over, float alpha) { return under.interpolatedWith (over, alpha); }

/** The artwork's colour at a window pixel: the image is twice the window's size, so a window pixel is the average of
    a 2 x 2 block. */
juce::Colour artworkAt (const juce::Image& image, juce::Point<int> p)
{
    int r = 0, g = 0, b = 0;

    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
        {
            const auto c = image.getPixelAt (p.x * 2 + dx, p.y * 2 + dy);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
        }

    return juce::Colour ((juce::uint8) (r / 4), (juce::uint8) (g / 4), (juce::uint8) (b / 4));
}

/** The pointer of a knob image, as points from the knob's centre in window pixels at the given knob size: the
    pixels near 12 o'clock that stand out from the rest of their ring. */
std::vector<juce::Point<float>> pointerPoints (const juce::Image& knob, float knobSize)
{
    const auto centre = (float) knob.getWidth() * 0.5f;
    const auto brightness = [&knob] (int x, int y) {
        const auto c = knob.getPixelAt (x, y);
        return c.getPerceivedBrightness() * c.getFloatAlpha();
    };
    std::vector<juce::Point<float>> points;
    for (int y = 0; y < knob.getHeight(); ++y)
        for (int x = 0; x < knob.getWidth(); ++x)
        {
            const juce::Point<float> p ((float) x + 0.5f - centre, (float) y + 0.5f - centre);
            const auto r = p.getDistanceFromOrigin();
            if (r < 0.2f * centre || r > centre || std::abs (p.x) > 0.35f * r || p.y > 0.0f)
                continue;

            // the same ring a quarter turn away either side holds no pointer
            const auto left = juce::Point<float> (-r, 0.0f) + juce::Point<float> (centre, centre);
            const auto right = juce::Point<float> (r, 0.0f) + juce::Point<float> (centre, centre);
            const auto ring =
                0.5f * (brightness ((int) left.x, (int) left.y) + brightness ((int) right.x, (int) right.y));
            if (std::abs (brightness (x, y) - ring) > 0.25f)
                points.push_back (p * (knobSize / (float) knob.getWidth()));
        }
    return points;
}

TEST_F (EditorOnScreen, KnobPointersStayClearOfTheirReadouts)
{
    // Wherever a knob stands, its pointer keeps this far from the ink of the value it shows, so it never reads as a
    // dash before or after the number.
    constexpr float clearance = 4.0f;
    openEditor();
    const std::pair<const char*, const char*> knobs[] = {
        { "thresholdKnob", "LUMO_KNOB_BLUE_png" }, { "releaseKnob", "LUMO_KNOB_BLUE_png" },
        { "inputKnob", "LUMO_KNOB_BLUE_png" },     { "outputKnob", "LUMO_KNOB_BLUE_png" },
        { "clarityKnob", "LUMO_KNOB_WHITR_png" },  { "toneKnob", "LUMO_KNOB_WHITR_png" },
        { "depthKnob", "LUMO_KNOB_WHITR_png" },    { "hpfKnob", "LUMO_KNOB_WHITR_png" },
        { "mixKnob", "LUMO_KNOB_WHITR_png" },      { "lpfKnob", "LUMO_KNOB_WHITR_png" },
    };
    for (const auto& [name, image] : knobs)
    {
        SCOPED_TRACE (name);
        auto& knob = slider (name);
        const auto pointer = pointerPoints (loadEmbeddedImage (image), (float) knob.getWidth());
        ASSERT_FALSE (pointer.empty());

        const auto font = knob.getValueFont();
        const auto textHeight = juce::roundToInt (knob.valueFontHeight + 6.0f);
        float closest = 1000.0f;
        juce::String closestText;
        for (int step = 0; step <= 240; ++step)
        {
            const auto proportion = step / 240.0;
            const auto text =
                withTypographicMinus (knob.getTextFromValue (knob.proportionOfLengthToValue (proportion)), font);
            juce::GlyphArrangement glyphs;
            glyphs.addFittedText (font,
                                  text,
                                  0.0f,
                                  (float) ((knob.getHeight() - textHeight) / 2),
                                  (float) knob.getWidth(),
                                  (float) textHeight,
                                  juce::Justification::centred,
                                  1);
            std::vector<juce::Rectangle<float>> ink; // glyph by glyph: the minus is a thin bar in the middle
            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            {
                juce::Path outline;
                glyphs.getGlyph (i).createPath (outline);
                if (! outline.isEmpty())
                    ink.push_back (outline.getBounds());
            }
            const auto angle = EditorLayout::rotaryStartAngle
                               + (float) proportion * (EditorLayout::rotaryEndAngle - EditorLayout::rotaryStartAngle);
            for (auto p : pointer)
            {
                p.applyTransform (
                    juce::AffineTransform::rotation (angle).translated (knob.getLocalBounds().toFloat().getCentre()));
                for (const auto& glyph : ink)
                {
                    const auto dx = std::max ({ glyph.getX() - p.x, 0.0f, p.x - glyph.getRight() });
                    const auto dy = std::max ({ glyph.getY() - p.y, 0.0f, p.y - glyph.getBottom() });
                    if (const auto d = std::hypot (dx, dy); d < closest)
                    {
                        closest = d;
                        closestText = text;
                    }
                }
            }
        }
        EXPECT_GE (closest, clearance) << "the pointer comes within " << closest << " px of \"" << closestText << "\"";
    }
}

TEST_F (EditorOnScreen, Default)
{
    openEditor();
    saveScreenshot ("editor-default");
    const auto shot = render();

    // "3A": the plain background shows through where no control sits.
    const auto background = loadEmbeddedImage ("LUMO_BG_png");
    ASSERT_TRUE (background.isValid());
    EXPECT_TRUE (
        coloursMatch (shot.getPixelAt (backgroundSpot.x, backgroundSpot.y), artworkAt (background, backgroundSpot), 3));

    // The preset display is the dark bar fill beside its text; the switches at rest are their light off colour.
    EXPECT_TRUE (coloursMatch (shot.getPixelAt (214, 32), Palette::barButtonFill));
    EXPECT_TRUE (coloursMatch (shot.getPixelAt (548, 144), Palette::toggleOffFill)); // knee "hard": off
    EXPECT_TRUE (coloursMatch (shot.getPixelAt (548, 192), Palette::toggleOffFill)); // detector "peak": shown off
}

TEST_F (EditorOnScreen, Bypassed)
{
    openEditor();
    const auto before = render().getPixelAt (backgroundSpot.x, backgroundSpot.y);
    const auto topBarBefore = render().getPixelAt (214, 32);

    set (ParamIds::bypassOn, 1.0f);
    ASSERT_TRUE (waitUntil ([&] { return part ("bypassOverlay").getAlpha() >= 0.799f; }));
    saveScreenshot ("editor-bypassed");
    const auto shot = render();

    // A black veil at 0.8 over everything below the top bar; the top bar stays as it was.
    EXPECT_TRUE (coloursMatch (shot.getPixelAt (backgroundSpot.x, backgroundSpot.y),
                               blend (before, juce::Colours::black, 0.8f)));
    EXPECT_TRUE (coloursMatch (shot.getPixelAt (214, 32), topBarBefore));
}

TEST_F (EditorOnScreen, InfoPanelOpen)
{
    processor.apvts.state.setProperty ("uiInfoPanelVisible", true, nullptr);
    openEditor();
    saveScreenshot ("editor-info-panel");
    EXPECT_TRUE (part ("infoPanel").isShowing());

    // The meters sit behind the open panel.
    auto& children = editor->getChildren();
    EXPECT_LT (children.indexOf (&part ("vuMeter")), children.indexOf (&part ("infoPanel")));
}

struct TypeCase
{
    int index;
    const char* name;
    const char* artwork;
};

void PrintTo (const TypeCase& c, std::ostream* out) { *out << c.name; }

class CompressorTypes : public EditorOnScreen, public ::testing::WithParamInterface<TypeCase>
{};

TEST_P (CompressorTypes, ShowTheirBackground)
{
    const auto& c = GetParam();
    set (ParamIds::mode, (float) c.index);
    openEditor();
    saveScreenshot (juce::String ("editor-type-") + c.name);

    const auto artwork = loadEmbeddedImage (c.artwork);
    ASSERT_TRUE (artwork.isValid());
    EXPECT_TRUE (coloursMatch (
        render().getPixelAt (backgroundSpot.x, backgroundSpot.y), artworkAt (artwork, backgroundSpot), 3));

    // Switching to another type cross-fades to its artwork.
    const auto next = (c.index + 1) % 4;
    set (ParamIds::mode, (float) next);
    static const char* const artworks[] = {
        "LUMO_BG_png", "LUMO_BG_SKYBLUE_png", "LUMO_BG_BLUE_png", "LUMO_BG_PURPLE_png"
    };
    const auto nextArtwork = loadEmbeddedImage (artworks[next]);
    EXPECT_TRUE (waitUntil ([&] {
        return coloursMatch (
            render().getPixelAt (backgroundSpot.x, backgroundSpot.y), artworkAt (nextArtwork, backgroundSpot), 3);
    }));
}

INSTANTIATE_TEST_SUITE_P (Editor,
                          CompressorTypes,
                          ::testing::Values (TypeCase { 0, "3A", "LUMO_BG_png" },
                                             TypeCase { 1, "2A", "LUMO_BG_SKYBLUE_png" },
                                             TypeCase { 2, "1B", "LUMO_BG_BLUE_png" },
                                             TypeCase { 3, "0C", "LUMO_BG_PURPLE_png" }),
                          [] (const auto& testInfo) { return std::string ("Type") + testInfo.param.name; });

TEST_F (EditorOnScreen, AutomaticRelease)
{
    openEditor();
    const auto knobCentre = part ("releaseKnob").getBounds().getCentre();
    const auto uncovered = render().getPixelAt (knobCentre.x, knobCentre.y);

    driver.click (button ("releaseModeButton"));
    ASSERT_TRUE (waitUntil ([&] { return part ("releaseCover").getAlpha() >= 0.399f; }));

    // The switch shows on once its own colour fade has run.
    juce::Image shot;
    EXPECT_TRUE (waitUntil ([&] {
        shot = render();
        return coloursMatch (shot.getPixelAt (548, 288), Palette::deepTeal);
    }));
    saveScreenshot ("editor-auto-release");

    // Grey at 0.4 over the knob.
    EXPECT_TRUE (coloursMatch (shot.getPixelAt (knobCentre.x, knobCentre.y),
                               blend (uncovered, juce::Colour (0xff808080), 0.4f)));
}

TEST_F (EditorOnScreen, KnobReadoutsWithThePointerBesideThem)
{
    // Values whose pointers stand at 9 and 3 o'clock, beside the readout, and negative values in both value fonts.
    set (ParamIds::threshold, -33.3f);
    set (ParamIds::inputGain, -30.0f);
    set (ParamIds::outputGain, 20.0f);
    set (ParamIds::clarity, -8.0f);
    set (ParamIds::tilt, 8.0f);
    set (ParamIds::depth, -16.0f);
    openEditor();
    for (const auto* knob : { "thresholdKnob", "inputKnob", "outputKnob", "clarityKnob", "toneKnob", "depthKnob" })
        slider (knob).showValue();
    EXPECT_TRUE (waitUntil ([this] { return slider ("depthKnob").getValueAlpha() == 1.0f; })) << "the readouts fade in";
    saveScreenshot ("editor-knob-readouts");
    EXPECT_FLOAT_EQ (slider ("thresholdKnob").getValueAlpha(), 1.0f);
}

TEST_F (EditorOnScreen, MetersShowingSignal)
{
    set (ParamIds::threshold, -40.0f);
    openEditor();
    AudioPump audio (processor, -3.0f);

    juce::Image shot;
    const auto lit = [this, &shot] (const char* meter, juce::Colour colour) {
        const auto area = part (meter).getBounds();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (coloursMatch (shot.getPixelAt (x, y), colour, 1))
                    return true;

        return false;
    };
    // The meters rise with their own ballistics from the readings the audio thread hands over; a loaded machine or a
    // sanitized build runs the blocks and the timer ticks late, so wait for them rather than a fixed time.
    waitUntil ([&] {
        shot = render();
        return lit ("vuMeter", Palette::warmWhite) && lit ("grMeter", Palette::deepTeal);
    });
    saveScreenshot ("editor-meters");
    audio.stop();

    // A loud signal lights the level meter's lower LEDs fully, and the reduction lights the first GR LEDs.
    EXPECT_TRUE (lit ("vuMeter", Palette::warmWhite));
    EXPECT_TRUE (lit ("grMeter", Palette::deepTeal));
}
} // namespace
