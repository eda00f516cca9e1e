#pragma once

#include "tests/support/Damage.h"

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

    explicit StateMutator (juce::int64 seed) : damage (seed) {}

    /** The state damaged at the layer: one to a few edits there, everything else as it was. */
    juce::MemoryBlock mutate (const juce::MemoryBlock& hostState, Layer layer);

    //==============================================================================
    // The preset folder: the installer's manifest and the preset files, which anyone may change.

    /** One to four byte-level edits of a file's bytes. */
    std::string damageFileBytes (std::string bytes);

    /** One to four edits of the manifest's lines: paths that must never be deleted (the user's presets, paths that
        leave the folder, links, a FIFO, a device), lines of slashes and lines longer than a path, lines removed or
        repeated, any line ends. */
    std::string damageManifestLines (const std::string& manifest);

    /** One to three edits of the parameter tree a preset file holds, written back as a save writes it. */
    std::string damagePresetTree (const std::string& preset);

private:
    juce::MemoryBlock damageHostBlock (const juce::MemoryBlock& hostState);
    juce::MemoryBlock damageTrailer (const juce::MemoryBlock& hostState);
    juce::MemoryBlock damageAttributes (const juce::MemoryBlock& hostState);
    juce::MemoryBlock damageSlotTree (const juce::MemoryBlock& hostState);

    int below (int limit) { return damage.below (limit); }
    template <typename T, size_t n> const T& oneOf (const T (&items)[n]) { return damage.oneOf (items); }

    lumo::test::Damage damage;
};

} // namespace lumo::host
