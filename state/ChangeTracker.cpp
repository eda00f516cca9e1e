/*
 * Judges whether an A/B slot's live values differ from that slot's stored base by comparing each
 * tracked parameter as the text its control would show, built in fixed buffers so that the check
 * never allocates and may run on the audio thread. Each slot's base lives twice: as atomic
 * normalised values read by the check, and as an "id=value;" text that a saved state keeps.
 * captureSlotBase writes the text and parses it back, so a captured base and a restored one
 * compare alike. While a base is being written, a suppression window keeps parameterChanged from
 * judging against it. bindTrackedParameters fills the ids, parameter pointers and rules that the
 * later calls read.
 */
#include "state/ChangeTracker.h"

#include "engine/DecimalNumber.h"
#include "engine/FilterValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
// Match tolerance, in normalised units, for an id with no parameter in the state.
constexpr float noRangeTolerance = 1.0e-6f;

using Range = juce::NormalisableRange<float>;
using CompareRule = ChangeTracker::CompareRule;

// Any slot at or below 0 gives 0, any other gives 1: -3 gives 0, 5 gives 1.
int clampSlot (int slot) noexcept { return slot <= 0 ? 0 : 1; }

// Only exactly 0 gives 0, so unlike clampSlot a negative slot gives 1 here.
int slotZeroOrOther (int slot) noexcept { return slot == 0 ? 0 : 1; }

// The slots' parameters compare as their controls show them; any other id by its value with two decimals.
CompareRule compareRuleFor (const juce::String& id) noexcept
{
    // An id outside ParamIds::tracked, or one findParameter does not know, gets the
    // default-constructed rule.
    const auto isTracked = std::any_of (
        ParamIds::tracked.begin(), ParamIds::tracked.end(), [&id] (const char* tracked) { return id == tracked; });
    if (const auto* row = findParameter (id.toRawUTF8()); row != nullptr && isTracked)
        return { row->text, row->compareStep };
    return {};
}

/** A comparison text in a fixed buffer: the dirty check may run on the audio thread, so it never allocates. */
struct CompareText
{
    std::array<char, 48> chars {};
    int length = 0;

    bool operator== (const CompareText& other) const noexcept
    {
        return length == other.length && std::memcmp (chars.data(), other.chars.data(), (size_t) length) == 0;
    }

    void append (const char* text) noexcept
    {
        // Text beyond the 48-byte buffer is cut off rather than written past its end.
        const auto n = std::min ((int) std::strlen (text), (int) chars.size() - length);
        std::memcpy (chars.data() + length, text, (size_t) n);
        length += n;
    }

    void appendInteger (int value) noexcept
    {
        const auto result = std::to_chars (chars.data() + length, chars.data() + chars.size(), value);
        length = (int) (result.ptr - chars.data());
    }

    // the same digits as juce::String (value, decimals): both round the exact binary value
    void appendFixed (double value, int decimals) noexcept
    {
        auto* begin = chars.data() + length;
        auto* end = chars.data() + chars.size();
        // Fixed notation with the rule's decimals: 1.25 with one decimal becomes the digits of the
        // exact binary value rounded.
        auto result = std::to_chars (begin, end, value, std::chars_format::fixed, decimals);
        if (result.ec != std::errc())
            result = std::to_chars (begin, end, value); // far outside any control's range; shortest form fits
        length = (int) (result.ptr - chars.data());
        dropSignOfZero();
    }

    // "-0.0" and "-0.00" show as the same zero as "0.0"
    void dropSignOfZero() noexcept
    {
        // "-0.00" (length 5) becomes "0.00", while "-0.01" keeps its sign because a digit other
        // than 0 is found.
        if (length < 2 || chars[0] != '-')
            return;
        for (int i = 1; i < length; ++i)
            if (chars[(size_t) i] != '0' && chars[(size_t) i] != '.')
                return;
        std::memmove (chars.data(), chars.data() + 1, (size_t) length - 1);
        --length;
    }

    juce::String toString() const { return juce::String::fromUTF8 (chars.data(), length); }
};

float normalisedOf (const Range& range, double value) noexcept
{
    // Clamped, so a value outside the range shows as the nearer end.
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 ((float) value));
}

