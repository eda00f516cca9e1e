/*
 * Checks that parseStoredNumber accepts whole decimal texts, with a sign, a bare point or an
 * exponent, and gives exact doubles. It must refuse out-of-range, non-finite, padded, partial or
 * malformed texts, returning false and leaving its output as it was.
 */
#include "engine/DecimalNumber.h"

#include <gtest/gtest.h>

TEST (StoredNumber, ReadsWhatOurFilesHoldWhole)
{
    const std::pair<const char*, double> numbers[] = {
        { "-18.00", -18.0 }, { "20001.0", 20001.0 }, { "0", 0.0 },       { "+2.5", 2.5 },  { "-.5", -0.5 },
        { "5.", 5.0 },       { "1.0e-06", 1.0e-6 },  { "1E+3", 1000.0 }, { "-0.0", -0.0 }, { "1e308", 1.0e308 },
    };
    for (const auto& [text, expected] : numbers)
    {
        auto value = 0.0;
        EXPECT_TRUE (parseStoredNumber (text, value)) << text;
        EXPECT_EQ (value, expected) << text;
    }
}

TEST (StoredNumber, RefusesAnythingItCannotReadWholeAndLeavesTheValueAlone)
{
    const char* texts[] = {
        "1e5000000000",  // an exponent beyond int: JUCE's reader overflows on it
        "-2e4294967297", // wraps to -20 in JUCE's reader
        "1e309",         "-1e999", "1e-400", "nan", "inf", "-inf",   "",     "+",   "-",   ".",     "e5", "1e",
        "1e+",           "0x10",   "1,5",    " 1",  "1 ",  "0.5abc", "1..2", "--1", "+-1", "1e5.5",
    };
    for (const auto* text : texts)
    {
        // Preset to 42 so that a refused text can be seen to leave the value unchanged.
        auto value = 42.0;
        EXPECT_FALSE (parseStoredNumber (text, value)) << text;
        EXPECT_EQ (value, 42.0) << text;
    }
}
