/*
 * Tests the change tracker that marks the live slot dirty: a captured base of normalised values
 * per slot, the text each control would display, and the comparison of those texts. Cases set
 * parameters through the prepared processor, capture a base and then check the dirty flag, the
 * parsing and printing of base text, the display texts and step rounding. The last test checks
 * that the change check on the audio-thread path makes no allocations.
 */
#include "state/ChangeTracker.h"

#include "engine/ParameterIds.h"
#include "tests/state/StateHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/PreparedProcessor.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::realValue;

class ChangeTracking : public lumo::test::PreparedProcessor
{
protected:
    // Position of id in ParamIds::tracked, or -1 when it is not tracked.
    int trackedIndexOf (const char* id) const
    {
        for (int i = 0; i < numTrackedParams; ++i)
            if (juce::String (ParamIds::tracked[(size_t) i]) == id)
                return i;
        return -1;
    }

    // Returns a parameter to its default between cases, so each case starts from the defaults.
    void setToDefault (const char* id)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }
};

TEST_F (ChangeTracking, MarksTheLiveSlotOnlyWhenTheControlWouldShowADifference)
{
    struct DirtyCase
    {
        const char* id;
        float base;
        float current;
        bool dirty;
    };
    // A slot is dirty only when the base and the current value display differently, after each
    // control's own rounding and Off handling.
    const DirtyCase cases[] = {
        { ParamIds::threshold, -18.0f, -18.04f, false },                                        // both show -18.0
        { ParamIds::threshold, -18.0f, -18.06f, true },                                         // -18.1
        { ParamIds::threshold, -18.0f, -25.0f, true },   { ParamIds::mix, 1.0f, 0.994f, true }, // 99 against 100
        { ParamIds::mix, 1.0f, 0.996f, false },                                                 // 100
        { ParamIds::releaseMs, 100.0f, 100.4f, false },  { ParamIds::releaseMs, 100.0f, 100.6f, true }, // 101
        { ParamIds::inputGain, 0.0f, -0.04f, false }, // "0.0", not "-0.0"
        { ParamIds::outputHpf, 0.0f, 5.0f, false },   // both off
        { ParamIds::scHpf, 1.0f, 0.0f, true },        // "Off" against 10 Hz
        { ParamIds::detail, 5.0f, 5.01f, true },      // shown as 3.00 against 3.01
        { ParamIds::tilt, 0.0f, 0.01f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " base " << c.base << ", now " << c.current);
        set (c.id, c.base);
        processor.captureSlotBase (0);
        ASSERT_FALSE (processor.isSlotDirty (0));

        set (c.id, c.current);
        EXPECT_EQ (processor.isSlotDirty (0), c.dirty);
        EXPECT_FALSE (processor.isSlotDirty (1)); // only the live slot is judged

        set (c.id, c.base); // moving back makes the slot clean again
        EXPECT_FALSE (processor.isSlotDirty (0));
        setToDefault (c.id);
    }
}

TEST_F (ChangeTracking, TheBypassNeverChangesAFlag)
{
    processor.captureSlotBase (0);
    for (const auto flag : { false, true })
    {
        // The flag is set by hand, so moving the bypass must leave it as it was, whether true or
        // false.
        processor.setSlotDirty (0, flag);
        set (ParamIds::bypassOn, 1.0f);
        EXPECT_EQ (processor.isSlotDirty (0), flag);
        set (ParamIds::bypassOn, 0.0f);
        EXPECT_EQ (processor.isSlotDirty (0), flag);
    }
}

TEST_F (ChangeTracking, ChangesInsideTheSuppressionWindowAreIgnored)
{
    processor.captureSlotBase (0);
    processor.suppressDirtyChecks();
    EXPECT_TRUE (processor.isDirtySuppressed());
    set (ParamIds::threshold, -30.0f);
    // The move inside the window is not judged; after clearing, the next move is compared with the
    // base and marks the slot dirty.
    EXPECT_FALSE (processor.isSlotDirty (0));

    processor.clearDirtySuppression();
    EXPECT_FALSE (processor.isDirtySuppressed());
    set (ParamIds::threshold, -31.0f);
    EXPECT_TRUE (processor.isSlotDirty (0));
}

