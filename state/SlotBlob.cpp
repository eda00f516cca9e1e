/*
 * Converts parameter trees to and from JUCE's binary XML blocks and repairs trees read from them.
 * readTreeFromBlock checks a block's header and text with XmlTextCheck before JUCE parses it, and
 * writeTreeToBlock leaves the destination empty on failure. normaliseStateTree strips the slot
 * flag and the bypass node. migrateFilterOffSentinels rewrites old filter off-values once per tree
 * and then marks the tree.
 */
#include "state/SlotBlob.h"

#include "engine/DecimalNumber.h"
#include "engine/ParameterIds.h"
#include "state/XmlTextCheck.h"

#include <cmath>

namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier isStateAProperty { "isStateA" };
const juce::Identifier sentinelsVersionProperty { "filterOffSentinelsVersion" };

constexpr juce::uint32 xmlBlockMagic = 0x21324356; // "VC2!", as JUCE writes it

constexpr float sentinelTolerance = 0.0001f;
constexpr float oldHpfOff = 10.0f, newHpfOff = 0.0f;
constexpr float oldLpfOff = 20000.0f, newLpfOff = 20001.0f;

void migrateTree (juce::ValueTree& node)
{
    migrateSentinelNode (node); // each node before its children, the children in order
    for (auto child : node)
        migrateTree (child);
}
} // namespace

bool readStoredNumber (const juce::var& stored, double& value)
{
    if (stored.isString())
        return parseStoredNumber (stored.toString().trim(), value);

    // Booleans read as 0 or 1. Other var kinds, such as objects or arrays, give false and leave
    // value untouched.
    if (! (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool()))
        return false;

    const auto number = (double) stored;
    if (! std::isfinite (number))
        return false;
    value = number;
    return true;
}

void normaliseStateTree (juce::ValueTree& tree)
{
    tree.removeProperty (isStateAProperty, nullptr);
    removeParamNodes (tree, ParamIds::bypassOn);
}

void removeParamNodes (juce::ValueTree& tree, const juce::String& paramId)
{
    // Counts down so that removing a child never shifts one not yet visited; only direct children
    // are looked at.
    for (auto i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasType (paramType) && child[idProperty].toString() == paramId)
            tree.removeChild (i, nullptr);
    }
}

void migrateSentinelNode (juce::ValueTree& node)
{
    if (! node.hasType (paramType))
        return;

    const auto id = node[idProperty].toString();
    auto stored = 0.0; // a missing or unreadable value reads 0
    (void) readStoredNumber (node[valueProperty], stored);
    // The clamp keeps the float cast finite: a stored 1e300 becomes 1e30 instead of infinity.
    const auto value = (float) juce::jlimit (-1.0e30, 1.0e30, stored); // within float, far from both off-values

    // With a tolerance of 0.0001, a stored 9.99995 becomes 0, while 10.001 stays as it is.
    if (id == ParamIds::outputHpf && std::abs (value - oldHpfOff) <= sentinelTolerance)
        node.setProperty (valueProperty, (double) newHpfOff, nullptr);
    else if (id == ParamIds::outputLpf && std::abs (value - oldLpfOff) <= sentinelTolerance)
        node.setProperty (valueProperty, (double) newLpfOff, nullptr);
}

void migrateFilterOffSentinels (juce::ValueTree& tree)
{
    // A tree already carrying the version property is left alone, so a filter later set to exactly
    // 10 or 20000 is not rewritten on the next read.
    if (! tree.isValid() || tree.hasProperty (sentinelsVersionProperty))
        return;

    migrateTree (tree);
    tree.setProperty (sentinelsVersionProperty, 1, nullptr);
}

void writeXmlBlock (const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary (xml, destination);
}

std::unique_ptr<juce::XmlElement> readXmlBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    // the same text JUCE will parse, checked before it does
    const auto* bytes = static_cast<const char*> (data);
    // The header is the magic followed by the text length, each four bytes little-endian. A length
    // above the int range turns negative and is refused.
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    // The check reads no further than both the data and the claimed length allow.
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlBlockMagic || textLength <= 0
        || ! XmlTextCheck::isReadable (bytes + 8, (size_t) std::min (sizeInBytes - 8, textLength)))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

bool writeTreeToBlock (const juce::ValueTree& tree, juce::MemoryBlock& destination)
{
    destination.reset();
    if (! tree.isValid())
        return false;

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return false;

    writeXmlBlock (*xml, destination);
    return destination.getSize() > 0;
}

juce::ValueTree readTreeFromBlock (const juce::MemoryBlock& block)
{
    if (block.isEmpty())
        return {};

    const auto xml = readXmlBlock (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return {};
    return juce::ValueTree::fromXml (*xml);
}
