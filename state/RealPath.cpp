/*
 * Resolves real paths with the C library's realpath and tests containment by comparing path text.
 * isInsideRealFolder resolves both sides through realPathOf first, so links and ".." are already
 * followed before liesInside compares the text.
 */
#include "state/RealPath.h"

#include "state/Utf8Bytes.h"

#include <cstdlib>

juce::File realPathOf (const juce::File& file)
{
    if (file == juce::File())
        return {};

    auto* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr);

    if (resolved == nullptr)
        return {};

    // A link may lead to a folder named in another encoding: such a path cannot be a juce::String.
    const auto real = Utf8Bytes::isWellFormed (resolved) ? juce::File (juce::String (juce::CharPointer_UTF8 (resolved)))
                                                         : juce::File();
    std::free (resolved);
    return real;
}

bool isInsideRealFolder (const juce::File& file, const juce::File& folder)
{
    const auto realFile = realPathOf (file);
    const auto realFolder = realPathOf (folder);
    return realFile != juce::File() && realFolder != juce::File() && liesInside (realFile, realFolder);
}

bool liesInside (const juce::File& file, const juce::File& folder)
{
    const auto& folderPath = folder.getFullPathName();
    if (folderPath.isEmpty())
        return false;

    // The added '/' keeps "/p/UserX/a" out of "/p/User". The length test refuses a path equal to
    // the folder itself.
    const auto prefix = folderPath.endsWithChar ('/') ? folderPath : folderPath + "/";
    const auto& path = file.getFullPathName();
    return path.length() > prefix.length() && path.startsWith (prefix);
}
