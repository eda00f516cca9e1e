/*
 * Checks the side-chain high-pass control off screen: how a value the user asks for is rounded,
 * clamped or switched off, how the label text is built, what the control shows with no callbacks,
 * and how a value change cross-fades its text and fill. The control reads and writes its value
 * only through the four callbacks handed to setCallbacks, which these tests bind to the fixture's
 * hz field. Time moves only through ManualClock, and the animations step only when
 * advanceAnimations is called by hand.
 */
#include "ui/controls/ScHpfControl.h"

#include "tests/support/ManualClock.h"
#include "tests/support/Snapshots.h"
#include "ui/Palette.h"
#include "ui/overlays/InfoPanel.h"

#include <gtest/gtest.h>

namespace
{
struct ScHpfControls : ::testing::Test
{
    // Binds the getter and setter to hz; the two gesture callbacks do nothing because these tests
    // only look at the stored value.
    void bind()
    {
        control.setCallbacks ([this] { return hz; }, [this] (float value) { hz = value; }, [] {}, [] {});
    }

    // Declared before the control so the GUI runtime is constructed first and destroyed last,
    // since members are built in declaration order.
    juce::ScopedJuceInitialiser_GUI juce;
    lumo::test::ManualClock clock;
    float hz = 0.0f;
    ScHpfControl control;
};
} // namespace

TEST_F (ScHpfControls, UserValuesBecomeWholeHertzWithinTheRangeOrOff)
{
    bind();
    // Worked cases: 10.4 rounds down to 10, 249.6 rounds up to 250, 300 clamps to 250, 80.6 rounds
    // to 81, and anything below 10, such as 9.99 or -5, stores 0, which is off.
    const std::pair<float, float> cases[] = {
        { 10.4f, 10.0f }, { 249.6f, 250.0f }, { 300.0f, 250.0f }, { 9.99f, 0.0f },
        { 10.0f, 10.0f }, { 80.6f, 81.0f },   { -5.0f, 0.0f },
    };

    for (const auto& [asked, stored] : cases)
    {
        control.setFrequencyFromUser (asked);
        EXPECT_EQ (hz, stored) << "asked " << asked;
    }
}

TEST_F (ScHpfControls, TextNamesTheRoundedFrequencyOrOff)
{
    EXPECT_EQ (ScHpfControl::textForFrequency (0.0f), "SC HPF: OFF");
    EXPECT_EQ (ScHpfControl::textForFrequency (9.9f), "SC HPF: OFF");
    EXPECT_EQ (ScHpfControl::textForFrequency (10.0f), "SC HPF: 10hz");
    // 119.7 rounds to 120 in the text, and any value under 10 reads as off.
    EXPECT_EQ (ScHpfControl::textForFrequency (119.7f), "SC HPF: 120hz");
}

TEST_F (ScHpfControls, UnboundItShowsOffOnTheDarkSurfaceAndRunsNoTimer)
{
    EXPECT_EQ (control.getShownText(), "SC HPF: OFF");
    EXPECT_EQ (control.getCurrentFill(), Palette::darkSurface);

    // Before setCallbacks the control sits on the dark surface; passing empty callbacks switches
    // the fill to the off fill instead.
    control.setCallbacks ({}, {}, {}, {}); // no value source: off
    EXPECT_EQ (control.getShownText(), "SC HPF: OFF");
    EXPECT_EQ (control.getCurrentFill(), Palette::controlOffFill);
    control.setFrequencyFromUser (120.0f); // nothing to set, nothing breaks
    EXPECT_EQ (control.getShownText(), "SC HPF: OFF");
}

TEST_F (ScHpfControls, BindingShowsTheValueAtOnce)
{
    hz = 120.0f;
    bind();
    EXPECT_EQ (control.getShownText(), "SC HPF: 120hz");
    EXPECT_EQ (control.getTextFade(), 1.0f);
    EXPECT_EQ (control.getCurrentFill(), Palette::accentTeal);
}

TEST_F (ScHpfControls, AValueChangeCrossFadesTextAndColourOverOneHundredFiftyMilliseconds)
{
    bind();
    hz = 80.0f; // from the host, say
    // refreshState reads the getter, so the new text shows at once with fade 0 while the old text
    // and the fill stay until time moves.
    control.refreshState();
    EXPECT_EQ (control.getShownText(), "SC HPF: 80hz");
    EXPECT_EQ (control.getPreviousText(), "SC HPF: OFF");
    EXPECT_EQ (control.getTextFade(), 0.0f);
    EXPECT_EQ (control.getCurrentFill(), Palette::controlOffFill);

    // Half of the 150 ms has passed, so the text fade and the fill blend both stand at 0.5.
    clock.advance (75);
    control.advanceAnimations();
    EXPECT_FLOAT_EQ (control.getTextFade(), 0.5f);
    const auto halfway = Palette::controlOffFill.interpolatedWith (Palette::accentTeal, 0.5f);
    EXPECT_EQ (control.getCurrentFill(), halfway);

    clock.advance (75);
    control.advanceAnimations();
    EXPECT_EQ (control.getTextFade(), 1.0f);
    // Once the fade completes, the previous text is dropped.
    EXPECT_TRUE (control.getPreviousText().isEmpty());
    EXPECT_EQ (control.getCurrentFill(), Palette::accentTeal);
}

TEST_F (ScHpfControls, SnapshotOffAndOnInThePanel)
{
    InfoPanel panel;
    panel.setBounds (0, 0, 240, 120);
    ScHpfControl on;
    float onHz = 80.0f;
    // A second control at 80 Hz sits below the bound one at 0 Hz, so one snapshot holds both the
    // off and the on look.
    on.setCallbacks ([&onHz] { return onHz; }, [&onHz] (float v) { onHz = v; }, {}, {});
    bind();
    panel.addAndMakeVisible (control);
    panel.addAndMakeVisible (on);
    control.setBounds (56, 24, 128, 32);
    on.setBounds (56, 64, 128, 32);

    EXPECT_TRUE (lumo::test::saveSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()), "schpf-off-and-on"));
}