CompareText makeCompareText (const CompareRule& rule, const Range& range, double value) noexcept
{
    CompareText text;
    switch (rule.text)
    {
        case TextRule::gainDb:
            // Any gain below 0.05 in size shows as 0.0, so -0.04 and 0.04 read alike.
            text.appendFixed (std::abs (value) < 0.05 ? 0.0 : value, 1);
            break;
        case TextRule::milliseconds:
        case TextRule::switchState:
            text.appendInteger (juce::roundToInt (value));
            break;
        case TextRule::detailSpan:
            // The normalised position spread over 0 to 6: normalised 0.5 gives "3.00".
            text.appendFixed ((double) normalisedOf (range, value) * 6.0, 2);
            break;
        case TextRule::percent:
            // Normalised 0.254 gives 25.4, rounded to 25.
            text.appendInteger (juce::roundToInt ((double) normalisedOf (range, value) * 100.0));
            break;
        case TextRule::outputHpf:
            // An inactive filter shows OFF whatever its value, so two inactive settings always
            // match.
            if (isHpfActive ((float) value))
                text.appendInteger (juce::roundToInt (value));
            else
                text.append ("OFF");
            break;
        case TextRule::outputLpf:
            if (isLpfActive ((float) value))
                text.appendInteger (juce::roundToInt (value));
            else
                text.append ("OFF");
            break;
        case TextRule::scHpfSteps:
        {
            // the side-chain control shows its index in hertz
            const auto index = juce::roundToInt (value);
            // An index of 0 or below shows "Off"; any other shows scHpfIndexToHz's value.
            if (index <= 0)
                text.append ("Off");
            else
                text.appendInteger ((int) scHpfIndexToHz (index));
            break;
        }
        case TextRule::twoDecimals:
            text.appendFixed (value, 2);
            break;
    }
    return text;
}

float quantise (const CompareRule& rule, const Range& range, float normalised) noexcept
{
    const auto a = juce::jlimit (0.0f, 1.0f, normalised);
    // With no step the value is only clamped; the text comparison still decides.
    if (rule.step <= 0.0)
        return a;

    const auto v = (double) range.convertFrom0to1 (a);
    // With step 0.1, a value of 2.34 snaps to 2.3.
    auto q = roundToStep (v, rule.step);
    if (rule.text == TextRule::gainDb && std::abs (q) < 0.05)
        q = 0.0;
    else if (rule.text == TextRule::outputHpf)
        q = sanitiseHpfValue ((float) q);
    else if (rule.text == TextRule::outputLpf)
        q = sanitiseLpfValue ((float) q);

    // The snapped value is held within the range's start and end before it is turned back into
    // 0..1.
    const auto clamped = q < (double) range.start ? range.start : (float) std::min (q, (double) range.end);
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (clamped));
}

bool sameOnScreen (const CompareRule& rule, const Range& range, float a, float b) noexcept
{
    // Both sides are snapped the same way first, so values that snap together always give equal
    // texts.
    const auto qa = quantise (rule, range, a);
    const auto qb = quantise (rule, range, b);
    return makeCompareText (rule, range, range.convertFrom0to1 (qa))
           == makeCompareText (rule, range, range.convertFrom0to1 (qb));
}
} // namespace

juce::String makeBaseString (const std::array<float, numTrackedParams>& values,
                             const std::array<juce::String, numTrackedParams>& ids)
{
    juce::String text;
    text.preallocateBytes (32 * numTrackedParams);
    for (size_t i = 0; i < (size_t) numTrackedParams; ++i)
        text << ids[i] << "=" << juce::String ((double) values[i], 9) << ";";
    return text;
}

double roundToStep (double value, double step) noexcept
{
    // A non-finite value or step, or a step of zero or less, returns the value unchanged.
    if (! std::isfinite (value) || ! std::isfinite (step) || step <= 0.0)
        return value;
    // Value 0.25 with step 0.5 gives 0.5, and -0.25 gives -0.5.
    return std::round (value / step) * step; // std::round takes halves away from zero
}

float quantiseForCompare (const juce::AudioProcessorValueTreeState& state, const juce::String& id, float normalised)
{
    if (auto* parameter = state.getParameter (id))
        return quantise (compareRuleFor (id), parameter->getNormalisableRange(), normalised);
    // An id with no parameter is only clamped.
    return juce::jlimit (0.0f, 1.0f, normalised);
}

juce::String textForCompare (const juce::AudioProcessorValueTreeState& state, const juce::String& id, double value)
{
    // The default 0..1 range stands for an id that has no parameter.
    static const Range identity;
    const auto* parameter = state.getParameter (id);
    return makeCompareText (
               compareRuleFor (id), parameter != nullptr ? parameter->getNormalisableRange() : identity, value)
        .toString();
}

