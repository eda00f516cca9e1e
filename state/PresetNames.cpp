#include "state/PresetNames.h"

#include "state/AtomicFileWrite.h"
#include "state/Utf8Bytes.h"

#include <cstring>
#include <string_view>

namespace PresetNames
{
namespace
{
constexpr int maxNameLength = 64; // code points; leaves room for folders and the extension within path limits

// The file name and its temporary's, extension and suffix included, must fit a file system's name limit in bytes:
// 64 code points of four bytes each would not.
constexpr int maxNameBytes = maxFileNameBytes - temporaryNameOverheadBytes - 4; // 4 = ".zol"

// Compared as whole code points: a test against narrow text (CharPointer_ASCII::indexOf) compares only the low
// byte, and so takes Cyrillic, Devanagari or CJK letters for a ':' or a '?'.
constexpr std::u32string_view reservedCharacters = U"\"*/:<>?\\|";

bool isReservedCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || reservedCharacters.find ((char32_t) c) != std::u32string_view::npos;
}

bool isReservedDeviceName (const juce::String& name)
{
    const auto base = name.toUpperCase().upToFirstOccurrenceOf (".", false, false);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;

    return base.length() == 4 && (base.startsWith ("COM") || base.startsWith ("LPT")) && base[3] >= '1'
           && base[3] <= '9';
}

juce::String dropLastCharacter (const juce::String& s) { return trimmedEnd (s.dropLastCharacters (1)); }

constexpr const char* presetExtension = ".zol";

// No path the file system takes is longer; a longer reference names nothing, and is not worth reading.
constexpr size_t maxReferenceBytes = 4096;

bool hasParentFolderStep (const juce::String& path)
{
    return juce::StringArray::fromTokens (path, "/", {}).contains ("..");
}
} // namespace

bool isEndSpace (juce::juce_wchar c) noexcept
{
    return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x1680 || (c >= 0x2000 && c <= 0x200a && c != 0x2007)
           || c == 0x2028 || c == 0x2029 || c == 0x205f || c == 0x3000;
}

juce::String trimmedEnd (const juce::String& text)
{
    auto end = text.getCharPointer().findTerminatingNull();
    const auto start = text.getCharPointer();

    while (end != start && isEndSpace (*(end - 1)))
        --end;

    return juce::String (start, end);
}

juce::String trimmed (const juce::String& text)
{
    auto start = text.getCharPointer();

    while (! start.isEmpty() && isEndSpace (*start))
        ++start;

    return trimmedEnd (juce::String (start));
}

juce::String withoutPresetExtension (const juce::String& text)
{
    auto s = trimmed (text);
    if (s.endsWithIgnoreCase (".zol"))
        s = trimmed (s.substring (0, s.lastIndexOfIgnoreCase (".zol")));
    return s;
}

bool sanitisePresetName (const juce::String& name, juce::String& cleanName, juce::String& errorText)
{
    auto s = withoutPresetExtension (name);

    juce::String replaced;
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        replaced += isReservedCharacter (c) ? juce::juce_wchar (' ') : c;
    }
    s = replaced;

    while (s.contains ("  "))
        s = s.replace ("  ", " ");

    // Trimmed at both ends, so that a name starting with a reserved character is saved and shown the same way.
    s = trimmed (s);

    while (s.endsWithChar ('.'))
        s = dropLastCharacter (s);

    if (s == "." || s == "..")
        s = {};

    if (s.length() > maxNameLength)
        s = trimmedEnd (s.substring (0, maxNameLength));

    // Cut between characters, as above: a code point is never split.
    while ((int) s.getNumBytesAsUTF8() > maxNameBytes)
        s = trimmedEnd (s.dropLastCharacters (1));

    while (s.isNotEmpty() && (s.endsWithChar ('.') || s.endsWithChar (' ')))
        s = dropLastCharacter (s);

    // ".." inside a name would read as a parent folder in a path, so such a name is refused here rather than
    // failing later as a folder error.
    const auto isValid = s.isNotEmpty() && ! isReservedDeviceName (s) && ! s.contains ("..");

    cleanName = isValid ? s : juce::String();
    errorText = isValid ? juce::String() : juce::String (invalidNameText);
    return isValid;
}

juce::File childFileWithin (const juce::File& folder, const juce::String& relativePath)
{
    if (folder.getFullPathName().isEmpty())
        return {};
    if (relativePath.startsWithChar ('~') || relativePath.startsWithChar ('/'))
        return folder.getChildFile ("./" + relativePath);
    return folder.getChildFile (relativePath);
}

juce::String referencePath (const juce::String& reference)
{
    // Checked before anything else reads it: a String made of bytes that are not UTF-8 misleads every later step.
    const auto numBytes = reference.getNumBytesAsUTF8();
    if (numBytes == 0 || numBytes > maxReferenceBytes
        || ! Utf8Bytes::isWellFormed ({ reference.toRawUTF8(), numBytes }))
        return {};

    const auto r = trimmed (reference).replaceCharacter ('\\', '/');
    if (r.isEmpty() || r.startsWithChar ('/') || r.containsChar (':') || hasParentFolderStep (r))
        return {};
    return r;
}

juce::String referenceNameOf (const juce::String& fileName)
{
    return fileName.endsWith (presetExtension) ? fileName.dropLastCharacters ((int) std::strlen (presetExtension))
                                               : fileName;
}

bool isListableName (const char* bytes)
{
    if (bytes == nullptr || ! Utf8Bytes::isWellFormed (bytes))
        return false;

    // The resolver's own reading decides: a name it would change or refuse cannot lead back to its file.
    const auto name = referenceNameOf (juce::String (juce::CharPointer_UTF8 (bytes)));
    return name.isNotEmpty() && referencePath (name) == name;
}
} // namespace PresetNames
