/*
 * Tests InteractiveSlider's text parsing and formatting and its timed value display. Typed text is
 * truncated toward zero at two decimals, clamped to the range, or ignored when it cannot be read,
 * and a point or comma is accepted whatever the C locale. The display tests run timerCallback by
 * hand under a ManualClock, stepping through the phases of a label cross-fade, a hold, and a
 * self-drawn fade; showValue, flashValue and cancelValueDisplay are checked against that state.
 * Each test gets a fresh slider with range -10 to 10 at value 4.
 */
#include "ui/controls/InteractiveSlider.h"

#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace
{
using lumo::test::ManualClock;

struct ParseCase
{
    const char* typed;
    double expected; // the value the slider takes, from 4.0 in a range of -10 to 10
};

// The constructor sets the value without notification; every unreadable row expects 4 because the
// value is left where it was. The initialiser is declared before the slider, so it is constructed
// first.
struct Sliders : ::testing::Test
{
    Sliders()
    {
        slider.setRange (-10.0, 10.0);
        slider.setValue (4.0, juce::dontSendNotification);
        slider.setSize (64, 64);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    InteractiveSlider slider;
};

/** Builds a German locale (',' as the decimal point) in a folder of its own and switches the C library to it for
    the object's lifetime. Does nothing where localedef or its sources are missing. */
class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        juce::ChildProcess localedef;
        // The locale is compiled into the temporary folder, not the system's locale directory;
        // LOCPATH then points the C library there.
        const auto target = folder.getFile().getChildFile ("de_DE.UTF-8");

        // Any failure here returns with active still false, so the test using this object skips;
        // localedef gets up to 30 seconds.
        if (! folder.getFile().createDirectory()
            || ! localedef.start (
                juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", target.getFullPathName() })
            || ! localedef.waitForProcessToFinish (30000) || ! target.isDirectory())
            return;

        // Saved so the destructor can restore it; an empty result is treated as unset, and LOCPATH
        // is then removed.
        previousLocPath = juce::SystemStats::getEnvironmentVariable ("LOCPATH", {});
        setenv ("LOCPATH", folder.getFile().getFullPathName().toRawUTF8(), 1);
        active = std::setlocale (LC_ALL, "de_DE.UTF-8") != nullptr;
    }

    ~ScopedCommaLocale()
    {
        // Resets to the "C" locale, not to the locale in force before.
        std::setlocale (LC_ALL, "C");

        if (previousLocPath.isEmpty())
            unsetenv ("LOCPATH");
        else
            setenv ("LOCPATH", previousLocPath.toRawUTF8(), 1);
    }

    bool isActive() const { return active; }

private:
    juce::TemporaryFile folder;
    juce::String previousLocPath;
    bool active = false;
};
} // namespace

TEST_F (Sliders, TypedTextBecomesATruncatedClampedValueOrLeavesTheValue)
{
    // Worked examples: "1,239" reads as 1.239 and is cut to 1.23; "-2.999" becomes -2.99; "12,5"
    // reads as 12.5 and is clamped to 10.
    const ParseCase cases[] = {
        { "2.3", 2.3 }, // truncated on the decimal text: not 2.29 through the binary double
        { "0.29", 0.29 },    { "4.35", 4.35 }, { "1,239", 1.23 }, { "-0.005", 0.0 }, { "-2.999", -2.99 }, // toward zero
        { "4.56789", 4.56 }, { "+3", 3.0 },    { " 7.5 ", 7.5 },  { ".5", 0.5 },     { "5.", 5.0 },
        { "12,5", 10.0 },                    // clamped
        { "-20", -10.0 },    { "--3", 4.0 }, // everything below leaves the value
        { "3-", 4.0 },       { "+-3", 4.0 },   { "", 4.0 },       { "   ", 4.0 },    { "1.2.3", 4.0 },
        { "1,2.3", 4.0 },    { "1,,2", 4.0 },  { "5e2", 4.0 },    { "abc", 4.0 },    { "inf", 4.0 },
        { "nan", 4.0 },      { "0x10", 4.0 },  { "1 000", 4.0 },  { "-", 4.0 },      { ".", 4.0 },
        { "3 dB", 4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << '"' << c.typed << '"');
        const auto value = slider.getValueFromText (c.typed);
        EXPECT_EQ (value, c.expected);
        // EXPECT_EQ treats -0.0 as equal to 0.0, so the sign bit is checked separately, for
        // example for "-0.005" cut to zero.
        EXPECT_FALSE (std::signbit (value) && value == 0.0) << "no negative zero";
    }
}

