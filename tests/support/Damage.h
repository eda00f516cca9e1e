#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string>

namespace lumo::test
{
/** Damage as a broken disk, a buggy program or an attacker might do it to the texts we store (states, slot blobs,
    preset files): edits of raw bytes, of a parameter tree, and the texts and values to put in. Every choice comes
    from one seeded random source: the same seed gives the same damage. */
class Damage
{
public:
    static constexpr const char* base64Alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    explicit Damage (juce::int64 seed) : random (seed) {}

    /** One to four byte-level edits: bits, bytes, tokens of XML and UTF-8, ranges cut, repeated or cut off. */
    void damageBytes (std::string& bytes);

    /** One edit of a parameter tree: values, ids, PARAM nodes removed, repeated or nested, the type, properties. */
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
} // namespace lumo::test
