// The window following changes it does not make itself: parameter changes from another thread (host automation),
// the slot-switch guard, the AUTO button's own echo, the release cover and the developer panel's label.
#include "tests/editor/EditorWindowFixture.h"

#include "engine/ParameterIds.h"
#include "tests/support/ManualClock.h"

namespace
{
using lumo::test::EditorOnScreen;
using lumo::test::waitUntil;

// One automation step: the parameter id written, its value, the button that must follow, and the
// caption that button must end with.
struct CaptionCase
{
    const char* id;
    float value;
    const char* part;
    const char* caption;
};

// Cases run in order, each starting from the state the previous one left; every write differs from
// the value before it, e.g. knee from its default 0 to 1 and back, so a caption that kept its old
// text fails.
TEST_F (EditorOnScreen, CaptionsFollowAutomationFromAnotherThread)
{
    openEditor();

    const CaptionCase cases[] = {
        { ParamIds::kneeHard, 1.0f, "kneeButton", "soft" },
        { ParamIds::kneeHard, 0.0f, "kneeButton", "hard" },
        { ParamIds::detectorPeak, 0.0f, "detectorButton", "rms" },
        { ParamIds::detectorPeak, 1.0f, "detectorButton", "peak" },
        { ParamIds::mode, 1.0f, "compressorTypeButton", "two" },
        { ParamIds::mode, 2.0f, "compressorTypeButton", "one" },
        { ParamIds::mode, 3.0f, "compressorTypeButton", "zero" },
        { ParamIds::mode, 0.0f, "compressorTypeButton", "three" },
        { ParamIds::safeMode, 0.0f, "safeButton", "OFF" },
        { ParamIds::safeMode, 2.0f, "safeButton", "AGGRO" },
        { ParamIds::safeMode, 1.0f, "safeButton", "SAFE" },
        { ParamIds::dualMono, 1.0f, "dualMonoButton", "DUAL MONO" },
        { ParamIds::dualMono, 0.0f, "dualMonoButton", "STEREO" },
        { ParamIds::autoRelease, 1.0f, "releaseModeButton", "auto" },
        { ParamIds::autoRelease, 0.0f, "releaseModeButton", "man" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " = " << c.value);
        setFromAnotherThread (c.id, c.value);
        // Waited for because the window takes the change in asynchronously; the streamed text
        // shows what it was left showing.
        EXPECT_TRUE (waitUntil ([&] { return button (c.part).getButtonText() == c.caption; }))
            << "shows " << button (c.part).getButtonText();
    }

    // safeMode was last set to 1 by the table, so 2 is a change; this checks the modeIndex
    // property that follows the caption.
    setFromAnotherThread (ParamIds::safeMode, 2.0f);
    EXPECT_TRUE (waitUntil ([&] { return (int) button ("safeButton").getProperties()["modeIndex"] == 2; }));

    // Trafo opens on, and dualMono was left at 0 by the table, so both writes are changes the
    // toggles must follow.
    setFromAnotherThread (ParamIds::trafoOn, 0.0f);
    EXPECT_TRUE (waitUntil ([&] { return ! button ("trafoButton").getToggleState(); }));
    setFromAnotherThread (ParamIds::dualMono, 1.0f);
    EXPECT_TRUE (waitUntil ([&] { return button ("dualMonoButton").getToggleState(); }));
}

TEST_F (EditorOnScreen, KnobsFollowAutomationFromAnotherThread)
{
    openEditor();

    setFromAnotherThread (ParamIds::threshold, -32.5f);
    setFromAnotherThread (ParamIds::outputLpf, 8000.0f);
    setFromAnotherThread (ParamIds::detail, 5.0f);
    // Exact comparisons are sound: -32.5 and 8000 are exactly representable and the knobs must
    // take the value as written.
    EXPECT_TRUE (waitUntil ([&] { return slider ("thresholdKnob").getValue() == -32.5; }));
    EXPECT_TRUE (waitUntil ([&] { return slider ("lpfKnob").getValue() == 8000.0; }));
    EXPECT_EQ (slider ("thresholdKnob").getTextFromValue (slider ("thresholdKnob").getValue()), "-32.5 dB");
    // The LPF readout carries no unit.
    EXPECT_EQ (slider ("lpfKnob").getTextFromValue (slider ("lpfKnob").getValue()), "8000");
    EXPECT_TRUE (waitUntil ([&] { return slider ("detailSlider").getValue() == 5.0; }));
    EXPECT_EQ (slider ("detailSlider").getTextFromValue (5.0), "3.00 dB"); // half the travel of 0..10

    setFromAnotherThread (ParamIds::scHpf, 71.0f); // index 71 is 80 Hz
    EXPECT_TRUE (waitUntil (
        [&] { return dynamic_cast<ScHpfControl&> (part ("scHpfControl")).getShownText() == "SC HPF: 80hz"; }));
}

// The veil fades in on bypass and is hidden again when bypass goes off; each compressor type fades
// its own background fully in and the others fully out.
TEST_F (EditorOnScreen, TheBypassVeilAndTheTypeBackgroundsFadeWithTheirParameters)
{
    openEditor();

    setFromAnotherThread (ParamIds::bypassOn, 1.0f);
    // 0.79 rather than 0.8, so a fade that settles a hair below its target still passes.
    EXPECT_TRUE (
        waitUntil ([&] { return part ("bypassOverlay").isVisible() && part ("bypassOverlay").getAlpha() >= 0.79f; }));
    EXPECT_TRUE (button ("bypassButton").getToggleState());

    setFromAnotherThread (ParamIds::bypassOn, 0.0f);
    EXPECT_TRUE (waitUntil ([&] { return ! part ("bypassOverlay").isVisible(); }));

    // The three background opacities in index order, for exact comparison against one expected
    // array.
    const auto opacities = [this] {
        return std::array<float, 3> { EditorTestAccess::modeBackground (*editor, 0).getOpacity(),
                                      EditorTestAccess::modeBackground (*editor, 1).getOpacity(),
                                      EditorTestAccess::modeBackground (*editor, 2).getOpacity() };
    };

    // Mode n lights background n - 1 alone: mode 2 expects {0, 1, 0}.
    for (int index = 1; index <= 3; ++index)
    {
        setFromAnotherThread (ParamIds::mode, (float) index);
        std::array<float, 3> expected { 0.0f, 0.0f, 0.0f };
        expected[(size_t) index - 1] = 1.0f;
        // Exact equality: each fade must finish at exactly 0 or 1.
        EXPECT_TRUE (waitUntil ([&] { return opacities() == expected; })) << "type " << index;
    }

    setFromAnotherThread (ParamIds::mode, 0.0f);
    // Mode 0 leaves all three at zero, so only the plain background shows.
    EXPECT_TRUE (waitUntil ([&] { return opacities() == std::array<float, 3> {}; }));
}

// Automatic release covers the knob with a 0.4 veil of its own size, drawn in front of it, and
// disables it; switching back restores both.
TEST_F (EditorOnScreen, AutomaticReleaseCoversAndDisablesTheReleaseKnob)
{
    openEditor();
    auto& knob = slider ("releaseKnob");
    auto& cover = part ("releaseCover");

    setFromAnotherThread (ParamIds::autoRelease, 1.0f);
    EXPECT_TRUE (waitUntil ([&] { return cover.isVisible() && cover.getAlpha() >= 0.399f; }));
    EXPECT_FALSE (knob.isEnabled());

    // The cover is the knob's circle, in front of the knob.
    EXPECT_EQ (cover.getBounds(), knob.getBounds());
    // A higher child index is later in the z-order, so the cover is in front of the knob.
    EXPECT_GT (editor->getIndexOfChildComponent (&cover), editor->getIndexOfChildComponent (&knob));

    const auto before = knob.getValue();
    // A 70 px upward drag that leaves the value unchanged while the knob is disabled; the same
    // drag after re-enabling must raise it.
    driver.drag (knob, { 56, 80 }, { 56, 10 });
    EXPECT_EQ (knob.getValue(), before);

    setFromAnotherThread (ParamIds::autoRelease, 0.0f);
    EXPECT_TRUE (waitUntil ([&] { return ! cover.isVisible(); }));
    EXPECT_TRUE (knob.isEnabled());
    driver.drag (knob, { 56, 80 }, { 56, 10 });
    EXPECT_GT (knob.getValue(), before);
}

// A knob held by the mouse when automatic release comes on stays enabled but ignores input, and is
// disabled only once the button is released.
TEST_F (EditorOnScreen, AReleaseDragInProgressIsIgnoredOnceAutomaticReleaseComesOn)
{
    openEditor();
    auto& knob = slider ("releaseKnob");
    const auto from = juce::Point<int> (56, 80);

    driver.moveTo (knob, from);
    driver.press (knob, from, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    ASSERT_TRUE (knob.isMouseHeld());

    setFromAnotherThread (ParamIds::autoRelease, 1.0f);
    // The knob is flagged to block input and to disable itself on mouse-up, not at once.
    ASSERT_TRUE (waitUntil ([&] { return knob.inputBlocked; }));
    EXPECT_TRUE (knob.disableOnMouseUp);
    EXPECT_TRUE (knob.isEnabled()); // not while the mouse still holds it

    const auto before = knob.getValue();
    // A new press while blocked must not move the value.
    driver.press (knob, { 56, 20 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (knob.getValue(), before);

    // Release carries out the deferred disable and clears the block.
    driver.release (knob, { 56, 20 });
    EXPECT_FALSE (knob.isEnabled());
    EXPECT_FALSE (knob.inputBlocked);
}

// The click's own parameter echo must not restart or cut short the cover's fade-in, while a later
// outside change within the guard still turns it off.
TEST_F (EditorOnScreen, AClickOnAutoIsNotCutShortByItsOwnEcho)
{
    lumo::test::ManualClock clock; // the 250 ms guard stands still while the test looks
    openEditor();
    auto& cover = overlay ("releaseCover");

    driver.click (button ("releaseModeButton"));
    // The click writes the parameter at once, so everything after depends on it being 1.
    ASSERT_EQ (processor.apvts.getRawParameterValue (ParamIds::autoRelease)->load(), 1.0f);
    EXPECT_EQ (button ("releaseModeButton").getButtonText(), "auto");

    // The parameter's echo arrives as an asynchronous update: it sets the button and leaves the cover fading in.
    ASSERT_TRUE (waitUntil ([&] { return ! EditorTestAccess::isUpdatePending (*editor); }));
    // After the echo the cover is still in show mode and partway in, below 0.4, then reaches 0.4.
    EXPECT_EQ (cover.fadeMode, EphemeralOverlay::Mode::show);
    EXPECT_LT (cover.getAlpha(), 0.4f);
    EXPECT_TRUE (waitUntil ([&] { return cover.getAlpha() >= 0.399f; }));

    // A change within the guard that is not the click's own is followed all the way.
    setFromAnotherThread (ParamIds::autoRelease, 0.0f);
    EXPECT_TRUE (waitUntil ([&] { return ! cover.isVisible(); }));
    EXPECT_EQ (button ("releaseModeButton").getButtonText(), "man");
    EXPECT_TRUE (slider ("releaseKnob").isEnabled());
}

// While the slot-switch guard is armed, a knob change asks for no window update but a switch
// change does; from 250 ms on any change does.
TEST_F (EditorOnScreen, WhileASlotIsAppliedOnlyTheSwitchesAreRefreshed)
{
    lumo::test::ManualClock clock;
    openEditor();
    ASSERT_FALSE (EditorTestAccess::isSlotDirtyCopy (*editor, 0));

    EditorTestAccess::armSlotSwitchGuard (*editor);
    setFromAnotherThread (ParamIds::threshold, -30.0f);
    EXPECT_TRUE (processor.isSlotDirty (0));
    EXPECT_FALSE (EditorTestAccess::isUpdatePending (*editor)); // a knob alone asks for nothing within the guard

    setFromAnotherThread (ParamIds::kneeHard, 1.0f);
    // A switch parameter asks for an update even within the guard.
    EXPECT_TRUE (EditorTestAccess::isUpdatePending (*editor));
    EXPECT_TRUE (waitUntil ([&] { return button ("kneeButton").getButtonText() == "soft"; }));

    // The change mark is the processor's to tell, guard or not: it follows the flag as it stands.
    EXPECT_TRUE (waitUntil ([&] { return EditorTestAccess::isSlotDirtyCopy (*editor, 0); }));

    // After the guard any change asks for an update.
    clock.advance (250);
    // The clock stands still, so exactly 250 ms have passed: the guard is over at that point.
    setFromAnotherThread (ParamIds::threshold, -31.0f);
    EXPECT_TRUE (EditorTestAccess::isUpdatePending (*editor));
    ASSERT_TRUE (waitUntil ([&] { return ! EditorTestAccess::isUpdatePending (*editor); }));

    setFromAnotherThread (ParamIds::threshold, -32.0f); // still changed: the mark stays, the update still comes
    EXPECT_TRUE (EditorTestAccess::isUpdatePending (*editor));
    EXPECT_TRUE (waitUntil ([&] { return ! EditorTestAccess::isUpdatePending (*editor); }));
    EXPECT_TRUE (EditorTestAccess::isSlotDirtyCopy (*editor, 0));
}

// The manual clock starts 100 ms before the 32-bit millisecond counter wraps.
TEST_F (EditorOnScreen, TheGuardHoldsAcrossTheMillisecondCounterWrap)
{
    lumo::test::ManualClock clock (0xffffffffu - 100);
    openEditor();

    EditorTestAccess::armSlotSwitchGuard (*editor);
    clock.advance (200); // the counter has wrapped; 200 ms have passed
    // The counter now reads 99, yet only 200 ms have passed, so the guard still holds and the knob
    // asks for nothing.
    setFromAnotherThread (ParamIds::threshold, -30.0f);
    EXPECT_FALSE (EditorTestAccess::isUpdatePending (*editor));

    clock.advance (50);
    // 250 ms in all: the guard is over and the knob asks for an update.
    setFromAnotherThread (ParamIds::threshold, -31.0f);
    EXPECT_TRUE (EditorTestAccess::isUpdatePending (*editor));
}

TEST_F (EditorOnScreen, TheDeveloperLabelFollowsTheEngineOnlyWhileShown)
{
    openEditor();
    auto& debug = label ("debugLabel");
    ASSERT_TRUE (debug.getText().isEmpty());
    settle (450); // past two ticks of the window's 200 ms timer, which fills the label when it shows
    EXPECT_TRUE (debug.getText().isEmpty()); // hidden: untouched

    EditorTestAccess::setDeveloperPanelVisible (*editor, true);
    // Once shown, the label is filled with the processor's auto gain debug text, which must not be
    // empty.
    EXPECT_TRUE (waitUntil ([&] { return debug.getText() == processor.getAutoGainDebugText(); }));
    EXPECT_TRUE (debug.getText().isNotEmpty());
}

// The control shows hertz while its parameter holds an index; from 10 Hz upward, the table's cases
// fit index = hertz - 9.
TEST_F (EditorOnScreen, TheSideChainControlSpeaksHertzToAnIndexedParameter)
{
    processor.apvts.state.setProperty ("uiInfoPanelVisible", true, nullptr); // the control lives on the info panel
    openEditor();
    auto& scHpf = parameter (ParamIds::scHpf);
    // Converts the normalised parameter value back to its index, rounding to the nearest whole
    // step.
    const auto index = [&] { return juce::roundToInt (scHpf.convertFrom0to1 (scHpf.getValue())); };

    // Below 10 Hz gives index 0; 10 gives 1, 80 gives 71; 250 gives 241, and 300 is held there
    // too.
    const std::pair<float, int> setCases[] = {
        { 9.9f, 0 }, { 10.0f, 1 }, { 80.0f, 71 }, { 250.0f, 241 }, { 300.0f, 241 }
    };

    for (const auto& [hertz, expectedIndex] : setCases)
    {
        EditorTestAccess::scHpfSetValue (*editor, hertz);
        EXPECT_EQ (index(), expectedIndex) << hertz << " Hz";
    }

    // Back the other way, index 0 reads as 0 Hz and index n as n + 9 Hz, e.g. 241 as 250.
    const std::pair<float, float> getCases[] = {
        { 0.0f, 0.0f }, { 1.0f, 10.0f }, { 71.0f, 80.0f }, { 241.0f, 250.0f }
    };

    for (const auto& [indexValue, hertz] : getCases)
    {
        set (ParamIds::scHpf, indexValue);
        EXPECT_EQ (EditorTestAccess::scHpfGetValue (*editor), hertz) << "index " << indexValue;
    }

    // Through the control itself: a double click switches it off.
    set (ParamIds::scHpf, 71.0f);
    driver.doubleClick (part ("scHpfControl"));
    // Switching off sets index 0, the same index anything below 10 Hz gives.
    EXPECT_EQ (index(), 0);
}
} // namespace
