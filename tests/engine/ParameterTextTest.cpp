/*
 * Checks how the plug-in's parameters turn normalised positions into real values and back, and how
 * those values show as text and parse back from typed text. The fixture builds a real processor,
 * so every case runs through the parameters' own ranges, snapping and text functions rather than
 * copies of them. Other tests call the free text functions, the parser and the filter-value
 * helpers directly. A sweep over the whole range of four parameters checks that every shown text
 * parses back to the value it came from.
 */
#include "engine/FilterValues.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterText.h"
#include "plugin/LUMOAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
/** The parameters as the plug-in builds them, so the tests see the ranges and texts JUCE sees. */
class ParameterTexts : public ::testing::Test
{
protected:
    // Looks the parameter up by its id in the processor's value tree state and records a failure
    // naming that id if it is not found.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* found = processor.apvts.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    // Maps a normalised position through the parameter's own range, so any snapping and skew it
    // applies are included.
    float realValueAt (const char* id, float normalised) { return parameter (id).convertFrom0to1 (normalised); }

    // Declared before the processor, so JUCE is set up before the processor is constructed and is
    // shut down only after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
};

// One expected mapping: a tolerance of zero demands the exact value, as the filter values are
// stored snapped to whole numbers.
struct MappingCase
{
    const char* id;
    float normalised;
    float expected;
    float tolerance;
};

TEST_F (ParameterTexts, NormalisedPositionsMapToTheirRealValues)
{
    // The release's lower half runs linearly from 10 to 100 ms, so 0.25 gives 10 + 0.5 × 90 = 55.
    // For the output HPF, positions up to 0.02 give 0, meaning off. For the output LPF, positions
    // from 0.98 up give 20001, meaning off.
    const MappingCase cases[] = {
        { ParamIds::releaseMs, 0.0f, 10.0f, 0.001f },
        { ParamIds::releaseMs, 0.25f, 55.0f, 0.01f }, // lower half is a straight line
        { ParamIds::releaseMs, 0.5f, 100.0f, 0.01f },
        { ParamIds::releaseMs, 0.6f, 198.3f, 0.1f }, // upper half follows the skewed curve
        { ParamIds::releaseMs, 0.75f, 474.8f, 0.1f },
        { ParamIds::releaseMs, 0.9f, 982.5f, 0.1f },
        { ParamIds::releaseMs, 1.0f, 1500.0f, 0.001f },
        { ParamIds::outputHpf, 0.0f, 0.0f, 0.0f },
        { ParamIds::outputHpf, 0.02f, 0.0f, 0.0f }, // the whole off zone is off
        { ParamIds::outputHpf, 0.021f, 10.0f, 0.0f }, // just above it: 10.39 Hz, stored as 10
        { ParamIds::outputHpf, 0.1f, 41.0f, 0.0f },
        { ParamIds::outputHpf, 0.51f, 200.0f, 0.0f },
        { ParamIds::outputHpf, 0.75f, 1908.0f, 0.0f },
        { ParamIds::outputHpf, 1.0f, 20000.0f, 0.0f },
        { ParamIds::outputLpf, 0.0f, 10.0f, 0.0f },
        { ParamIds::outputLpf, 0.245f, 1005.0f, 0.0f },
        { ParamIds::outputLpf, 0.49f, 2000.0f, 0.0f },
        { ParamIds::outputLpf, 0.75f, 6786.0f, 0.0f },
        { ParamIds::outputLpf, 0.979f, 19906.0f, 0.0f },
        { ParamIds::outputLpf, 0.98f, 20001.0f, 0.0f }, // off
        { ParamIds::outputLpf, 1.0f, 20001.0f, 0.0f },
        { ParamIds::scHpf, 1.0f, 241.0f, 0.0f },
    };
    // SCOPED_TRACE adds the id and the position to any failure inside the loop.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " at " << c.normalised);
        // The parameter's own mapping, snapping included.
        EXPECT_NEAR (parameter (c.id).convertFrom0to1 (c.normalised), c.expected, c.tolerance);
    }
}

