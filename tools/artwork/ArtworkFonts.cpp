/*
 * Builds each of the three embedded typefaces from named resource data on first use and keeps it
 * in a function-local static, then hands out fonts of any requested height from it.
 * artworkFontsAvailable reports whether all three could be built.
 */
#include "tools/artwork/ArtworkFonts.h"

#include "state/FactoryPresets.h"

namespace lumo::artwork
{
namespace
{
juce::Typeface::Ptr makeTypeface (const char* resourceIdentifier)
{
    int size = 0;
    const auto* data = FactoryPresets::getNamedResource (resourceIdentifier, size);
    // Missing or empty data yields a null typeface, not a system font.
    return data != nullptr && size > 0 ? juce::Typeface::createSystemTypefaceFor (data, (size_t) size) : nullptr;
}

juce::Typeface::Ptr medium()
{
    // A null result is cached as well, so a failed load is never retried.
    static const auto typeface = makeTypeface ("MontserratMedium_ttf");
    return typeface;
}

juce::Typeface::Ptr bold()
{
    static const auto typeface = makeTypeface ("MontserratBold_ttf");
    return typeface;
}

juce::Typeface::Ptr jost()
{
    static const auto typeface = makeTypeface ("JostBlack_ttf");
    return typeface;
}

juce::Font fontFor (const juce::Typeface::Ptr& typeface, float height)
{
    jassert (typeface != nullptr);
    return juce::Font (typeface).withHeight (height);
}
} // namespace

juce::Font montserratMedium (float height) { return fontFor (medium(), height); }
juce::Font montserratBold (float height) { return fontFor (bold(), height); }
juce::Font jostBlack (float height) { return fontFor (jost(), height); }

bool artworkFontsAvailable() { return medium() != nullptr && bold() != nullptr && jost() != nullptr; }
} // namespace lumo::artwork
