// The " *" after the preset name as the user meets it: it says what the processor's change flag of the live slot says,
// right after each change, whether the change comes from a key, the mouse or the host's automation on another thread,
// and whichever slot is live.
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/FlowTestHelpers.h"

#include "engine/ParameterIds.h"
#include "tests/support/ManualClock.h"

#include <functional>

namespace
{
using lumo::test::EditorOnScreen;
using lumo::test::letterKey;
using lumo::test::ManualClock;
using lumo::test::pumpUntil;

constexpr float wheelNotch = 50.0f / 256.0f; // one notch of a mouse wheel, as X11 reports it

class ChangeMark : public EditorOnScreen
{
protected:
    void TearDown() override
    {
        EditorOnScreen::TearDown();
        settle(); // what the closed window left posted runs out before the next test
    }

    juce::String shownName() { return part ("presetDisplay").getProperties()["presetName"].toString(); }

    /** The display shows the name with the mark or without it once the messages the change posted have run; no
        further change is needed to bring it there. */
    ::testing::AssertionResult shows (const juce::String& expected)
    {
        if (pumpUntil ([&] { return shownName() == expected; }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure()
               << "the display shows \"" << shownName() << "\", not \"" << expected
               << "\", while the live slot's flag says "
               << (processor.isSlotDirty (processor.isSlotALive() ? 0 : 1) ? "changed" : "unchanged");
    }

    bool pressKey (char letter) { return driver.pressKey (*editor, letterKey (letter)); }
};

// Each kind of change, from a clean "Default": the first change shows the mark, the change that brings every value back
// takes it away, and neither needs another change after it to show.
TEST_F (ChangeMark, FollowsTheFirstChangeAndTheChangeBackOfEveryKind)
{
    struct Case
    {
        const char* name;
        std::function<void()> change, changeBack;
    };

    const auto threshold = [this]() -> InteractiveSlider& { return slider ("thresholdKnob"); };
    const auto clarity = [this]() -> InteractiveSlider& { return slider ("clarityKnob"); };
    const auto clarityCentre = [&] { return lumo::test::WindowDriver::centreOf (clarity()); };

    const Case cases[] = {
        { "the key that steps the compressor type, round to where it was",
          [&] { EXPECT_TRUE (pressKey ('m')); },
          [&] {
              for (int press = 0; press < 3; ++press)
              {
                  EXPECT_TRUE (shows ("Default *")) << "the type is still changed";
                  EXPECT_TRUE (pressKey ('m'));
              }
          } },
        { "a wheel notch on Clarity, and one back",
          [&] { driver.wheel (clarity(), clarityCentre(), wheelNotch); },
          [&] { driver.wheel (clarity(), clarityCentre(), -wheelNotch); } },
        { "a drag up on Threshold, and down again",
          [&] {
              driver.drag (threshold(), { 60, 60 }, { 60, 30 }, 3);
          },
          [&] {
              driver.drag (threshold(), { 60, 30 }, { 60, 60 }, 3);
          } },
        { "a click on the knee switch, and another",
          [&] { driver.click (button ("kneeButton")); },
          [&] { driver.click (button ("kneeButton")); } },
        { "a host automation point on the audio thread, and one back",
          [&] { setFromAnotherThread (ParamIds::threshold, -30.0f); },
          [&] { setFromAnotherThread (ParamIds::threshold, -18.0f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A window of its own for each kind, so that each starts from a display that agrees with the slot.
        closeEditor();
        openEditor();
        ASSERT_FALSE (processor.isSlotDirty (0));
        ASSERT_TRUE (shows ("Default"));

        c.change();
        EXPECT_TRUE (processor.isSlotDirty (0)) << "the change did not change the slot";
        EXPECT_TRUE (shows ("Default *")) << "after the first change";

        c.changeBack();
        EXPECT_FALSE (processor.isSlotDirty (0)) << "the change back did not bring every value back";
        EXPECT_TRUE (shows ("Default")) << "after the change that brings every value back";
    }
}

// Each slot shows its own mark, and a change made while a switch's guard still runs shows too.
TEST_F (ChangeMark, EachSlotShowsItsOwnMark)
{
    ManualClock clock; // the switch's guard stands still while the test looks
    openEditor();

    setFromAnotherThread (ParamIds::threshold, -30.0f); // A changed
    ASSERT_TRUE (shows ("Default *"));

    driver.click (button ("slotBButton"));
    EXPECT_TRUE (shows ("Default")) << "B is untouched";
    ASSERT_TRUE (EditorTestAccess::isSlotSwitchGuardActive (*editor));

    // The host moves a knob of B right after the switch, while the window still takes the switch's changes.
    setFromAnotherThread (ParamIds::mix, 0.5f);
    EXPECT_TRUE (shows ("Default *")) << "a change within the switch's guard";

    driver.click (button ("slotAButton"));
    EXPECT_TRUE (shows ("Default *"));
    clock.advance (1000);

    setFromAnotherThread (ParamIds::threshold, -18.0f); // A back to its preset
    EXPECT_TRUE (shows ("Default"));

    EXPECT_TRUE (pressKey ('a'));
    EXPECT_FALSE (processor.isSlotALive());
    EXPECT_TRUE (shows ("Default *")) << "B keeps its change";

    setFromAnotherThread (ParamIds::mix, 1.0f); // B back to its preset
    EXPECT_TRUE (shows ("Default"));

    EXPECT_TRUE (pressKey ('m'));
    EXPECT_TRUE (shows ("Default *"));
    EXPECT_TRUE (pressKey ('a'));
    EXPECT_TRUE (processor.isSlotALive());
    EXPECT_TRUE (shows ("Default")) << "A is back to its preset";
}
} // namespace
