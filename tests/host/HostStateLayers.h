#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <string>

namespace lumo::host
{

/** A host's saved state of LUMO taken apart layer by layer, so a test can damage one layer and put it back:
    JUCE's VST3 host keeps an XML block whose "IComponent" child holds the component's bytes in base64; those are
    our XML block followed by JUCE's private-data trailer; our block holds the LumoState text, whose slot children
    hold further XML blocks in base64. Texts are raw bytes (std::string), so they may be made invalid on purpose. */

//==============================================================================
/** The text of an XML block (magic, length, text, zero byte); empty when the bytes are not one. */
std::string xmlBlockText (const juce::MemoryBlock& block);

/** An XML block around the text, laid out as JUCE lays it out. */
juce::MemoryBlock xmlBlock (const std::string& text);

//==============================================================================
/** The host's own block of a host state, parsed; nullptr when it does not parse. */
std::unique_ptr<juce::XmlElement> hostBlockOf (const juce::MemoryBlock& hostState);

/** The component's bytes inside a host state; empty when there are none. */
juce::MemoryBlock componentOf (const juce::MemoryBlock& hostState);

/** The host state with other component bytes. */
juce::MemoryBlock withComponent (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component);

//==============================================================================
/** JUCE's trailer after our block: a zero word, the wrapper's private data, the 64-bit size of that data, then the
    marker "JUCEPrivateData". */
struct ComponentParts
{
    juce::MemoryBlock ours;
    juce::MemoryBlock trailer; // empty when the component carries none
};

ComponentParts splitComponent (const juce::MemoryBlock& component);

/** The wrapper's private data inside a component's trailer; empty when it carries none. */
juce::MemoryBlock privateDataOf (const juce::MemoryBlock& component);

/** Our block followed by a trailer around the private data, laid out as the wrapper writes it. */
juce::MemoryBlock withPrivateData (const juce::MemoryBlock& ours, const juce::MemoryBlock& privateData);

/** The component with the trailer's size word replaced; unchanged when it carries no trailer. */
juce::MemoryBlock withTrailerSizeWord (const juce::MemoryBlock& component, std::uint64_t sizeWord);

//==============================================================================
/** The LumoState text inside a host state, as raw bytes. */
std::string lumoStateTextOf (const juce::MemoryBlock& hostState);

/** The host state with other LumoState text; the trailer stays as it was. */
juce::MemoryBlock withLumoStateText (const juce::MemoryBlock& hostState, const std::string& text);

/** The LumoState element of a host state; nullptr when it does not parse. */
std::unique_ptr<juce::XmlElement> lumoStateOf (const juce::MemoryBlock& hostState);

/** The host state with another LumoState element, written as the plug-in writes it. */
juce::MemoryBlock withLumoState (const juce::MemoryBlock& hostState, const juce::XmlElement& lumoState);

//==============================================================================
/** The XML text of a slot's blob ("STATE_A" or "STATE_B"), as raw bytes; empty when the slot has none. */
std::string slotTextOf (const juce::XmlElement& lumoState, const char* slotTag);

/** Replaces a slot's blob with an XML block around the text (raw bytes, which need not be valid). */
void setSlotText (juce::XmlElement& lumoState, const char* slotTag, const std::string& text);

/** The parameter tree a slot holds; invalid when it has none. */
juce::ValueTree slotTreeOf (const juce::XmlElement& lumoState, const char* slotTag);

/** Replaces a slot's blob with the tree, written as the plug-in writes it. */
void setSlotTree (juce::XmlElement& lumoState, const char* slotTag, const juce::ValueTree& tree);

/** Replaces a slot child's whole text, as a damaged project would carry it. */
void setSlotChildText (juce::XmlElement& lumoState, const char* slotTag, const juce::String& text);

} // namespace lumo::host