TEST_F (Sliders, NumbersAreReadWithAPointWhateverTheProcessLocale)
{
    const ScopedCommaLocale commaLocale;

    if (! commaLocale.isActive())
        GTEST_SKIP() << "no German locale could be built here";

    // In the German locale strtod stops at the point and returns 2.0, which proves the locale took
    // effect.
    ASSERT_EQ (std::strtod ("2.5", nullptr), 2.0) << "the C library now stops at the point";
    EXPECT_EQ (InteractiveSlider::parseNumber ("2.5"), 2.5);
    EXPECT_EQ (InteractiveSlider::parseNumber ("2,5"), 2.5);
    EXPECT_EQ (slider.getValueFromText ("2.3"), 2.3);
    // Formatting also writes a point under the comma locale.
    EXPECT_EQ (slider.getTextFromValue (2.5), "2.50");
}

TEST_F (Sliders, ValueTextHasTwoDecimalsOrARoundedInteger)
{
    EXPECT_EQ (slider.getTextFromValue (1.239), "1.24");
    // A tiny negative value formats without a minus sign.
    EXPECT_EQ (slider.getTextFromValue (-0.001), "0.00");
    EXPECT_EQ (slider.getTextFromValue (-3.5), "-3.50");

    slider.getProperties().set ("integerDisplay", true);
    EXPECT_EQ (slider.getTextFromValue (2.5), "2"); // halves go to the even neighbour
    EXPECT_EQ (slider.getTextFromValue (3.5), "4");
    EXPECT_EQ (slider.getTextFromValue (-0.4), "0");

    // A textFromValue function replaces the built-in formatting, integerDisplay included.
    slider.textFromValue = [] (double v) { return juce::String (v, 1) + " dB"; };
    EXPECT_EQ (slider.getTextFromValue (2.5), "2.5 dB");
}

TEST_F (Sliders, LabelCrossFadesFromNameToValueHoldsAndFadesBack)
{
    ManualClock clock;
    juce::Label label ("", "detail");
    // Once attached, showValue cross-fades this label between its own text and the value.
    slider.attachValueLabel (&label);
    slider.textFromValue = [] (double v) { return juce::String (v, 1) + "%"; };

    struct Step
    {
        juce::uint32 advanceMs;
        int phase;
        float labelAlpha;
        float valueAlpha;
        const char* labelText;
    };
    // Each step advances the clock, then runs one callback. The phases are 1 (name out, 100 ms), 2
    // (value in, 50 ms), 3 (hold, 2500 ms), 4 (value out, 100 ms), 5 (name in, 50 ms) and 0
    // (idle); 50 ms into the 100 ms fade gives alpha 0.5.
    const Step steps[] = {
        { 50, 1, 0.5f, 0.0f, "detail" },                                  // name fading out over 100 ms
        { 50, 2, 0.0f, 0.0f, "4.0%" },                                    // the value goes in
        { 25, 2, 0.5f, 0.5f, "4.0%" },                                    // value fading in over 50 ms
        { 25, 3, 1.0f, 1.0f, "4.0%" },   { 10, 3, 1.0f, 1.0f, "4.0%" },   // the hold starts counting: the mouse is up
        { 2499, 3, 1.0f, 1.0f, "4.0%" },                                  // held for 2500 ms
        { 1, 4, 1.0f, 1.0f, "4.0%" },    { 50, 4, 0.5f, 0.5f, "4.0%" },   // value fading out over 100 ms
        { 50, 5, 0.0f, 0.0f, "detail" }, { 25, 5, 0.5f, 0.0f, "detail" }, // name fading in over 50 ms
        { 25, 0, 1.0f, 0.0f, "detail" },
    };

    slider.showValue();
    EXPECT_EQ (slider.getDisplayPhase(), 1);
    EXPECT_TRUE (slider.isTimerRunning());

    for (const auto& step : steps)
    {
        clock.advance (step.advanceMs);
        slider.timerCallback();
        SCOPED_TRACE (testing::Message() << "at " << clock.now() - 1000000 << " ms");
        EXPECT_EQ (slider.getDisplayPhase(), step.phase);
        EXPECT_NEAR (label.getAlpha(), step.labelAlpha, 0.01f);
        EXPECT_NEAR (slider.getValueAlpha(), step.valueAlpha, 0.01f);
        EXPECT_EQ (label.getText(), step.labelText);
    }

    // One more callback after reaching phase 0 stops the timer.
    slider.timerCallback();
    EXPECT_FALSE (slider.isTimerRunning());
}

