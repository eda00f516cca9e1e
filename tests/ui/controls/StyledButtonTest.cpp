/*
 * Checks the styled button's colours off screen: the background and text pair it aims for given
 * its toggle state, the invertToggleVisual property, hover and press, and how painting reaches
 * that pair. The first paint shows the target at once. After that, each change of target starts a
 * 150 ms smoothstep fade from the colour last shown, even in the middle of another fade. Colours
 * are read back from one pixel of a snapshot, and time moves only through ManualClock.
 */
#include "ui/controls/StyledButton.h"

#include "tests/support/ManualClock.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
struct StyledButtons : ::testing::Test
{
    // The button is 64 by 32, so the pixel read below lies on the fill, 4 px in and halfway down.
    StyledButtons() { button.setBounds (0, 0, 64, 32); }

    /** Paints the button as the window would and returns the fill at its left edge, clear of the text. */
    juce::Colour paintedFill()
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        return image.getPixelAt (4, 16);
    }

    // Allows one step per channel because a blend painted into an image is rounded to whole
    // channel values; alpha is not compared.
    static void expectNear (juce::Colour actual, juce::Colour expected, int tolerance = 1)
    {
        EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance)
            << actual.toString() << " / " << expected.toString();
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance);
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    lumo::test::ManualClock clock;
    StyledButton button { "SOFT" };
};
} // namespace

TEST_F (StyledButtons, TargetColoursFollowShownStateHoverAndPress)
{
    struct Case
    {
        bool toggleOn, inverted, highlighted, down;
        juce::uint32 background, text;
    };
    // Pressed wins over on, off and hover for the background while the text still follows the
    // shown state; each inverted row shows the colours of the opposite state.
    const Case cases[] = {
        { false, false, false, false, 0xffe6e7e8, 0xff193949 }, // off
        { false, false, true, false, 0xff3cb3e2, 0xff193949 },  // off, hovered
        { true, false, false, false, 0xff193949, 0xffffffff },  // on
        { true, false, true, false, 0xff546c78, 0xffffffff },   // on, hovered
        { true, false, true, true, 0xff4cb3ab, 0xffffffff },    // pressed, whatever the state
        { false, false, true, true, 0xff4cb3ab, 0xff193949 },
        { true, true, false, false, 0xffe6e7e8, 0xff193949 },  // inverted: on looks off
        { false, true, false, false, 0xff193949, 0xffffffff }, // inverted: off looks on
        { false, true, true, false, 0xff546c78, 0xffffffff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "on " << c.toggleOn << ", inverted " << c.inverted << ", hovered "
                                         << c.highlighted << ", down " << c.down);
        button.setToggleState (c.toggleOn, juce::dontSendNotification);
        // Set on every pass, so a row without inversion clears what the row before it set.
        button.getProperties().set ("invertToggleVisual", c.inverted);
        const auto colours = button.targetColours (c.highlighted, c.down);
        EXPECT_EQ (colours.background, juce::Colour (c.background));
        EXPECT_EQ (colours.text, juce::Colour (c.text));
    }
}

TEST_F (StyledButtons, TheFirstPaintShowsTheTargetAtOnce)
{
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paintedFill(), Palette::deepTeal);
    EXPECT_EQ (button.getCurrentColours().text, juce::Colours::white);
}

TEST_F (StyledButtons, AChangeFadesWithASmoothstepOverOneHundredFiftyMilliseconds)
{
    EXPECT_EQ (paintedFill(), Palette::toggleOffFill);

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paintedFill(), Palette::toggleOffFill) << "the fade starts where the button was";

    // Smoothstep at half time gives 3·0.25 − 2·0.125 = 0.5, so the midpoint matches a plain half
    // blend even though the curve is not linear.
    clock.advance (75);
    expectNear (paintedFill(), Palette::toggleOffFill.interpolatedWith (Palette::deepTeal, 0.5f));

    clock.advance (75);
    EXPECT_EQ (paintedFill(), Palette::deepTeal);
    EXPECT_EQ (button.getCurrentColours().text, juce::Colours::white);
}

TEST_F (StyledButtons, AHoverChangeMidFadeRestartsFromTheBlendReached)
{
    // The first paint settles the button at its resting fill, so the hover change below fades
    // instead of jumping.
    paintedFill();
    button.setState (juce::Button::buttonOver);
    paintedFill(); // fade toward accent blue starts
    clock.advance (75);
    const auto reached = paintedFill();
    expectNear (reached, Palette::toggleOffFill.interpolatedWith (Palette::accentBlue, 0.5f));

    // Leaving hover halfway through sets a new target, and the fade restarts from the blend
    // already on screen.
    button.setState (juce::Button::buttonNormal);
    EXPECT_EQ (paintedFill(), reached) << "no jump to the old end point";

    clock.advance (75);
    expectNear (paintedFill(), reached.interpolatedWith (Palette::toggleOffFill, 0.5f));

    clock.advance (75);
    EXPECT_EQ (paintedFill(), Palette::toggleOffFill);
}

TEST_F (StyledButtons, InvertedButtonTurnsToTheOffLookWhenSwitchedOn)
{
    button.getProperties().set ("invertToggleVisual", true);
    // An inverted button that is off shows the on fill from its very first paint.
    EXPECT_EQ (paintedFill(), Palette::deepTeal);

    button.setToggleState (true, juce::dontSendNotification);
    paintedFill();
    clock.advance (150);
    EXPECT_EQ (paintedFill(), Palette::toggleOffFill);
    EXPECT_EQ (button.getCurrentColours().text, Palette::deepTeal);
}
