/*
 * Shared test helpers. They read and set processor parameters in real units, find PARAM children
 * in slot trees and blobs, and move state between the processor, XmlElement and binary blocks. The
 * binary conversions use JUCE's copyXmlToBinary and getXmlFromBinary.
 */
#pragma once

#include "plugin/LUMOAudioProcessor.h"
#include "state/AbSlots.h"
#include "state/SlotBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

namespace lumo::test
{
/** The real value of a PARAM child of a tree, NaN when the tree has none. */
inline float paramInTree (const juce::ValueTree& tree, const juce::String& id)
{
    // Only direct children are searched and the first match wins. A missing parameter gives NaN,
    // which equals no value, so a comparison against it fails.
    for (const auto& child : tree)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            return (float) (double) child.getProperty ("value");
    return std::numeric_limits<float>::quiet_NaN();
}

inline bool hasParamNode (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            return true;
    return false;
}

inline float paramInBlob (const juce::MemoryBlock& blob, const juce::String& id)
{
    // An unreadable blob gives an invalid tree with no children, so the result is NaN.
    return paramInTree (readTreeFromBlock (blob), id);
}

inline float realValue (LUMOAudioProcessor& processor, const char* id)
{
    // The raw parameter value is in real units, not the normalised 0 to 1 range.
    return processor.apvts.getRawParameterValue (id)->load();
}

inline void setReal (LUMOAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    // convertTo0to1 maps the real value into the normalised range, and setValueNotifyingHost sets
    // it the way host automation would.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> savedXml (LUMOAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // Returns null when the saved state is not readable XML.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline void restoreXml (LUMOAudioProcessor& processor, const juce::XmlElement& xml)
{
    const auto block = blockOf (xml);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock slotBlob (LUMOAudioProcessor& processor, int slot)
{
    juce::MemoryBlock blob;
    processor.getSlotState (slot, blob);
    return blob;
}
} // namespace lumo::test