TEST_F (ParameterTexts, RealValuesMapBackToTheirPositions)
{
    // The inverse mapping. The output HPF's 10 Hz lands on 0.02, the top of the off zone. The
    // stored off values land on the ends of the range: 9.4 Hz maps to 0 and 20001 maps to 1.
    const MappingCase cases[] = {
        { ParamIds::releaseMs, 0.5f, 100.0f, 0.0005f },
        { ParamIds::releaseMs, 0.25f, 55.0f, 0.0005f },
        { ParamIds::outputHpf, 0.02f, 10.0f, 0.0005f },
        { ParamIds::outputHpf, 0.51f, 200.0f, 0.0005f },
        { ParamIds::outputHpf, 0.755f, 2000.0f, 0.001f },
        { ParamIds::outputHpf, 0.0f, 9.4f, 0.0f },
        { ParamIds::outputLpf, 0.49f, 2000.0f, 0.0005f },
        { ParamIds::outputLpf, 0.98f, 20000.0f, 0.0005f },
        { ParamIds::outputLpf, 1.0f, 20001.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " value " << c.expected);
        EXPECT_NEAR (parameter (c.id).convertTo0to1 (c.expected), c.normalised, c.tolerance);
    }
}

struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// The free text functions take the value and a maximum text length. HPF values that round half
// away from zero to below 10 show OFF, and LPF values that round to 20001 show OFF. Side-chain HPF
// values are indices: 0 is Off, 1 shows 10 Hz, 11 shows 20 Hz and 241 shows 250 Hz.
TEST (ParameterTextFunctions, ValuesShowAsTheirTexts)
{
    using TextFunction = juce::String (*) (float, int);
    const std::tuple<TextFunction, float, const char*> cases[] = {
        { hpfTextFromValue, 0.0f, "OFF" },
        { hpfTextFromValue, 9.4f, "OFF" },
        { hpfTextFromValue, 9.5f, "10" }, // halves away from zero decide on or off
        { hpfTextFromValue, 1908.0f, "1908" },
        { lpfTextFromValue, 20001.0f, "OFF" },
        { lpfTextFromValue, 20000.4f, "20000" },
        { lpfTextFromValue, 20000.5f, "OFF" },
        { lpfTextFromValue, 10.0f, "10" },
        { scHpfTextFromValue, 0.0f, "Off" },
        { scHpfTextFromValue, 1.0f, "10 Hz" },
        { scHpfTextFromValue, 11.0f, "20 Hz" },
        { scHpfTextFromValue, 241.0f, "250 Hz" },
        { scHpfTextFromValue, 10.5f, "19 Hz" }, // halves to even: index 10
    };
    for (const auto& [function, value, text] : cases)
        EXPECT_EQ (function (value, 64), juce::String (text)) << "value " << value;
}

// getText takes a normalised position, so each real value is converted first. Plain parameters
// show as many decimals as their interval needs: two for release and threshold, three for mix.
TEST_F (ParameterTexts, PlainParametersShowTheirIntervalsDecimals)
{
    const TextCase cases[] = {
        { ParamIds::releaseMs, 100.0f, "100.00" },
        { ParamIds::threshold, -18.0f, "-18.00" },
        { ParamIds::mix, 1.0f, "1.000" },
        { ParamIds::outputHpf, 0.0f, "OFF" },
        { ParamIds::outputLpf, 20001.0f, "OFF" },
        { ParamIds::scHpf, 111.0f, "120 Hz" },
    };
    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 64), juce::String (c.text)) << c.id;
    }
}

TEST_F (ParameterTexts, TypedTextsGiveTheirValues)
{
    const TextCase cases[] = {
        { ParamIds::scHpf, 111.0f, "120" },
        { ParamIds::scHpf, 111.0f, "120 Hz" }, // a displayed text parses back
        { ParamIds::scHpf, 0.0f, "9" },
        { ParamIds::scHpf, 0.0f, "-40" },
        { ParamIds::scHpf, 241.0f, "400" },
        { ParamIds::scHpf, 0.0f, "OFF" },
        { ParamIds::scHpf, 1.0f, "9.5" },
        { ParamIds::scHpf, 1.0f, "10.5" },
        { ParamIds::outputHpf, 0.0f, " off " },
        { ParamIds::outputHpf, 0.0f, "9" },
        { ParamIds::outputHpf, 1000.0f, "1000 Hz" },
        { ParamIds::outputHpf, 20000.0f, "30000" },
        { ParamIds::outputLpf, 10.0f, "5" },
        { ParamIds::outputLpf, 20001.0f, "Off" },
        { ParamIds::outputLpf, 20001.0f, "20001" },
        { ParamIds::outputLpf, 1000.0f, "1000 Hz" },
        { ParamIds::threshold, -24.5f, "-24.5" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " text '" << c.text << "'");
        auto& p = parameter (c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.value, 1.0e-3f);
    }
}

