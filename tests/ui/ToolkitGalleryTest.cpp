// Renders the toolkit's controls side by side, with the real artwork and fonts, into build/snapshots/ for people to
// look at: knobs at several values, the vertical sliders, and bar buttons in their states.
#include "tests/support/Snapshots.h"
#include "tests/support/WindowDriver.h"
#include "ui/EmbeddedImages.h"
#include "ui/Palette.h"
#include "ui/Typefaces.h"
#include "ui/controls/BarButton.h"
#include "ui/controls/InteractiveSlider.h"
#include "ui/lookandfeel/VerticalSliderLookAndFeel.h"
#include "ui/lookandfeel/ZolTarrowLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Angles in radians: the knob turns from 1.25π to 2.75π, a sweep of 1.5π (270°).
constexpr float knobStart = juce::MathConstants<float>::pi * 1.25f; // the editor's knob travel
constexpr float knobEnd = juce::MathConstants<float>::pi * 2.75f;

// The controls are held through unique_ptr, so each keeps its address as the vectors grow. Members
// are destroyed in reverse order, so the controls go before both look-and-feels.
class Gallery : public juce::Component
{
public:
    Gallery()
    {
        // Children without a look-and-feel of their own use their parent's, so the knobs and
        // buttons draw with this one; the vertical sliders set their own.
        setLookAndFeel (&knobLookAndFeel);
        // At the snapshot scale of 2 this is 1664 by 1200 pixels.
        setSize (832, 600);

        addCaption ("knobs", 16, 8);
        const double values[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
        // Blue knobs sit 128 apart from x 16 to 528. The small ones sit 80 apart, the white ones
        // ending at 400 and the black ones starting at 432, so the rows never overlap.
        for (int i = 0; i < 5; ++i)
        {
            addKnob ("blueBig", { 16 + i * 128, 32, 112, 112 }, values[i], 26.0f, juce::Colours::white);
            addKnob ("whiteSmall", { 16 + i * 80, 232, 64, 64 }, values[i], 14.0f, Palette::smallKnobText);
            addKnob ("black", { 432 + i * 80, 232, 64, 64 }, values[i], 14.0f, juce::Colours::white);
        }

        addCaption ("sliders", 676, 8);
        const double sliderValues[] = { 0.0, 0.5, 1.0 };
        // Sliders at x 680, 732 and 784, under the caption at 676.
        for (int i = 0; i < 3; ++i)
            addVerticalSlider ({ 680 + i * 52, 32, 35, 171 }, sliderValues[i]);

        addCaption ("bar buttons", 16, 320);
        addTopBar();
        addPanelButtons();
    }

    ~Gallery() override
    {
        // The sliders' look-and-feel is a member that is destroyed before this destructor's body
        // finishes, so every slider is detached from it first.
        for (auto& slider : sliders)
            slider->setLookAndFeel (nullptr);

        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        // A solid backdrop under the captions and controls, since the snapshot is taken of this
        // component.
        g.fillAll (juce::Colour (0xff202226));

        for (const auto& caption : captions)
        {
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.setFont (getMontserratMediumFont (13.0f));
            // Captions are stored as 200 by 20 float rectangles and rounded when drawn.
            g.drawText (caption.first, caption.second.toNearestInt(), juce::Justification::centredLeft);
        }
    }

private:
    void addCaption (const juce::String& text, int x, int y)
    {
        captions.emplace_back (text, juce::Rectangle<float> ((float) x, (float) y, 200.0f, 20.0f));
    }

    void addKnob (const char* type, juce::Rectangle<int> bounds, double value, float fontHeight, juce::Colour text)
    {
        // emplace_back returns the new unique_ptr; dereferencing it gives the slider itself.
        auto& knob = *sliders.emplace_back (std::make_unique<InteractiveSlider>());
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // The final true stops the knob at both ends of its travel instead of wrapping around.
        knob.setRotaryParameters (knobStart, knobEnd, true);
        knob.getProperties().set ("knob_type", type);
        knob.setRange (0.0, 1.0);
        // No listener fires while the gallery is being built.
        knob.setValue (value, juce::dontSendNotification);
        knob.valueFontHeight = fontHeight;
        knob.setColour (juce::Slider::textBoxTextColourId, text);
        // The value shown is a percentage: 0.25 is shown as "25".
        knob.textFromValue = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)); };
        knob.setBounds (bounds);
        addAndMakeVisible (knob);
        knob.showValue();
    }

    void addVerticalSlider (juce::Rectangle<int> bounds, double value)
    {
        auto& slider = *sliders.emplace_back (std::make_unique<InteractiveSlider>());
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setLookAndFeel (&sliderLookAndFeel);
        slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        // The label added below carries this slider's text instead.
        slider.drawsValueText = false;
        slider.setBounds (bounds);
        addAndMakeVisible (slider);

        auto& label = *labels.emplace_back (std::make_unique<juce::Label> ("", "detail"));
        label.setFont (getMontserratMediumFont (16.0f));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setJustificationType (juce::Justification::centred);
        // Centred under the slider: the label starts 15 px left and is 64 wide, so its centre is
        // at x+17, the same as a 35-wide slider's (x+17.5, rounded down). It starts 3 px above the
        // slider's bottom edge.
        label.setBounds (bounds.getX() - 15, bounds.getBottom() - 3, 64, 20);
        addAndMakeVisible (label);
    }

    BarButton& addButton (const juce::String& text, juce::Rectangle<int> bounds, float fontHeight = 15.0f)
    {
        auto& button = *buttons.emplace_back (std::make_unique<BarButton> (text, getMontserratMediumFont (fontHeight)));
        button.setBounds (bounds);
        addAndMakeVisible (button);
        return button;
    }

    void addTopBar()
    {
        // Top-bar buttons use the dark fill, no highlight ring and a default font height of 18.
        const auto topBar =
            [this] (const juce::String& text, juce::Rectangle<int> bounds, float fontHeight = 18.0f) -> BarButton& {
            auto& b = addButton (text, bounds, fontHeight);
            b.darkFill = true;
            b.highlightRing = false;
            return b;
        };

        // The three preset buttons abut at x 50 and 250. The outer ends are rounded with radius 12
        // and the joints stay square; the display has no rounding.
        auto& previous = topBar ("<", { 16, 344, 34, 34 });
        previous.setCornerRadii (12, 0, 0, 12);
        previous.lightText = true;
        auto& display = topBar ("Default", { 50, 344, 200, 34 }, 17.0f);
        display.setCornerRadius (0);
        display.lightText = true;
        display.getProperties().set ("isPresetDisplay", true);
        display.getProperties().set ("presetName", "Perfect Voice Leveler With A Long Name *");
        auto& next = topBar (">", { 250, 344, 34, 34 });
        next.setCornerRadii (0, 12, 12, 0);
        next.lightText = true;

        // A and B join at x 334 in the same way, with A shown as the selected slot.
        auto& slotA = topBar ("A", { 300, 344, 34, 34 });
        slotA.setCornerRadii (12, 0, 0, 12);
        slotA.setToggleState (true, juce::dontSendNotification);
        topBar ("B", { 334, 344, 34, 34 }).setCornerRadii (0, 12, 12, 0);
        // animateHighlightTo needs message-loop time, which the test gives before taking the
        // snapshot.
        topBar ("+", { 384, 344, 34, 34 }, 23.0f).animateHighlightTo (1.0f); // hovered
        topBar ("BYP", { 430, 344, 50, 34 }).setToggleState (true, juce::dontSendNotification);
    }

    void addPanelButtons()
    {
        const auto role = [this] (const juce::String& text, int x, int y) -> BarButton& {
            auto& b = addButton (text, { x, y, 128, 32 });
            b.roleColours = true;
            return b;
        };

        role ("DUAL MONO", 16, 396);
        role ("AUTO GAIN", 16, 436).setToggleState (true, juce::dontSendNotification);
        auto& trafo = role ("TRAFO", 16, 476);
        trafo.lightText = true;
        trafo.animateHighlightTo (1.0f);

        // Three clip-mode buttons share the role "clip" and differ only by modeIndex 0 to 2; the
        // first two show the same text.
        const char* modeTexts[] = { "SAFE", "SAFE", "AGGRO" };
        for (int index = 0; index < 3; ++index)
        {
            auto& safe = role (modeTexts[index], 160, 396 + index * 40);
            safe.getProperties().set ("role", "clip");
            safe.getProperties().set ("modeIndex", index);
        }

        const char* pinkTexts[] = { "MANUAL", "WEBSITE", "SHORTCUTS" };
        const char* pinkRoles[] = { "manual", "website", "shortcut" };
        for (int i = 0; i < 3; ++i)
        {
            auto& pink = role (pinkTexts[i], 304, 396 + i * 40);
            pink.getProperties().set ("role", pinkRoles[i]);
            // Only WEBSITE is forced lit; SHORTCUTS is highlighted instead.
            pink.setLitOverride (i == 1);
            pink.pinkHighlight = true;

            if (i == 2)
                pink.animateHighlightTo (1.0f);
        }

        // A column with an outlined button, a highlighted button using the default scheme, and a
        // disabled one.
        auto& plain = addButton ("OK", { 448, 396, 128, 32 });
        plain.outlineVisible = true;
        addButton ("CANCEL", { 448, 436, 128, 32 }).animateHighlightTo (1.0f); // default scheme, ring
        addButton ("DISABLED", { 448, 476, 128, 32 }).setEnabled (false);

        // The buttons at x 592 are all given properties, and the first two are also disabled.
        auto& menuRow = addButton ("Copy A to B", { 592, 396, 160, 32 });
        menuRow.getProperties().set ("zolStateMenuButton", true);
        menuRow.setEnabled (false);
        auto& narrowDisplay = addButton ("Huge Drum Rooms", { 592, 436, 90, 32 });
        narrowDisplay.getProperties().set ("isPresetDisplay", true);
        narrowDisplay.setEnabled (false);
        auto& tiny = addButton ("x", { 700, 436, 40, 32 });
        tiny.getProperties().set ("isPresetDisplay", true);
        tiny.getProperties().set ("presetName", "Loop Enhancer 2");
    }

    ZolTarrowLookAndFeel knobLookAndFeel;
    VerticalSliderLookAndFeel sliderLookAndFeel { loadEmbeddedImage ("LUMO_SLIDER_png"), 0.5f };
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> captions;
    std::vector<std::unique_ptr<InteractiveSlider>> sliders;
    std::vector<std::unique_ptr<juce::Label>> labels;
    std::vector<std::unique_ptr<BarButton>> buttons;
};
} // namespace

TEST (ToolkitGallery, RendersEveryControlWithTheEmbeddedArtwork)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Gallery gallery;
    lumo::test::pumpMessages (250); // the hover highlights fade in

    // Rendered at scale 2, with children included.
    const auto image = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 2.0f);
    ASSERT_TRUE (image.isValid());
    // EXPECT rather than ASSERT, so a failed save is reported but does not hide other failures.
    EXPECT_TRUE (lumo::test::saveSnapshot (image, "toolkit-gallery"));
}
