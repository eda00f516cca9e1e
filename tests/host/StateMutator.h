#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <string>

namespace lumo::host
{

/** Damages a real host state of LUMO at one of its layers, as a broken disk, a buggy host or an attacker might.
    Every choice comes from one seeded random source: the same seed gives the same states. */
class StateMutator
{
public:
    enum class Layer
    {
        hostBlock,           // the host's own block around the component's bytes
        component,           // the component's bytes: our block and JUCE's trailer together
        trailer,             // JUCE's private-data trailer: its size word, marker and data
        lumoStateText,       // the LumoState XML as bytes
        lumoStateAttributes, // the LumoState's attributes and slot children as XML
        slotText,            // a slot blob's XML as bytes
        slotTree             // a slot's parameter tree
    };
    static constexpr std::array<Layer, 7> allLayers { Layer::hostBlock,     Layer::component,           Layer::trailer,
                                                      Layer::lumoStateText, Layer::lumoStateAttributes, Layer::slotText,
                                                      Layer::slotTree };
    static const char* nameOf (Layer layer);

    explicit StateMutator (juce::int64 seed) : random (seed) {}

    /** The state damaged at the layer: one to a few edits there, everything else as it was. */
    juce::MemoryBlock mutate (const juce::MemoryBlock& hostState, Layer layer);

private:
    juce::MemoryBlock damageHostBlock (const juce::MemoryBlock& hostState);
    juce::MemoryBlock damageTrailer (const juce::MemoryBlock& hostState);
    juce::MemoryBlock damageAttributes (const juce::MemoryBlock& hostState);
    juce::MemoryBlock damageSlotTree (const juce::MemoryBlock& hostState);

    /** One to four byte-level edits: bits, bytes, tokens of XML and UTF-8, ranges cut, repeated or cut off. */
    void damageBytes (std::string& bytes);
    void damageTree (juce::ValueTree& tree);
    juce::String someText (bool mayBeLong = true);
    juce::var someValue();
    juce::String someBaseText();
    std::string someBase64Text (int maxLength);
    int below (int limit) { return limit > 0 ? random.nextInt (limit) : 0; }
    template <typename T, size_t n> const T& oneOf (const T (&items)[n])
    {
        return items[(size_t) random.nextInt ((int) n)];
    }

    juce::Random random;
};

} // namespace lumo::host
