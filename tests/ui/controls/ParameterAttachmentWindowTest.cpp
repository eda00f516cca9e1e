// The window's own parameter attachments under real mouse events: a drag is one gesture for the host from press to
// release, a click on a switch is a gesture of its own, Alt and a click put the default back, and a change that
// another thread makes reaches the control only when its owner asks (no message is posted from that thread), while
// one made on the message thread shows at once.
#include "ui/controls/ButtonAttachment.h"
#include "ui/controls/InteractiveSlider.h"
#include "ui/controls/SliderAttachment.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterLayout.h"

#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;
using lumo::test::WindowDriver;

/** What a host hears of one parameter on the message thread: its gestures and its changes, in order. */
struct HostEar : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            heard.add ("change");
    }

    void parameterGestureChanged (int, bool starting) override { heard.add (starting ? "begin" : "end"); }

    juce::StringArray heard;
};

struct AttachmentsOnScreen : ::testing::Test
{
    void SetUp() override
    {
        window.setSize (300, 200);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setBounds (20, 20, 112, 112);
        knob.getProperties().set ("knob_type", "blueBig");
        toggle.setClickingTogglesState (true);
        toggle.setBounds (180, 20, 100, 30);
        window.addAndMakeVisible (knob);
        window.addAndMakeVisible (toggle);

        knobAttachment = std::make_unique<SliderAttachment> (tree, ParamIds::threshold, knob);
        toggleAttachment = std::make_unique<ButtonAttachment> (tree, ParamIds::kneeHard, toggle);
        threshold.addListener (&thresholdEar);
        knee.addListener (&kneeEar);

        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return window.isShowing(); }));
    }

    void TearDown() override
    {
        threshold.removeListener (&thresholdEar);
        knee.removeListener (&kneeEar);
        knobAttachment.reset();
        toggleAttachment.reset();
        window.removeFromDesktop();
    }

    double thresholdUnits() const { return threshold.convertFrom0to1 (threshold.getValue()); }
    bool kneeIsOn() const { return knee.getValue() >= 0.5f; }

    juce::AudioProcessorGraph holder; // the parameters need a processor for their gestures
    juce::AudioProcessorValueTreeState tree { holder, nullptr, "PARAMETERS", createParameterLayout() };
    juce::RangedAudioParameter& threshold = *tree.getParameter (ParamIds::threshold);
    juce::RangedAudioParameter& knee = *tree.getParameter (ParamIds::kneeHard);
    juce::Component window;
    InteractiveSlider knob;
    juce::ToggleButton toggle;
    std::unique_ptr<SliderAttachment> knobAttachment;
    std::unique_ptr<ButtonAttachment> toggleAttachment;
    HostEar thresholdEar, kneeEar;
    WindowDriver driver;
};

TEST_F (AttachmentsOnScreen, TheControlsStartAtTheParametersValues)
{
    EXPECT_NEAR (knob.getValue(), thresholdUnits(), 1.0e-4);
    EXPECT_EQ (knob.getMinimum(), threshold.getNormalisableRange().start);
    EXPECT_EQ (knob.getMaximum(), threshold.getNormalisableRange().end);
    EXPECT_EQ (toggle.getToggleState(), kneeIsOn());
}

TEST_F (AttachmentsOnScreen, ADragIsOneGestureFromPressToRelease)
{
    const auto before = thresholdUnits();
    driver.drag (knob, { 56, 90 }, { 56, 30 });

    EXPECT_GT (thresholdUnits(), before);
    EXPECT_NEAR (knob.getValue(), thresholdUnits(), 1.0e-4);
    ASSERT_GE (thresholdEar.heard.size(), 3);
    EXPECT_EQ (thresholdEar.heard[0], "begin");
    EXPECT_EQ (thresholdEar.heard[thresholdEar.heard.size() - 1], "end");
    EXPECT_EQ (thresholdEar.heard.indexOf ("begin", false, 1), -1) << thresholdEar.heard.joinIntoString (" ");
    EXPECT_EQ (thresholdEar.heard.indexOf ("end"), thresholdEar.heard.size() - 1);
}

TEST_F (AttachmentsOnScreen, AnAltClickPutsTheDefaultBackInAGesture)
{
    threshold.setValueNotifyingHost (0.1f);
    thresholdEar.heard.clear();

    driver.click (knob, { 56, 56 }, juce::ModifierKeys (juce::ModifierKeys::altModifier));

    EXPECT_NEAR (threshold.getValue(), threshold.getDefaultValue(), 1.0e-6f);
    EXPECT_EQ (thresholdEar.heard.joinIntoString (" "), "begin change end");
}

TEST_F (AttachmentsOnScreen, AClickOnTheSwitchSetsItInAGestureOfItsOwn)
{
    const auto wasOn = kneeIsOn();
    driver.click (toggle);

    EXPECT_NE (kneeIsOn(), wasOn);
    EXPECT_EQ (toggle.getToggleState(), kneeIsOn());
    EXPECT_EQ (kneeEar.heard.joinIntoString (" "), "begin change end");
}

TEST_F (AttachmentsOnScreen, AnotherThreadsChangeWaitsForTheOwnerWhileTheMessageThreadsShowsAtOnce)
{
    const auto knobBefore = knob.getValue();
    const auto toggleBefore = toggle.getToggleState();

    std::thread ([this] {
        threshold.setValueNotifyingHost (0.25f);
        knee.setValueNotifyingHost (toggle.getToggleState() ? 0.0f : 1.0f);
    }).join();
    pumpMessages (100); // a posted update would have arrived by now

    EXPECT_EQ (knob.getValue(), knobBefore);
    EXPECT_EQ (toggle.getToggleState(), toggleBefore);

    // The owner asks: the controls follow, and their following sends nothing back to the parameters.
    thresholdEar.heard.clear();
    kneeEar.heard.clear();
    knobAttachment->showPendingChange();
    toggleAttachment->showPendingChange();
    EXPECT_NEAR (knob.getValue(), thresholdUnits(), 1.0e-4);
    EXPECT_NE (toggle.getToggleState(), toggleBefore);
    EXPECT_TRUE (thresholdEar.heard.isEmpty()) << thresholdEar.heard.joinIntoString (" ");
    EXPECT_TRUE (kneeEar.heard.isEmpty()) << kneeEar.heard.joinIntoString (" ");

    threshold.setValueNotifyingHost (0.75f);
    knee.setValueNotifyingHost (toggle.getToggleState() ? 0.0f : 1.0f);
    EXPECT_NEAR (knob.getValue(), thresholdUnits(), 1.0e-4);
    EXPECT_EQ (toggle.getToggleState(), toggleBefore);
}
} // namespace