TEST_F (Sliders, ShowingTheValueAgainWhileItIsShownOnlyRestartsTheHold)
{
    ManualClock clock;
    juce::Label label ("", "drive");
    label.getProperties().set ("holdOverrideMs", 0); // raised to 10 ms
    slider.attachValueLabel (&label);

    slider.showValue();
    // 100 ms ends the name fade-out, 50 ms ends the value fade-in, and 1 ms more starts the hold.
    for (const auto ms : { 100u, 50u, 1u })
    {
        clock.advance (ms);
        slider.timerCallback();
    }
    ASSERT_EQ (slider.getDisplayPhase(), 3);

    // 9 ms into the 10 ms hold.
    clock.advance (9);
    slider.showValue(); // no cross-fade through the name
    EXPECT_EQ (slider.getDisplayPhase(), 3);
    // The label shows the default two-decimal text at once.
    EXPECT_EQ (label.getText(), "4.00");

    // This first callback after showValue starts the hold from the current time: 9 ms later it is
    // still holding, and 1 ms more ends it.
    slider.timerCallback(); // the hold starts again from here
    clock.advance (9);
    slider.timerCallback();
    EXPECT_EQ (slider.getDisplayPhase(), 3);
    clock.advance (1);
    slider.timerCallback();
    EXPECT_EQ (slider.getDisplayPhase(), 4) << "a 10 ms hold";
}

TEST_F (Sliders, LabelKeepsTheFirstNameItWasAttachedWith)
{
    juce::Label label ("", "detail");
    slider.attachValueLabel (&label);
    label.setText ("99.0%", juce::dontSendNotification); // as if attached again in the middle of a display
    // The second attach happens while the label shows value text, yet the slider keeps "detail" as
    // the name.
    slider.attachValueLabel (&label);

    slider.showValue(); // a display starts from the name
    EXPECT_EQ (label.getText(), "detail");
}

TEST_F (Sliders, SelfDrawnValueHoldsThenFadesOverHalfASecond)
{
    ManualClock clock;
    // With no label attached, the slider draws the value itself at full alpha, and the timer
    // interval is the hold length.
    slider.showValue();
    EXPECT_EQ (slider.getValueAlpha(), 1.0f);
    EXPECT_EQ (slider.getTimerInterval(), 2500);

    slider.timerCallback(); // the hold is over: the fade starts
    EXPECT_EQ (slider.getValueAlpha(), 1.0f);
    // The fade runs on 33 ms ticks; 250 ms into the 500 ms fade the alpha is 0.5.
    EXPECT_EQ (slider.getTimerInterval(), 33);

    clock.advance (250);
    slider.timerCallback();
    EXPECT_NEAR (slider.getValueAlpha(), 0.5f, 0.01f);

    clock.advance (250);
    slider.timerCallback();
    EXPECT_EQ (slider.getValueAlpha(), 0.0f);
    EXPECT_FALSE (slider.isTimerRunning());
}

TEST_F (Sliders, FlashOnlyRenewsAValueThatIsShowing)
{
    // With no value showing, a flash sets no alpha and starts no timer.
    slider.flashValue(); // nothing showing, no timer
    EXPECT_EQ (slider.getValueAlpha(), 0.0f);
    EXPECT_FALSE (slider.isTimerRunning());

    slider.showValue();
    slider.flashValue();
    EXPECT_EQ (slider.getValueAlpha(), 1.0f);
    // A flash on a showing value restarts the hold at 1000 ms instead of 2500.
    EXPECT_EQ (slider.getTimerInterval(), 1000);
}

TEST_F (Sliders, CancellingDuringTheHoldLeavesTheValueAtFullOpacity)
{
    // holdOverrideMs on the slider's own properties sets the hold interval to 700 ms.
    slider.getProperties().set ("holdOverrideMs", 700);
    slider.showValue();
    EXPECT_EQ (slider.getTimerInterval(), 700);

    // Cancelling during the hold stops the timer but leaves the alpha at 1.
    slider.cancelValueDisplay();
    EXPECT_FALSE (slider.isTimerRunning());
    EXPECT_EQ (slider.getValueAlpha(), 1.0f);
}
