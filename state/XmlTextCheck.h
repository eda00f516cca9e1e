#pragma once

#include <cstddef>
#include <cstdint>

/** Checks on XML text from outside (a host's saved state, the slot blobs inside it) before JUCE's parser or
    juce::String sees it. JUCE steps over the end of a malformed UTF-8 sequence, recurses once per nesting level,
    and reads an attribute in time that grows with its length times its character references, so only text within
    the bounds of what we write ourselves is parsed. Pure functions, any thread. */
namespace XmlTextCheck
{
/** No state we write comes near: a typical one is 3.5 kB, and four preset references as long as a file system
    allows, every character escaped, still fit. */
inline constexpr size_t maxTextBytes = 1024 * 1024;

/** Our deepest text nests two levels, our largest holds a few dozen elements and attributes. */
inline constexpr int maxDepth = 16;
inline constexpr int maxElements = 1024;
inline constexpr int maxAttributes = 1024;

/** Our longest attribute is a preset reference, a path within the preset folder: no longer than a path can be.
    Counted as the bytes the value stands for, after its character references. */
inline constexpr size_t maxValueBytes = 4096;

/** Reading one attribute value costs JUCE about (2 x references + 1) x its length in bytes; this bounds the sum
    over the text to a few milliseconds, and holds the six longest values we write at their longest. */
inline constexpr std::uint64_t maxReferenceWork = std::uint64_t (1) << 28;

/** Strict UTF-8 over exactly numBytes bytes: no overlong forms, no surrogates, nothing above U+10FFFF, no
    sequence cut short. */
[[nodiscard]] bool isValidUtf8 (const char* text, size_t numBytes) noexcept;

/** True when the text, read up to its first zero byte as JUCE reads it, is at most maxTextBytes of valid UTF-8
    that stays within the plain XML we write and within the bounds above. */
[[nodiscard]] bool isReadable (const char* text, size_t numBytes) noexcept;
} // namespace XmlTextCheck
