/*
 * Takes apart a host's saved state of LUMO layer by layer and rebuilds it. The layers are the
 * host's binary XML, the base64 component bytes under its "IComponent" child, our XML block with
 * JUCE's private-data trailer after it, and the slot children holding further blocks. The readers
 * work inward through componentOf, splitComponent and xmlBlockText, and each writer rebuilds the
 * outer layers around one changed inner layer. Most readers return empty or nullptr on bytes they
 * cannot read, so damaged layers can be fed through them, while withComponent expects a host block
 * that parses.
 */
#include "HostStateLayers.h"

#include <cstring>

namespace lumo::host
{
namespace
{
constexpr juce::uint32 blockMagic = 0x21324356; // "VC2!"
constexpr const char* componentTag = "IComponent";
constexpr const char* trailerMarker = "JUCEPrivateData";
// Kept as a count because the marker is appended and compared without its terminating zero; the
// static_assert keeps the count and the string in step.
constexpr size_t markerSize = 15;
static_assert (markerSize == std::char_traits<char>::length (trailerMarker));

juce::MemoryBlock fromBase64 (const juce::String& text)
{
    juce::MemoryBlock bytes;
    // The reset makes a failed decode come back empty instead of with whatever bytes the block
    // held.
    if (! bytes.fromBase64Encoding (text))
        bytes.reset();
    return bytes;
}

/** Offset of the trailer's size word, or -1 when the component does not end in the marker. */
juce::int64 sizeWordOffset (const juce::MemoryBlock& component)
{
    const auto size = component.getSize();
    // A trailer is at least the marker plus the zero word and the size word, 15 + 16 = 31 bytes,
    // so anything shorter cannot carry one.
    if (size < markerSize + 2 * sizeof (std::uint64_t))
        return -1;
    const auto* bytes = static_cast<const char*> (component.getData());
    if (std::memcmp (bytes + size - markerSize, trailerMarker, markerSize) != 0)
        return -1;
    // The size word sits directly before the marker: for a 40-byte component it starts at 40 − 15
    // − 8 = 17.
    return (juce::int64) (size - markerSize - sizeof (std::uint64_t));
}
} // namespace

//==============================================================================
std::string xmlBlockText (const juce::MemoryBlock& block)
{
    // A block needs more than its 8-byte header of magic and length before it can hold any text.
    if (block.getSize() <= 8)
        return {};
    const auto* bytes = static_cast<const char*> (block.getData());
    if (juce::ByteOrder::littleEndianInt (bytes) != blockMagic)
        return {};
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    // The stored length is clamped to the bytes actually present, so a damaged length word never
    // reads past the block; the trailing zero byte is left out of the returned text.
    return std::string (bytes + 8, std::min (length, block.getSize() - 8));
}

juce::MemoryBlock xmlBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    // writeInt writes little-endian, which matches the littleEndianInt reads in xmlBlockText.
    out.writeInt ((int) blockMagic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> hostBlockOf (const juce::MemoryBlock& hostState)
{
    return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
}

juce::MemoryBlock componentOf (const juce::MemoryBlock& hostState)
{
    const auto head = hostBlockOf (hostState);
    const auto* component = head != nullptr ? head->getChildByName (componentTag) : nullptr;
    // A missing "IComponent" child and base64 that does not decode both give an empty block.
    return component != nullptr ? fromBase64 (component->getAllSubText()) : juce::MemoryBlock();
}

juce::MemoryBlock withComponent (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto head = hostBlockOf (hostState);
    jassert (head != nullptr);
    auto* child = head->getChildByName (componentTag);
    // The old base64 text is removed first so the child holds only the new component.
    child->deleteAllTextElements();
    child->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*head, result);
    return result;
}

//==============================================================================
ComponentParts splitComponent (const juce::MemoryBlock& component)
{
    const auto offset = sizeWordOffset (component);
    if (offset < 0)
        return { component, {} };

    std::uint64_t privateSize = 0;
    // The size word is read in host byte order, the same way withPrivateData appends it.
    component.copyTo (&privateSize, (int) offset, sizeof (privateSize));
    // With 10 bytes of private data the trailer is 15 + 16 + 10 = 41 bytes cut from the end;
    // everything before it is our block.
    const auto trailerSize = markerSize + 2 * sizeof (std::uint64_t) + (size_t) privateSize;
    jassert (trailerSize <= component.getSize()); // only for states the plug-in wrote itself
    const auto oursSize = component.getSize() - trailerSize;
    return { juce::MemoryBlock (component.getData(), oursSize),
             juce::MemoryBlock (static_cast<const char*> (component.getData()) + oursSize, trailerSize) };
}

juce::MemoryBlock privateDataOf (const juce::MemoryBlock& component)
{
    const auto trailer = splitComponent (component).trailer;
    const auto frameSize = 2 * sizeof (std::uint64_t) + markerSize;
    if (trailer.getSize() <= frameSize)
        return {};
    // The data starts after the leading zero word and spans the trailer minus its 31-byte frame; a
    // bare 31-byte frame gives empty.
    return { static_cast<const char*> (trailer.getData()) + sizeof (std::uint64_t), trailer.getSize() - frameSize };
}

juce::MemoryBlock withPrivateData (const juce::MemoryBlock& ours, const juce::MemoryBlock& privateData)
{
    // Appended in the order splitComponent reads back: zero word, data, size word, then marker.
    const std::uint64_t zero = 0, size = privateData.getSize();
    auto component = ours;
    component.append (&zero, sizeof (zero));
    component.append (privateData.getData(), privateData.getSize());
    component.append (&size, sizeof (size));
    component.append (trailerMarker, markerSize);
    return component;
}

juce::MemoryBlock withTrailerSizeWord (const juce::MemoryBlock& component, std::uint64_t sizeWord)
{
    auto result = component;
    if (const auto offset = sizeWordOffset (component); offset >= 0)
        result.copyFrom (&sizeWord, (int) offset, sizeof (sizeWord));
    return result;
}

//==============================================================================
std::string lumoStateTextOf (const juce::MemoryBlock& hostState)
{
    return xmlBlockText (splitComponent (componentOf (hostState)).ours);
}

juce::MemoryBlock withLumoStateText (const juce::MemoryBlock& hostState, const std::string& text)
{
    // The old trailer is appended after the new block, so only our text changes.
    const auto trailer = splitComponent (componentOf (hostState)).trailer;
    auto component = xmlBlock (text);
    component.append (trailer.getData(), trailer.getSize());
    return withComponent (hostState, component);
}

std::unique_ptr<juce::XmlElement> lumoStateOf (const juce::MemoryBlock& hostState)
{
    const auto ours = splitComponent (componentOf (hostState)).ours;
    return juce::AudioProcessor::getXmlFromBinary (ours.getData(), (int) ours.getSize());
}

juce::MemoryBlock withLumoState (const juce::MemoryBlock& hostState, const juce::XmlElement& lumoState)
{
    juce::MemoryBlock ours;
    juce::AudioProcessor::copyXmlToBinary (lumoState, ours);
    // copyXmlToBinary writes the element as the plug-in would; only its text is kept so
    // withLumoStateText can rebuild the block and keep the trailer.
    return withLumoStateText (hostState, xmlBlockText (ours));
}

//==============================================================================
std::string slotTextOf (const juce::XmlElement& lumoState, const char* slotTag)
{
    const auto* slot = lumoState.getChildByName (slotTag);
    return slot != nullptr ? xmlBlockText (fromBase64 (slot->getAllSubText())) : std::string();
}

void setSlotText (juce::XmlElement& lumoState, const char* slotTag, const std::string& text)
{
    setSlotChildText (lumoState, slotTag, xmlBlock (text).toBase64Encoding());
}

juce::ValueTree slotTreeOf (const juce::XmlElement& lumoState, const char* slotTag)
{
    // fromUTF8 on c_str stops at the first zero byte inside the text.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (slotTextOf (lumoState, slotTag).c_str()));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

void setSlotTree (juce::XmlElement& lumoState, const char* slotTag, const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), blob);
    // Stripped back to text after copyXmlToBinary so setSlotText rebuilds the same block the
    // plug-in would write.
    setSlotText (lumoState, slotTag, xmlBlockText (blob));
}

void setSlotChildText (juce::XmlElement& lumoState, const char* slotTag, const juce::String& text)
{
    auto* slot = lumoState.getChildByName (slotTag);
    // A missing slot child is created, so a slot the state did not carry can be added.
    if (slot == nullptr)
        slot = lumoState.createNewChildElement (slotTag);
    slot->deleteAllTextElements();
    slot->addTextElement (text);
}

} // namespace lumo::host
