// The value-displaying slider under real mouse and key events: the inline number field opens on a double click,
// Return commits and Escape or a click elsewhere discards, the field is gone afterwards, and Shift drags finely.
#include "ui/controls/InlineEditLabel.h"
#include "ui/controls/InteractiveSlider.h"

#include "tests/support/ManualClock.h"
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;
using lumo::test::WindowDriver;

struct SliderOnScreen : ::testing::Test
{
    void SetUp() override
    {
        window.setSize (300, 200);
        window.setWantsKeyboardFocus (true);
        knob = std::make_unique<InteractiveSlider>();
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setRange (0.0, 10.0);
        knob->setValue (4.0, juce::dontSendNotification);
        knob->setBounds (20, 20, 112, 112);
        knob->getProperties().set ("knob_type", "blueBig");
        window.addAndMakeVisible (*knob);
        window.addAndMakeVisible (elsewhere);
        elsewhere.setBounds (180, 20, 100, 30);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.toFront (true);
        ASSERT_TRUE (pumpUntil ([this] { return window.isShowing(); }));
    }

    void TearDown() override
    {
        knob.reset();
        window.removeFromDesktop();
    }

    InteractiveSlider::InlineEditLabel* openField()
    {
        driver.doubleClick (*knob);
        pumpUntil ([this] {
            auto* field = knob->getInlineEditor();
            return field != nullptr && field->getCurrentTextEditor() != nullptr
                   && field->getCurrentTextEditor()->hasKeyboardFocus (false);
        });
        return knob->getInlineEditor();
    }

    bool fieldIsGone() { return knob->getInlineEditor() == nullptr && knob->getNumChildComponents() == 0; }

    juce::Component window;
    std::unique_ptr<InteractiveSlider> knob;
    juce::TextButton elsewhere { "elsewhere" };
    WindowDriver driver;
};

TEST_F (SliderOnScreen, ReturnCommitsTheTypedNumber)
{
    struct TypedCase
    {
        const char* typed;
        double value;
    };
    const TypedCase cases[] = {
        { "12,5", 10.0 },                                 // clamped to the range
        { "+3", 3.0 },    { "2.3", 2.3 }, { "--3", 2.3 }, // not a number: the value stays
        { "3-", 2.3 },    { "", 2.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << '"' << c.typed << '"');
        auto* field = openField();
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (knob->isInlineEditActive());
        EXPECT_EQ (knob->getValueAlpha(), 0.0f) << "the painted value hides under the field";
        EXPECT_TRUE (field->getCurrentTextEditor()->getText().isEmpty());

        driver.type (window, c.typed);
        const auto returnPressedMs = juce::Time::getMillisecondCounter();
        driver.pressKey (window, juce::KeyPress (juce::KeyPress::returnKey));

        // The field commits on a message of its own. What it leaves is read the moment the test sees it committed,
        // which a loaded machine may let come 2500 ms later or more: the hold may have ended by then.
        struct Committed
        {
            double value = 0.0;
            float valueAlpha = 0.0f;
            int timerInterval = 0;
            juce::uint32 msSinceReturn = 0;
        } committed;
        ASSERT_TRUE (pumpUntil ([&] {
            if (knob->isInlineEditActive())
                return false;
            committed = { knob->getValue(),
                          knob->getValueAlpha(),
                          knob->getTimerInterval(),
                          juce::Time::getMillisecondCounter() - returnPressedMs };
            return true;
        }));
        EXPECT_EQ (committed.value, c.value);

        if (committed.msSinceReturn < 2500)
        {
            EXPECT_EQ (committed.valueAlpha, 1.0f);
            EXPECT_EQ (committed.timerInterval, 2500) << "the value shows for 2500 ms";
        }
        EXPECT_TRUE (pumpUntil ([this] { return fieldIsGone(); }));
    }
}

TEST_F (SliderOnScreen, EscapeOrAClickElsewhereDiscardsTheTypedNumber)
{
    for (const auto useEscape : { true, false })
    {
        SCOPED_TRACE (useEscape ? "Escape" : "click elsewhere");
        ASSERT_NE (openField(), nullptr);
        driver.type (window, "7");

        if (useEscape)
            driver.pressKey (window, juce::KeyPress (juce::KeyPress::escapeKey));
        else
            driver.click (elsewhere);

        EXPECT_TRUE (pumpUntil ([this] { return fieldIsGone(); }));
        EXPECT_TRUE (pumpUntil ([this] { return knob->getValueAlpha() == 1.0f; })) << "the value is shown again";
        EXPECT_EQ (knob->getValue(), 4.0);
        EXPECT_TRUE (knob->isTimerRunning());
    }
}