// A round trip for every shown text. The 0.006 tolerance allows for the release's two shown
// decimals, which can be off by up to 0.005.
TEST_F (ParameterTexts, EveryShownTextParsesBackToItsValue)
{
    for (const auto* id : { ParamIds::outputHpf, ParamIds::outputLpf, ParamIds::scHpf, ParamIds::releaseMs })
    {
        auto& p = parameter (id);
        // 201 steps, so step / 200 covers 0 to 1 inclusive, both ends included.
        for (int step = 0; step <= 200; ++step)
        {
            const auto normalised = static_cast<float> (step) / 200.0f;
            const auto value = p.convertFrom0to1 (normalised);
            const auto text = p.getText (normalised, 64);
            SCOPED_TRACE (testing::Message() << id << " text '" << text << "'");
            EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (text)), value, 0.006f);
        }
    }
}

// The parser accepts an optional sign, a plain decimal number and at most one unit, in any letter
// case and with surrounding spaces. Exponents, a second point, a lone sign, two units, a unit with
// no number, a trailing sign and letters all give 0.
TEST (ParseParameterText, AcceptsPlainNumbersWithOneUnit)
{
    const std::pair<const char*, float> cases[] = {
        { " -3.5 dB ", -3.5f }, { "50%", 50.0f },  { "1.5 sec", 1.5f }, { "250ms", 250.0f }, { "2x", 2.0f },
        { "120 HZ", 120.0f },   { "+4", 4.0f },    { "1e3", 0.0f },     { "1.2.3", 0.0f },   { "+", 0.0f },
        { "", 0.0f },           { "5dB%", 0.0f },  { "dB", 0.0f },      { "4-", 0.0f },      { "abc", 0.0f },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_FLOAT_EQ (parseParameterText (text), expected) << "'" << text << "'";
}

// The HPF's stored form falls to 0 (off) below its range and is clamped to 20000 above it. The
// LPF's stored form is raised to 10, and 20000.6 rounds to 20001 (off). The design cutoffs replace
// the off values with working frequencies: 10 Hz for the HPF and 20000 Hz for the LPF at 44.1 kHz.
// At 32 kHz the LPF is held at 0.49 × 32000 = 15680 Hz. Side-chain index 500 is clamped to 250 Hz.
TEST (FilterValues, StoredFormsAndDesignCutoffs)
{
    EXPECT_EQ (sanitiseHpfValue (5.0f), 0.0f);
    EXPECT_EQ (sanitiseHpfValue (25000.0f), 20000.0f);
    EXPECT_EQ (sanitiseLpfValue (5.0f), 10.0f);
    EXPECT_EQ (sanitiseLpfValue (20000.6f), 20001.0f);
    EXPECT_EQ (roundHalfAwayFromZero (-10.5f), -11);
    EXPECT_EQ (roundHalfToEven (11.5f), 12);
    // A NaN input rounds to 0 instead of producing an undefined integer.
    EXPECT_EQ (roundHalfToEven (std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ (hpfDesignCutoff (0.0f), 10.0f);
    EXPECT_EQ (lpfDesignCutoff (20001.0f, 44100.0), 20000.0f);
    EXPECT_NEAR (lpfDesignCutoff (20000.0f, 32000.0), 15680.0f, 0.01f); // stays below Nyquist
    EXPECT_EQ (scHpfIndexToHz (0), 0.0f);
    EXPECT_EQ (scHpfIndexToHz (241), 250.0f);
    EXPECT_EQ (scHpfIndexToHz (500), 250.0f);
}
} // namespace
