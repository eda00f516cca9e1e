// The side-chain filter control under real mouse input: drags, the wheel and double clicks, each wrapped in one
// gesture, and the hover colours.
#include "ui/controls/ScHpfControl.h"

#include "tests/support/ManualClock.h"
#include "tests/support/WindowDriver.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::pumpUntil;
using lumo::test::WindowDriver;

// Puts the control in the middle of a real window and records every set, start and end callback in
// log, so each test can check both the final hz and the order of the gesture calls.
struct ScHpfOnScreen : ::testing::Test
{
    void SetUp() override
    {
        window.setSize (600, 300);
        window.addAndMakeVisible (control);
        control.setBounds (300, 134, 128, 32);
        control.setCallbacks ([this] { return hz; },
                              [this] (float value) {
                                  hz = value;
                                  log.add ("set " + juce::String (value));
                              },
                              [this] { log.add ("start"); },
                              [this] { log.add ("end"); });
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.toFront (true);
        // Stops the test here if the window never shows, because the tests below send real mouse
        // events to it.
        ASSERT_TRUE (pumpUntil ([this] { return window.isShowing(); }));
    }

    void TearDown() override { window.removeFromDesktop(); }

    /** Every gesture starts before its first value and ends after its last, and none overlaps another. */
    void expectBalancedGestures() const
    {
        // open is true between a start and its end: a start while open means overlapping gestures,
        // an end while closed means an unmatched end, and a set while closed is a value sent
        // outside any gesture.
        auto open = false;

        for (const auto& entry : log)
        {
            if (entry == "start")
            {
                EXPECT_FALSE (open) << log.joinIntoString (", ");
                open = true;
            }
            else if (entry == "end")
            {
                EXPECT_TRUE (open) << log.joinIntoString (", ");
                open = false;
            }
            else
            {
                EXPECT_TRUE (open) << entry << " outside a gesture: " << log.joinIntoString (", ");
            }
        }

        // A gesture still open after the last entry means its end never came.
        EXPECT_FALSE (open);
    }

    juce::Component window;
    ScHpfControl control;
    WindowDriver driver;
    float hz = 0.0f;
    juce::StringArray log;
};
} // namespace

TEST_F (ScHpfOnScreen, DraggingRightOrUpRaisesInWholeHertz)
{
    struct Case
    {
        const char* what;
        float startHz;
        juce::Point<int> move;
        bool shift;
        float expectedHz;
    };
    // Rightward and upward both raise: from off, 1 px reaches 10 Hz and 25 px reaches 20, Shift
    // makes the same 25 px reach only 15, left or down from off stays off, 250 px left from 100
    // falls to off, and a far move clamps at 250.
    const Case cases[] = {
        { "from off, 1 px right", 0.0f, { 1, 0 }, false, 10.0f },
        { "from off, 25 px right", 0.0f, { 25, 0 }, false, 20.0f },
        { "from off, 25 px up", 0.0f, { 0, -25 }, false, 20.0f },
        { "from off, 25 px right with shift", 0.0f, { 25, 0 }, true, 15.0f },
        { "from off, left", 0.0f, { -10, 0 }, false, 0.0f },
        { "from off, down", 0.0f, { 0, 10 }, false, 0.0f },
        { "from 100, 50 px left", 100.0f, { -50, 0 }, false, 80.0f },
        { "from 100, 250 px left", 100.0f, { -250, 0 }, false, 0.0f },
        { "from 200, far right and up", 200.0f, { 200, -100 }, false, 250.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        hz = c.startHz;
        log.clear();
        const auto from = WindowDriver::centreOf (control);
        // Shift is held through the whole drag only when the case asks for it.
        driver.drag (control, from, from + c.move, 8, c.shift ? juce::ModifierKeys::shiftModifier : 0);

        EXPECT_EQ (hz, c.expectedHz);
        // A drag must log at least start, one set and end, so fewer than three entries means
        // something was missing.
        ASSERT_GE (log.size(), 3);
        EXPECT_EQ (log[0], "start");
        EXPECT_EQ (log[log.size() - 1], "end");
        expectBalancedGestures();
    }
}

TEST_F (ScHpfOnScreen, TheWheelStepsOneHertzInItsOwnGesture)
{
    struct Case
    {
        float startHz, deltaY, expectedHz;
    };
    const Case cases[] = {
        { 0.0f, 0.5f, 11.0f },   // up from off starts at 10
        { 10.0f, -0.5f, 0.0f },  // down at 10: off
        { 50.0f, 0.0f, 49.0f },  // no vertical movement counts as down
        { 250.0f, 0.5f, 250.0f } // the top stays
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "from " << c.startHz << ", delta " << c.deltaY);
        hz = c.startHz;
        log.clear();
        driver.wheel (control, WindowDriver::centreOf (control), c.deltaY);

        EXPECT_EQ (hz, c.expectedHz);
        // The whole wheel event is a single start, set, end in that order, even when the value
        // stays put, as it does at 250.
        EXPECT_EQ (log.joinIntoString (", "), "start, set " + juce::String (c.expectedHz) + ", end");
    }
}

