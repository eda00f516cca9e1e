/*
 * Checks the texts the editor's value formatters produce and the proportions its parsers read back
 * from typed text, each against a table of an input beside what must come out. expectTexts runs
 * one formatter over its table, and expectProportions does the same for one parser, which must
 * give no value for text it cannot read. Each row is traced with its input, so a failure names the
 * value or the typed string that broke.
 */
#include "editor/ValueTexts.h"

#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    double value;
    const char* expected;
};

// The formatter is a plain function pointer, so only free or static functions taking a double fit.
// The comparison is an exact string match, so sign, decimals, spacing and unit all count.
void expectTexts (juce::String (*format) (double), std::initializer_list<TextCase> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "value " << c.value);
        EXPECT_EQ (format (c.value), juce::String (c.expected));
    }
}

TEST (ValueTexts, GainShowsOneDecimalAndNeverANegativeZero)
{
    // -0.04 would round to "-0.0" with one decimal, so the table requires that the sign be dropped
    // there while -18.0 keeps it.
    expectTexts (ValueTexts::gainValueText,
                 {
                     { -0.04, "0.0 dB" }, // inside the dead zone around zero
                     { 0.049, "0.0 dB" },
                     { -18.0, "-18.0 dB" },
                     { 12.34, "12.3 dB" },
                     { 45.0, "45.0 dB" },
                     { -45.0, "-45.0 dB" },
                 });
}

TEST (ValueTexts, ReleaseShowsWholeMilliseconds)
{
    expectTexts (ValueTexts::releaseValueText,
                 {
                     { 0.04, "0 ms" },
                     { 10.0, "10 ms" },
                     { 100.0, "100 ms" },
                     { 1500.0, "1500 ms" },
                     { 250.5, "250 ms" }, // a tie goes to the even neighbour
                     { 251.5, "252 ms" },
                 });
}

TEST (ValueTexts, DetailAndDriveFollowTheSliderTravelNotTheParameterRange)
{
    // Proportions of the slider's travel map linearly onto 0 to 6 dB for detail and 0 to 100% for
    // drive, so 0.5 gives 3.00 dB and 0.25 gives 25%.
    expectTexts (ValueTexts::detailTextForProportion,
                 {
                     { 0.0, "0.00 dB" },
                     { 0.5, "3.00 dB" },
                     { 1.0, "6.00 dB" },
                     { -0.2, "0.00 dB" }, // clamped to the travel
                     { 1.3, "6.00 dB" },
                 });
    expectTexts (ValueTexts::driveTextForProportion,
                 {
                     { 0.0, "0%" },
                     { 0.25, "25%" },
                     { 1.0, "100%" },
                     { 2.0, "100%" },
                     { -1.0, "0%" },
                 });
}

TEST (ValueTexts, FiltersShowOffBeyondTheirEndsAndWholeHertzBetween)
{
    // Rounding happens before the OFF test at each end: 9.4 rounds to 9 and reads OFF, and 20000.5
    // reads OFF while 20000.4 still shows 20000.
    expectTexts (ValueTexts::hpfValueText,
                 {
                     { 0.0, "OFF" },
                     { 9.4, "OFF" },
                     { 9.5, "10" }, // rounds half away from zero into the range
                     { 250.0, "250" },
                     { 20000.0, "20000" },
                 });
    expectTexts (ValueTexts::lpfValueText,
                 {
                     { 20001.0, "OFF" },
                     { 20000.5, "OFF" },
                     { 20000.4, "20000" },
                     { 20000.0, "20000" },
                     { 10.0, "10" },
                 });
}

TEST (ValueTexts, MixShowsWholePercent)
{
    // The stored mix is a fraction shown as a rounded percentage, so 0.333 gives 33.3 and shows
    // 33%.
    expectTexts (ValueTexts::mixValueText,
                 {
                     { 1.0, "100%" },
                     { 0.0, "0%" },
                     { 0.333, "33%" },
                 });
}

struct ParseCase
{
    const char* typed;
    std::optional<double> proportion;
};

void expectProportions (std::optional<double> (*parse) (const juce::String&), std::initializer_list<ParseCase> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "typed \"" << c.typed << "\"");
        const auto result = parse (c.typed);
        // Because this is an ASSERT, a row that gives a value when none was expected, or the
        // reverse, ends the whole table, and later rows go unchecked.
        ASSERT_EQ (result.has_value(), c.proportion.has_value());

        if (result.has_value())
        {
            // The small tolerance allows for division error, as in 3 / 6 or 1.5 / 100.
            EXPECT_NEAR (*result, *c.proportion, 1.0e-12);
        }
    }
}

TEST (ValueTexts, DetailReadsDecibelsOrAPercentageOfItsSpan)
{
    // A bare number or dB, in any letter case, is decibels over the 0 to 6 span, so 3 gives 0.5
    // and 1,5 dB gives 0.25. A percentage is taken of the span and clamped, so 150% gives 1.0.
    // Exponent notation and a second dot are rejected.
    expectProportions (ValueTexts::detailProportionFromText,
                       {
                           { "3", 0.5 },
                           { "3 dB", 0.5 },
                           { "3db", 0.5 },
                           { "3 DB", 0.5 },
                           { "50%", 0.5 },
                           { "150%", 1.0 },
                           { "-20%", 0.0 },
                           { "9", 1.0 },  // above the span: the top
                           { "-2", 0.0 }, // below it: the bottom
                           { "1,5", 0.25 },
                           { "", std::nullopt },
                           { "detail", std::nullopt }, // the label's own name, left after Escape
                           { "abc", std::nullopt },
                           { "1.2.3", std::nullopt },
                           { "5e2", std::nullopt },
                       });
}

TEST (ValueTexts, DriveReadsAPercentageWithOrWithoutTheSign)
{
    // A bare number is already a percentage, so 1,5 means 1.5% and gives 0.015. A comma next to a
    // dot is rejected.
    expectProportions (ValueTexts::driveProportionFromText,
                       {
                           { "25", 0.25 },
                           { "25%", 0.25 },
                           { "50 %", 0.5 },
                           { "150", 1.0 },
                           { "-5", 0.0 },
                           { "1,5", 0.015 }, // a lone comma is the decimal point
                           { "", std::nullopt },
                           { "drive", std::nullopt },
                           { "1,5.0", std::nullopt },
                       });
}
} // namespace