bool valuesMatchForCompare (const juce::AudioProcessorValueTreeState& state, const juce::String& id, float a, float b)
{
    // Unlike sameOnScreen the values are not snapped to a step first; only their texts are
    // compared.
    if (auto* parameter = state.getParameter (id))
    {
        const auto& range = parameter->getNormalisableRange();
        const auto rule = compareRuleFor (id);
        return makeCompareText (rule, range, range.convertFrom0to1 (a))
               == makeCompareText (rule, range, range.convertFrom0to1 (b));
    }
    return std::abs (a - b) <= noRangeTolerance;
}

//==============================================================================
ChangeTracker::ChangeTracker (juce::AudioProcessorValueTreeState& stateToTrack) : state (stateToTrack)
{
    // At first neither slot has a base or is dirty.
    for (auto& slotValues : slotBaseValues)
        for (auto& value : slotValues)
            value.store (0.0f);
    for (int slot = 0; slot < 2; ++slot)
    {
        slotHasBase[(size_t) slot].store (false);
        slotDirty[(size_t) slot].store (false);
    }
}

void ChangeTracker::bindTrackedParameters()
{
    for (size_t i = 0; i < (size_t) numTrackedParams; ++i)
    {
        // Id, pointer and rule share index i, the same index as the base values.
        trackedParameterIds[i] = ParamIds::tracked[i];
        trackedParams[i] = state.getParameter (trackedParameterIds[i]);
        compareRules[i] = compareRuleFor (trackedParameterIds[i]);
    }
}

bool ChangeTracker::parameterChanged (const juce::String& parameterID, int liveSlot) noexcept
{
    const auto now = juce::Time::getMillisecondCounter();
    // Inside a suppression window no judgement is made and no change is reported.
    if (now < suppressDirtyUntilMs.load (std::memory_order_acquire))
        return false;

    const auto isTracked = std::any_of (trackedParameterIds.begin(),
                                        trackedParameterIds.end(),
                                        [&parameterID] (const juce::String& id) { return id == parameterID; });
    // True only when a tracked change flipped the live slot's dirty flag.
    return isTracked && updateSlotDirty (liveSlot);
}

bool ChangeTracker::updateSlotDirty (int slot) noexcept
{
    const auto s = (size_t) clampSlot (slot);
    // A slot without a base is never dirty; the exchange reports whether it was until now.
    if (! slotHasBase[s].load())
        return slotDirty[s].exchange (false);

    auto dirty = false;
    // Stops at the first tracked parameter whose text differs.
    for (size_t i = 0; i < (size_t) numTrackedParams && ! dirty; ++i)
    {
        if (const auto* parameter = trackedParams[i])
            dirty = ! sameOnScreen (compareRules[i],
                                    parameter->getNormalisableRange(),
                                    parameter->getValue(),
                                    slotBaseValues[s][i].load (std::memory_order_relaxed));
    }
    // exchanged, not stored: of two threads judging the slot at once, each knows whether its own store changed it
    return slotDirty[s].exchange (dirty) != dirty;
}

void ChangeTracker::ensureSlotBase (int slot)
{
    const auto s = clampSlot (slot);
    // A held base is kept, then a stored text is tried, and only a text that yields no base leads
    // to capturing the live values.
    if (hasSlotBase (s))
        return;

    const auto text = slotBaseString[(size_t) s].get();
    if (text.isNotEmpty())
    {
        parseBaseString (s, text);
        if (hasSlotBase (s))
            return;
    }
    captureSlotBase (s);
}

void ChangeTracker::captureSlotBase (int slot)
{
    const auto s = (size_t) clampSlot (slot);

    // keep parameterChanged from judging the slot against a half-written base
    suppressDirtyChecks();

    std::array<float, numTrackedParams> values {};
    for (size_t i = 0; i < (size_t) numTrackedParams; ++i)
        values[i] = trackedParams[i] != nullptr ? juce::jlimit (0.0f, 1.0f, trackedParams[i]->getValue()) : 0.0f;

    for (size_t i = 0; i < (size_t) numTrackedParams; ++i)
        slotBaseValues[s][i].store (values[i], std::memory_order_relaxed);
    slotHasBase[s].store (true);
    slotDirty[s].store (false);

    // keep exactly what the saved text will give back, so a restored base compares the same
    const auto text = makeBaseString (values, trackedParameterIds);
    slotBaseString[s].set (text);
    // Parsing back leaves the atomics with the text's nine-decimal values, the very numbers a
    // restore of that text reads.
    parseBaseString ((int) s, text);

    // Sets the window to 0, which also ends a window another caller opened.
    clearDirtySuppression();
}

