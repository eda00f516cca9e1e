#include "ui/Typefaces.h"

#include "resources/EmbeddedResources.h"
#include "ui/EmbeddedTypeface.h"

#include <atomic>

namespace
{
std::atomic<bool> embeddedFontFailed { false };

// Called only inside the once-only initialisation of each getter's static, so the flag is never written twice
// for one typeface.
juce::Typeface::Ptr createEmbeddedTypeface (const char* identifier)
{
    int size = 0;
    const auto* data = EmbeddedResources::getNamedResource (identifier, size);
    juce::Typeface::Ptr face;

    // Not Typeface::createSystemTypefaceFor: on Linux that first scans every installed font, which the first
    // window of a process would wait for. Nor is it a fallback: JUCE reads the data through the same FreeType, and
    // with data FreeType cannot open it uses the face it never got. No typeface sets the flag instead, and the fonts
    // fall back to JUCE's choice.
    if (data != nullptr && size > 0)
        face = EmbeddedTypeface::create (data, (size_t) size);

    if (face == nullptr)
        embeddedFontFailed = true;

    return face;
}

juce::Font fontFromTypeface (const juce::Typeface::Ptr& face, const juce::String& family, int style, float height)
{
    if (face != nullptr)
        return juce::Font (face).withHeight (height);

    return juce::Font (family, height, style);
}
} // namespace

juce::Typeface::Ptr getMontserratMediumTypeface()
{
    static const auto face = createEmbeddedTypeface ("MontserratMedium_ttf");
    return face;
}

juce::Typeface::Ptr getMontserratLightTypeface()
{
    static const auto face = createEmbeddedTypeface ("MontserratLight_ttf");
    return face;
}

juce::Typeface::Ptr getMontserratBoldTypeface()
{
    static const auto face = createEmbeddedTypeface ("MontserratBold_ttf");
    return face;
}

juce::Typeface::Ptr getJostBlackTypeface()
{
    static const auto face = createEmbeddedTypeface ("JostBlack_ttf");
    return face;
}

const juce::String& montserratFamilyName()
{
    static const juce::String name ("Montserrat");
    return name;
}

const juce::String& jostFamilyName()
{
    static const juce::String name ("Jost");
    return name;
}

juce::Font getMontserratMediumFont (float height)
{
    return fontFromTypeface (getMontserratMediumTypeface(), montserratFamilyName(), juce::Font::plain, height);
}

juce::Font getMontserratBoldFont (float height)
{
    return fontFromTypeface (getMontserratBoldTypeface(), montserratFamilyName(), juce::Font::bold, height);
}

juce::Font getJostFont (float height)
{
    return fontFromTypeface (getJostBlackTypeface(), jostFamilyName(), juce::Font::plain, height);
}

void preloadEmbeddedFonts()
{
    getMontserratMediumTypeface();
    getMontserratLightTypeface();
    getMontserratBoldTypeface();
    getJostBlackTypeface();
}

bool anyEmbeddedFontFailed()
{
    if (embeddedFontFailed)
        return true;

    return getMontserratMediumTypeface() == nullptr || getMontserratLightTypeface() == nullptr
           || getMontserratBoldTypeface() == nullptr || getJostBlackTypeface() == nullptr;
}

juce::Typeface::Ptr embeddedTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName().toLowerCase();

    if (name.contains ("montserrat"))
    {
        if (name.contains ("light"))
            return getMontserratLightTypeface();

        return font.isBold() ? getMontserratBoldTypeface() : getMontserratMediumTypeface();
    }

    if (name.contains ("jost"))
        return getJostBlackTypeface();

    return nullptr;
}
