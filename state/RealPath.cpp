#include "state/RealPath.h"

#include <cstdlib>

juce::File realPathOf (const juce::File& file)
{
    if (file == juce::File())
        return {};

    auto* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr);

    if (resolved == nullptr)
        return {};

    const auto real = juce::File (juce::String (juce::CharPointer_UTF8 (resolved)));
    std::free (resolved);
    return real;
}

bool isInsideRealFolder (const juce::File& file, const juce::File& folder)
{
    const auto realFile = realPathOf (file);
    const auto realFolder = realPathOf (folder);
    return realFile != juce::File() && realFolder != juce::File() && realFile.isAChildOf (realFolder);
}