TEST_F (SliderOnScreen, BlockedInputOpensNoFieldAndDisablesOnRelease)
{
    knob->inputBlocked = true;
    driver.doubleClick (*knob);
    pumpMessages (50); // a field opens at once, and takes the keyboard at the next message
    EXPECT_EQ (knob->getInlineEditor(), nullptr);

    knob->inputBlocked = false;
    const auto centre = WindowDriver::centreOf (*knob);
    driver.moveTo (*knob, centre);
    driver.press (*knob, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    ASSERT_TRUE (knob->isMouseHeld());

    // What the editor does when the compressor type takes this knob away in the middle of a drag.
    knob->inputBlocked = true;
    knob->disableOnMouseUp = true;
    driver.press (*knob, centre.translated (0, -40), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (knob->getValue(), 4.0) << "the rest of the drag is ignored";

    driver.release (*knob, centre.translated (0, -40));
    EXPECT_FALSE (knob->isEnabled());
    EXPECT_FALSE (knob->inputBlocked);
    EXPECT_FALSE (knob->disableOnMouseUp);
}

TEST_F (SliderOnScreen, ShiftDragsFinelyWithoutAJump)
{
    const auto start = WindowDriver::centreOf (*knob);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    driver.moveTo (*knob, start);
    driver.press (*knob, start, left);
    driver.press (*knob, start.translated (0, -25), left);
    driver.press (*knob, start.translated (0, -50), left); // 50 px of 500 for the whole range
    const auto beforeShift = knob->getValue();
    EXPECT_NEAR (beforeShift, 5.0, 0.05);

    const auto fine = left.withFlags (juce::ModifierKeys::shiftModifier);
    driver.press (*knob, start.translated (0, -50), fine); // Shift goes down where the pointer is
    EXPECT_NEAR (knob->getValue(), beforeShift, 1.0e-9) << "no jump when Shift goes down";

    driver.press (*knob, start.translated (0, -90), fine); // 40 px of 4000
    EXPECT_NEAR (knob->getValue(), beforeShift + 0.1, 0.02);
    driver.release (*knob, start.translated (0, -90));
}

TEST_F (SliderOnScreen, LabelHoldsTheValueWhileThePressLastsAndCountsTheHoldFromTheRelease)
{
    lumo::test::ManualClock clock;
    juce::Label name ("", "drive");
    window.addAndMakeVisible (name);
    name.setBounds (20, 150, 112, 20);
    knob->attachValueLabel (&name);

    const auto centre = WindowDriver::centreOf (*knob);
    driver.moveTo (*knob, centre);
    driver.press (*knob, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    clock.advance (100); // the name fades out
    ASSERT_TRUE (pumpUntil ([this] { return knob->getDisplayPhase() == 2; }));
    clock.advance (50); // the value fades in
    ASSERT_TRUE (pumpUntil ([this] { return knob->getDisplayPhase() == 3; }));
    EXPECT_EQ (name.getText(), "4.00");

    clock.advance (10000); // far longer than the hold, still pressed
    pumpMessages (60);
    EXPECT_EQ (knob->getDisplayPhase(), 3);

    driver.release (*knob, centre);
    EXPECT_TRUE (pumpUntil ([this] { return knob->isHoldCounting(); })) << "the hold starts at the next tick";
    clock.advance (2499);
    pumpMessages (60);
    EXPECT_EQ (knob->getDisplayPhase(), 3);
    clock.advance (1);
    EXPECT_TRUE (pumpUntil ([this] { return knob->getDisplayPhase() == 4; }));

    knob->attachValueLabel (nullptr);
}

TEST_F (SliderOnScreen, DeletingTheSliderWithTheFieldOpenOrJustClosedIsSafe)
{
    ASSERT_NE (openField(), nullptr);
    driver.type (window, "5");
    knob.reset(); // field still open
    pumpMessages (50);

    knob = std::make_unique<InteractiveSlider>();
    knob->setRange (0.0, 10.0);
    knob->setBounds (20, 20, 112, 112);
    window.addAndMakeVisible (*knob);
    ASSERT_NE (openField(), nullptr);
    driver.type (window, "6");
    driver.pressKey (window, juce::KeyPress (juce::KeyPress::returnKey));
    knob.reset(); // the closed field waits for its deferred delete
    pumpMessages (50);

    driver.click (elsewhere); // the window still takes input
    EXPECT_TRUE (elsewhere.hasKeyboardFocus (false) || ! window.hasKeyboardFocus (true));
}
} // namespace