TEST_F (ChangeTracking, ParsesBaseTextsForgivingly)
{
    struct ParseCase
    {
        const char* text;
        std::vector<std::pair<const char*, float>> values; // every other position reads 0
        bool hasBase;
    };
    // inputGain=2 clamps to 1, while unlisted ids, an empty id and a key with no value are
    // skipped. Non-finite or overflowing numbers read 0 yet still count as a base, as does mix=-3
    // clamped to 0; text naming no tracked id leaves no base.
    const ParseCase cases[] = {
        { "inputGain=2;unlisted=0.5;=0.3;threshold", { { ParamIds::inputGain, 1.0f } }, true },
        { " threshold = 0.25 ;threshold=0.75;", { { ParamIds::threshold, 0.75f } }, true }, // trimmed, last wins
        { "inputGain=nan;outputGain=inf;threshold=-inf;mix=1e999", {}, true },              // never a NaN base
        { "mix=-3", {}, true },
        { "unlisted=0.5;", {}, false },
        { "   ", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        processor.captureSlotBase (1); // something to overwrite
        // Parsing replaces the whole captured base, since positions not named in the text read 0.
        processor.parseBaseString (1, c.text);
        EXPECT_EQ (processor.hasSlotBase (1), c.hasBase);
        for (int i = 0; i < numTrackedParams; ++i)
        {
            auto expected = 0.0f;
            for (const auto& [id, value] : c.values)
                if (trackedIndexOf (id) == i)
                    expected = value;
            EXPECT_EQ (processor.getSlotBaseValue (1, i), expected) << ParamIds::tracked[(size_t) i];
        }
    }
}

TEST_F (ChangeTracking, BaseTextListsEveryTrackedParameterWithNineDecimals)
{
    std::array<juce::String, numTrackedParams> ids;
    juce::String expected;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        ids[i] = ParamIds::tracked[i];
        expected << ids[i] << "=0.000000000;";
    }
    // With no values, every tracked id prints as 0 with nine decimals, each followed by a
    // semicolon.
    EXPECT_EQ (makeBaseString ({}, ids), expected);

    std::array<float, numTrackedParams> values {};
    values[2] = 0.5f;
    // Position 2 is the threshold, printed between its neighbours' separators.
    EXPECT_TRUE (makeBaseString (values, ids).contains (";threshold=0.500000000;"));
}

TEST_F (ChangeTracking, ComparisonTextsFollowEachControlsDisplay)
{
    struct TextCase
    {
        const char* id;
        double value;
        const char* text;
    };
    // Each text is what the control would display: threshold and gains to one decimal, release and
    // mix in whole units, detail on its shown 0..6 scale, filters at their limits as OFF or Off,
    // and tilt and clarity to two decimals.
    const TextCase cases[] = {
        { ParamIds::threshold, -0.04, "0.0" },
        { ParamIds::threshold, -18.06, "-18.1" },
        { ParamIds::inputGain, 12.34, "12.3" },
        { ParamIds::releaseMs, 100.4, "100" },
        { ParamIds::mode, 2.0, "2" },
        { ParamIds::detail, 5.0, "3.00" }, // shown as 0..6
        { ParamIds::mix, 0.5, "50" },
        { ParamIds::drive, 0.996, "100" },
        { ParamIds::outputHpf, 5.0, "OFF" },
        { ParamIds::outputHpf, 120.0, "120" },
        { ParamIds::outputLpf, 20001.0, "OFF" },
        { ParamIds::outputLpf, 8000.0, "8000" },
        { ParamIds::scHpf, 0.0, "Off" },
        { ParamIds::scHpf, 1.0, "10" },
        { ParamIds::scHpf, 241.0, "250" },
        { ParamIds::tilt, -0.001, "0.00" },
        { ParamIds::clarity, 3.456, "3.46" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textForCompare (processor.apvts, c.id, c.value), juce::String (c.text)) << c.id << " " << c.value;
}

TEST_F (ChangeTracking, RoundsToStepsWithHalvesAwayFromZero)
{
    // 2.5 gives 3 and -2.5 gives -3: halves go away from zero on both sides.
    EXPECT_DOUBLE_EQ (roundToStep (2.5, 1.0), 3.0);
    EXPECT_DOUBLE_EQ (roundToStep (-2.5, 1.0), -3.0);
    EXPECT_NEAR (roundToStep (-18.06, 0.1), -18.1, 1.0e-12);
    EXPECT_DOUBLE_EQ (roundToStep (7.3, 0.0), 7.3); // unusable steps leave the value alone
    EXPECT_DOUBLE_EQ (roundToStep (7.3, -1.0), 7.3);
    EXPECT_TRUE (std::isnan (roundToStep (std::nan (""), 1.0)));
}

TEST_F (ChangeTracking, AnUnusableBaseTextGivesWayToAFreshCapture)
{
    set (ParamIds::threshold, -22.0f);
    // Text that names no tracked id leaves the slot without a base.
    processor.setSlotBaseString (1, "unlisted=0.5;");
    EXPECT_FALSE (processor.hasSlotBase (1));

    // With no base present, ensureSlotBase captures the current normalised values, so the
    // threshold position holds the normalised -22.
    processor.ensureSlotBase (1);
    EXPECT_TRUE (processor.hasSlotBase (1));
    const auto thresholdIndex = trackedIndexOf (ParamIds::threshold);
    EXPECT_FLOAT_EQ (processor.getSlotBaseValue (1, thresholdIndex),
                     processor.apvts.getParameter (ParamIds::threshold)->getValue());
}

// host automation reaches parameterChanged on the audio thread
TEST_F (ChangeTracking, TheChangeCheckNeverAllocates)
{
    processor.captureSlotBase (0);
    set (ParamIds::mode, 3.0f); // dirty at the last tracked position: every text is compared
    set (ParamIds::threshold, -18.0f);
    // The id list is built before counting starts, since building it allocates.
    const juce::StringArray ids (ParamIds::tracked.data(), (int) ParamIds::tracked.size());
    {
        lumo::test::AllocationCounter allocations;
        for (const auto& id : ids)
            processor.parameterChanged (id, 0.0f);
        processor.updateSlotDirty (1);
        EXPECT_EQ (allocations.count(), 0);
    }
    // The check still found slot 0 dirty from the mode change.
    EXPECT_TRUE (processor.isSlotDirty (0));
}
} // namespace
