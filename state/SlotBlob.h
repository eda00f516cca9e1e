#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Helpers for the parameter tree as one slot keeps it: the normalised copy, the binary XML block that wraps it,
    and the one-off migration of the filter-off values older states used. Any thread; no shared state. */
/** Removes what belongs to neither slot: the "isStateA" root property and the top-level bypass parameter. */
void normaliseStateTree (juce::ValueTree& tree);

/** Removes every direct "PARAM" child whose "id" is exactly paramId, scanning from the last child to the first. */
void removeParamNodes (juce::ValueTree& tree, const juce::String& paramId);

/** The number a stored property holds: a number as it is, a text read whole by parseStoredNumber. False for
    anything else, a text JUCE would read only in part or whose exponent would overflow its reader included. */
[[nodiscard]] bool readStoredNumber (const juce::var& stored, double& value);

/** States saved before "filterOffSentinelsVersion" existed used 10 Hz and 20000 Hz for the output filters' off
    positions; this moves them to 0 and 20001 and marks the tree, so it runs at most once per tree. */
void migrateFilterOffSentinels (juce::ValueTree& tree);

/** One node of the migration: rewrites an old off-value of an output filter PARAM node, leaves anything else. */
void migrateSentinelNode (juce::ValueTree& node);

/** The block layout hosts and slots store: magic "VC2!", the text length, the XML on one line, a zero byte. */
void writeXmlBlock (const juce::XmlElement& xml, juce::MemoryBlock& destination);

/** Null unless the data is longer than 8 bytes, starts with the magic, has a length word above 0 and holds text
    that passes XmlTextCheck::isReadable. */
[[nodiscard]] std::unique_ptr<juce::XmlElement> readXmlBlock (const void* data, int sizeInBytes);

/** The XML block of a tree; an invalid tree, or one that yields no XML, clears the block and gives false. */
[[nodiscard]] bool writeTreeToBlock (const juce::ValueTree& tree, juce::MemoryBlock& destination);

/** The tree inside a block, or an invalid tree when the block is empty or holds no readable XML. */
[[nodiscard]] juce::ValueTree readTreeFromBlock (const juce::MemoryBlock& block);