void ChangeTracker::parseBaseString (int slot, const juce::String& text)
{
    const auto s = (size_t) clampSlot (slot);
    // Cleared first, so text that yields no tracked value leaves the slot without a base.
    slotHasBase[s].store (false);
    for (auto& value : slotBaseValues[s])
        value.store (0.0f, std::memory_order_relaxed);

    if (text.trim().isEmpty())
        return;

    juce::StringArray tokens;
    tokens.addTokens (text, ";", "");

    auto foundAny = false;
    for (const auto& token : tokens)
    {
        const auto equals = token.indexOfChar ('=');
        // A token with no '=' or with nothing before it is skipped.
        if (equals <= 0)
            continue;

        const auto id = token.substring (0, equals).trim();
        // a saved state is outside input: anything but a number read whole ("nan", "inf", an exponent beyond any
        // double) reads 0
        auto stored = 0.0;
        (void) parseStoredNumber (token.substring (equals + 1).trim(), stored);
        // A number read whole is clamped to -1..2 here and then to 0..1 when stored, so 1.7 is
        // stored as 1.
        const auto value = (float) juce::jlimit (-1.0, 2.0, stored); // clamped to 0..1 below

        const auto position = std::find (trackedParameterIds.begin(), trackedParameterIds.end(), id);
        // Ids that are not tracked are ignored; for a repeated id the last one read wins.
        if (position == trackedParameterIds.end())
            continue;

        slotBaseValues[s][(size_t) std::distance (trackedParameterIds.begin(), position)].store (
            juce::jlimit (0.0f, 1.0f, value), std::memory_order_relaxed);
        foundAny = true;
    }
    // A base exists only when at least one tracked id was read.
    slotHasBase[s].store (foundAny);
}

void ChangeTracker::setSlotBaseString (int slot, const juce::String& text)
{
    const auto s = slotZeroOrOther (slot);
    slotBaseString[(size_t) s].set (text);
    parseBaseString (s, text);
}

juce::String ChangeTracker::getSlotBaseString (int slot) const
{
    return slotBaseString[(size_t) slotZeroOrOther (slot)].get();
}

float ChangeTracker::getSlotBaseValue (int slot, int index) const noexcept
{
    // An index outside the tracked range is clamped to its first or last entry.
    const auto i = (size_t) juce::jlimit (0, numTrackedParams - 1, index);
    return slotBaseValues[(size_t) clampSlot (slot)][i].load (std::memory_order_relaxed);
}

void ChangeTracker::getSlotBaseValues (int slot, std::vector<float>& out) const
{
    out.resize ((size_t) numTrackedParams);
    for (int i = 0; i < numTrackedParams; ++i)
        out[(size_t) i] = getSlotBaseValue (slot, i);
}

bool ChangeTracker::hasSlotBase (int slot) const noexcept { return slotHasBase[(size_t) clampSlot (slot)].load(); }

bool ChangeTracker::isSlotDirty (int slot) const noexcept { return slotDirty[(size_t) slotZeroOrOther (slot)].load(); }

void ChangeTracker::setSlotDirty (int slot, bool dirty) noexcept
{
    slotDirty[(size_t) slotZeroOrOther (slot)].store (dirty);
}

void ChangeTracker::suppressDirtyChecks() noexcept
{
    // The window ends dirtySuppressionMs after now.
    const auto until = juce::Time::getMillisecondCounter() + dirtySuppressionMs;
    // The loop ends once the stored end is at least as late as this one; a failed exchange reloads
    // current.
    auto current = suppressDirtyUntilMs.load (std::memory_order_acquire);
    // a raise never lowers a window another caller opened further
    while (current < until && ! suppressDirtyUntilMs.compare_exchange_weak (current, until, std::memory_order_acq_rel))
    {
    }
}

bool ChangeTracker::isDirtySuppressed() const noexcept
{
    // True while the counter is before the stored end; after clearDirtySuppression it is always
    // false.
    return juce::Time::getMillisecondCounter() < suppressDirtyUntilMs.load (std::memory_order_acquire);
}

void ChangeTracker::clearDirtySuppression() noexcept { suppressDirtyUntilMs.store (0, std::memory_order_release); }
