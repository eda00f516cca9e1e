/*
 * Thin wrappers over the LumoBinary tables, adding null and index checks, plus the rule that turns
 * a file name into a resource identifier.
 */
#include "resources/EmbeddedResources.h"

#include <BinaryData.h>

#include <cwctype>

namespace EmbeddedResources
{
const char* getNamedResource (const char* identifierUtf8, int& sizeInBytes)
{
    // The size is cleared first, so every early return leaves it at 0.
    sizeInBytes = 0;
    if (identifierUtf8 == nullptr || *identifierUtf8 == 0)
        return nullptr;
    return LumoBinary::getNamedResource (identifierUtf8, sizeInBytes);
}

int getNumNamedResources() { return LumoBinary::namedResourceListSize; }

const char* getNamedResourceIdentifier (int index)
{
    // Negative indices, or ones at or past the list size, give null.
    return juce::isPositiveAndBelow (index, LumoBinary::namedResourceListSize) ? LumoBinary::namedResourceList[index]
                                                                               : nullptr;
}

const char* getOriginalFilename (int index)
{
    return juce::isPositiveAndBelow (index, LumoBinary::namedResourceListSize) ? LumoBinary::originalFilenames[index]
                                                                               : nullptr;
}

juce::String resourceNameForFile (const juce::String& fileName)
{
    juce::String name;
    for (auto p = fileName.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Dots, spaces and any other character that std::iswalnum rejects become '_'.
        name += std::iswalnum ((wint_t) c) != 0 ? c : juce::juce_wchar ('_');
    }

    // An empty name stays empty. A leading digit gets '_' prepended, so "9x" becomes "_9x".
    if (name.isNotEmpty() && name[0] >= '0' && name[0] <= '9')
        name = "_" + name;
    return name;
}
} // namespace EmbeddedResources