TEST_F (ScHpfOnScreen, ADoubleClickSwitchesOffInsideAGesture)
{
    hz = 120.0f;
    driver.doubleClick (control);

    EXPECT_EQ (hz, 0.0f);
    ASSERT_GE (log.size(), 3);
    // Only the last three entries are pinned down; whatever the clicks before them logged is
    // checked only for balance.
    EXPECT_EQ (log[log.size() - 3], "start");
    EXPECT_EQ (log[log.size() - 2], "set 0");
    EXPECT_EQ (log[log.size() - 1], "end");
    expectBalancedGestures();
    // The text follows on the control's own timer, so the test waits for it rather than reading it
    // at once.
    EXPECT_TRUE (pumpUntil ([this] { return control.getShownText() == "SC HPF: OFF"; }));
}

TEST_F (ScHpfOnScreen, HoverFadesBetweenTheRestingAndHoverColours)
{
    struct Case
    {
        float hz;
        juce::Colour resting, hovered;
    };
    const Case cases[] = {
        { 0.0f, Palette::controlOffFill, Palette::midGrey },
        { 90.0f, Palette::accentTeal, juce::Colour (0xff74c5bb) },
    };
    lumo::test::ManualClock clock; // the timer keeps ticking; the fade moves only when the test moves time

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.hz << " Hz");
        hz = c.hz;
        // Setting hz starts a text change and a fill fade; waiting for the text and then moving
        // the clock by the full 150 ms lets that fade finish, so hover starts from rest.
        ASSERT_TRUE (pumpUntil ([&] { return control.getShownText() == ScHpfControl::textForFrequency (c.hz); }));
        clock.advance (150); // the fade that change started
        ASSERT_TRUE (pumpUntil ([&] { return control.getCurrentFill() == c.resting; }));

        driver.moveTo (control);
        // Time has not moved, so the fill must still be the resting one even though the pointer is
        // over the control.
        lumo::test::pumpMessages (50);
        EXPECT_EQ (control.getCurrentFill(), c.resting) << "the fade starts from the resting colour";
        clock.advance (75);
        EXPECT_TRUE (
            pumpUntil ([&] { return control.getCurrentFill() == c.resting.interpolatedWith (c.hovered, 0.5f); }));
        clock.advance (75);
        EXPECT_TRUE (pumpUntil ([&] { return control.getCurrentFill() == c.hovered; }));

        // Moving to a corner of the window leaves the control, and 150 ms later the fill is back
        // at rest.
        driver.moveTo (window, { 20, 20 });
        clock.advance (150);
        EXPECT_TRUE (pumpUntil ([&] { return control.getCurrentFill() == c.resting; }));
    }
}

TEST_F (ScHpfOnScreen, FollowsAHostChangeOnItsOwnTimer)
{
    // Nothing is called on the control here; its timer reads the getter and picks up the new
    // value.
    hz = 150.0f;
    EXPECT_TRUE (pumpUntil ([this] { return control.getShownText() == "SC HPF: 150hz"; }));
}

namespace
{
/** Stands in for the control's picture and counts what the control asks to have repainted. */
struct RepaintRecorder : juce::CachedComponentImage
{
    // Paints nothing, because only the invalidation calls are of interest.
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return record(); }
    bool invalidate (const juce::Rectangle<int>&) override { return record(); }
    void releaseResources() override {}

    // Counts the request and returns false, which tells JUCE that this image handles the repaint
    // itself, so nothing is passed on to the window.
    bool record()
    {
        ++requests;
        return false;
    }

    int requests = 0;
};
} // namespace

TEST_F (ScHpfOnScreen, RepaintsWhileItFadesAndNotAtRest)
{
    lumo::test::ManualClock clock; // fades move only when the test moves time
    auto* recorder = new RepaintRecorder();
    control.setCachedComponentImage (recorder); // owned by the control from here on
    // Zeroes the count, runs the message loop for the given time and returns how many repaints
    // were asked for in that span.
    const auto requestsDuring = [&] (int milliseconds) {
        recorder->requests = 0;
        lumo::test::pumpMessages (milliseconds);
        return recorder->requests;
    };

    EXPECT_EQ (requestsDuring (200), 0) << "at rest: a dozen ticks and nothing to show";

    hz = 150.0f; // from the host
    EXPECT_TRUE (pumpUntil ([this] { return control.getShownText() == "SC HPF: 150hz"; }));
    // The count is reset after the text has changed, so only repaints of the running fade are
    // counted.
    recorder->requests = 0;
    EXPECT_TRUE (pumpUntil ([&] { return recorder->requests > 0; })) << "the cross-fade is under way";

    recorder->requests = 0;
    // Moving the clock by the whole fade lets the next tick reach fade 1, and that last frame must
    // still be repainted before the control goes quiet.
    clock.advance (150);
    EXPECT_TRUE (pumpUntil ([&] { return control.getTextFade() == 1.0f; }));
    EXPECT_GT (recorder->requests, 0) << "the fade's last frame is asked for";
    EXPECT_EQ (requestsDuring (200), 0) << "the fade is over";
}
