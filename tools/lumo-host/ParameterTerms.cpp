/*
 * Learns a hosted parameter's terms by sampling its own getText at chosen normalised values, then
 * checks typed values against those terms and applies them. The constructor picks a kind: a
 * two-step off/on toggle, a discrete choice of up to maxChoices steps, or else a number whose end
 * texts, off word and unit readNumberTerms fills in. set checks the text against that kind and
 * hands the plug-in's own spelling to getValueForText inside a change gesture. It then reads the
 * shown text back through shows, to tell a value taken apart from one the parser read as something
 * else.
 */
#include "tools/lumo-host/ParameterTerms.h"

#include "engine/ParameterTable.h"
#include "tools/lumo-host/DecimalText.h"

#include <cmath>

namespace lumo::host
{
namespace
{
constexpr int maxChoices = 32;      // a discrete parameter with more steps than this is a number with a resolution
constexpr int edgeSearchSteps = 32; // halvings of the travel to find where an off position ends

/** The plug-in's own texts show some values without a unit; they are in the table's units all the same. */
juce::String unitFor (const juce::String& id)
{
    // Falls back to the parameter table; an id that is not in it gets no unit.
    const auto* row = findParameter (id.toRawUTF8());
    return row != nullptr ? juce::String (row->unit) : juce::String();
}

bool isNumberText (const juce::String& text)
{
    double ignored = 0.0;
    // Only the number part is parsed, so "-18.00 dB" counts as a number and "OFF" does not.
    return parseDecimalNumber (splitNumberAndUnit (text).number, ignored);
}

double numberIn (const juce::String& text)
{
    double value = 0.0;
    // Text whose number part does not parse yields 0.0.
    return parseDecimalNumber (splitNumberAndUnit (text).number, value) ? value : 0.0;
}

juce::String listOfChoices (const juce::StringArray& names)
{
    // With zero or one name there is nothing to join with "or"; an empty list gives an empty
    // string.
    if (names.size() < 2)
        return names.joinIntoString ({});

    juce::StringArray allButLast (names);
    allButLast.removeRange (names.size() - 1, 1);
    // {"3A", "2A", "0C"} gives "3A, 2A or 0C".
    return allButLast.joinIntoString (", ") + " or " + names[names.size() - 1];
}
} // namespace

ParameterTerms::ParameterTerms (juce::AudioProcessorParameter& p, const juce::String& ourId) : parameter (p), id (ourId)
{
    const auto steps = parameter.getNumSteps();

    // Both end texts must read off and on, in any case; a two-step parameter with other words
    // becomes a choice.
    if (parameter.isDiscrete() && steps == 2 && textAt (0.0f).equalsIgnoreCase ("off")
        && textAt (1.0f).equalsIgnoreCase ("on"))
    {
        kind = Kind::toggle;
        choices.add (textAt (0.0f));
        choices.add (textAt (1.0f));
    }
    else if (parameter.isDiscrete() && steps >= 2 && steps <= maxChoices)
    {
        kind = Kind::choice;

        for (int i = 0; i < steps; ++i)
            choices.add (textAt ((float) i / (float) (steps - 1)));
    }
    else
    {
        // Continuous parameters, and discrete ones with more than maxChoices steps, are treated as
        // numbers.
        readNumberTerms();
    }
}

void ParameterTerms::readNumberTerms()
{
    lowText = textAt (0.0f);
    highText = textAt (1.0f);

    // A range may start or end in an off position, which shows as a word ("OFF") instead of a number.
    if (! isNumberText (lowText))
    {
        // Only one end is taken as an off word: when the low end is one, the high end is not
        // checked.
        offText = lowText;
        lowText = textAt (onEdge (true));
    }
    else if (! isNumberText (highText))
    {
        offText = highText;
        highText = textAt (onEdge (false));
    }

    // The range is kept in the plug-in's displayed units, not in normalised values.
    low = numberIn (lowText);
    high = numberIn (highText);
    unit = splitNumberAndUnit (highText).unit;

    if (unit.isEmpty())
        unit = unitFor (id);
}

float ParameterTerms::onEdge (bool offAtStart) const
{
    if (parameter.isDiscrete() && parameter.getNumSteps() > 1)
    {
        // For a discrete parameter, the first position that is on is one step in from the off end:
        // with 11 steps that is 0.1 or 0.9.
        const auto step = 1.0f / (float) (parameter.getNumSteps() - 1);
        return offAtStart ? step : 1.0f - step;
    }

    // A continuous travel: halve the span between the off end and the other end until the edge is found.
    auto off = offAtStart ? 0.0f : 1.0f;
    auto on = offAtStart ? 1.0f : 0.0f;

    // Each halving keeps off on an off text and moves on closer to it. 32 halvings narrow the span
    // to 2^-32 of the travel, finer than a float can tell apart near 1.
    for (int i = 0; i < edgeSearchSteps; ++i)
    {
        const auto middle = 0.5f * (off + on);

        if (isOffText (textAt (middle)))
            off = middle;
        else
            on = middle;
    }

    // on starts at the far end and only ever moves to a position whose text was not the off word.
    return on;
}

// 1024 is the most characters asked of getText.
juce::String ParameterTerms::textAt (float normalised) const { return parameter.getText (normalised, 1024); }

bool ParameterTerms::isOffText (const juce::String& text) const
{
    // An empty offText means the range has no off position, so nothing matches.
    return offText.isNotEmpty() && text.trim().equalsIgnoreCase (offText);
}

juce::String ParameterTerms::textWithUnit (float normalised) const
{
    const auto text = textAt (normalised);

    // A unit is added only to a number text that shows none; choices, toggles, the off word and
    // texts that carry their own unit pass through unchanged.
    if (kind != Kind::number || unit.isEmpty() || isOffText (text) || splitNumberAndUnit (text).unit.isNotEmpty())
        return text;

    return text + " " + unit;
}

juce::String ParameterTerms::describeAccepted() const
{
    switch (kind)
    {
        case Kind::toggle:
            return "on or off";
        case Kind::choice:
            return listOfChoices (choices);
        case Kind::number:
            break;
    }

    // Only the number parts of the end texts are shown, then our unit once: "a number from -40.00
    // to 0.00 dB".
    const auto range = "a number from " + splitNumberAndUnit (lowText).number + " to "
                       + splitNumberAndUnit (highText).number + (unit.isNotEmpty() ? " " + unit : juce::String());
    return offText.isNotEmpty() ? offText + ", or " + range : range;
}

ParameterTerms::Outcome ParameterTerms::set (const juce::String& typed, juce::String& error)
{
    const auto text = typed.trim();
    const auto takes = id + " takes " + describeAccepted();
    juce::String pluginText; // the plug-in's own spelling of the value, for its own parser
    auto expectedNumber = 0.0;

    if (text.isEmpty())
    {
        error = "no value given: " + takes;
        return Outcome::refused;
    }

    if (kind == Kind::toggle)
    {
        // Matched in any case, but the plug-in's own on or off text is what reaches its parser, so
        // "TRUE" becomes choices[1].
        for (const auto* on : { "on", "true", "1" })
            if (text.equalsIgnoreCase (on))
                pluginText = choices[1];

        for (const auto* off : { "off", "false", "0" })
            if (text.equalsIgnoreCase (off))
                pluginText = choices[0];

        if (pluginText.isEmpty())
        {
            error = takes + " (also true or false, 1 or 0), not '" + text + "'";
            return Outcome::refused;
        }
    }
    else if (kind == Kind::choice)
    {
        for (const auto& name : choices)
            if (text.equalsIgnoreCase (name))
                pluginText = name;

        if (pluginText.isEmpty())
        {
            error = takes + ", not '" + text + "'";
            return Outcome::refused;
        }
    }
    else if (isOffText (text) || (offText.isNotEmpty() && text.equalsIgnoreCase ("off")))
    {
        // An off position may be typed as the plug-in's own word or simply as "off", in any case.
        pluginText = offText;
    }
    else
    {
        const auto [number, typedUnit] = splitNumberAndUnit (text);

        // Refused when the number does not parse, or when a unit is typed that differs from ours:
        // "3 kHz" against Hz is refused, not scaled.
        if (! parseDecimalNumber (number, expectedNumber) || (typedUnit.isNotEmpty() && ! typedUnit.equalsIgnoreCase (unit)))
        {
            error = takes + ", not '" + text + "'";

            // A hint for a 0 to 1 range given as a percentage: "50%" gets "give 0.5".
            if (typedUnit == "%" && unit.isEmpty() && low == 0.0 && high == 1.0
                && parseDecimalNumber (number, expectedNumber))
                error << " (for " << text << " give " << juce::String (expectedNumber / 100.0) << ")";

            return Outcome::refused;
        }

        // The tolerance is 1e-9 of the largest magnitude, and at least 1e-9. It lets an end value
        // through that differs only by rounding: with high at 20000 the slack is 2e-5.
        const auto slack = 1.0e-9 * juce::jmax (1.0, std::abs (low), std::abs (high));

        if (expectedNumber < low - slack || expectedNumber > high + slack)
        {
            error = text + " is out of range: " + takes;
            return Outcome::refused;
        }

        // The parser gets the bare number, with no leading '+' and no unit.
        pluginText = number.trimCharactersAtStart ("+");
    }

    const auto normalised = parameter.getValueForText (pluginText);
    // The gesture brackets the change as a host's text field would.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();

    // The value is read back after setting, because the parser may map text it does not know to
    // some other value instead of failing.
    if (! shows (pluginText, expectedNumber))
    {
        error = "the plug-in read " + id + "=" + text + " as " + currentTextWithUnit();
        return Outcome::notTaken;
    }

    return Outcome::set;
}

bool ParameterTerms::shows (const juce::String& expectedText, double expectedNumber) const
{
    const auto shown = textAt (parameter.getValue());

    // Choices, toggles and the off word must come back spelled exactly as they were sent.
    if (kind != Kind::number || isOffText (expectedText))
        return shown == expectedText;

    // The plug-in snaps a number to its resolution, which its text shows: one step of that is no change of meaning.
    const auto [number, shownUnit] = splitNumberAndUnit (shown);
    double shownNumber = 0.0;
    // The allowed difference is one unit in the last decimal place shown, taken from the shown
    // number's decimal places; the factor 1.0001 absorbs floating-point error at exactly one step.
    const auto resolution = std::pow (10.0, -decimalPlacesOf (number));
    return parseDecimalNumber (number, shownNumber) && std::abs (shownNumber - expectedNumber) <= resolution * 1.0001;
}

} // namespace lumo::host
