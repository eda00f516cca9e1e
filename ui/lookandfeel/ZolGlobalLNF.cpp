#include "ui/lookandfeel/ZolGlobalLNF.h"

#include "ui/Typefaces.h"

juce::Typeface::Ptr ZolGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    auto face = embeddedTypefaceForFont (font);

    // A font of any other family (JUCE's default sans-serif included) still reads as ours, unless a face is missing:
    // then the whole window stays with JUCE's choice rather than mixing families.
    if (face == nullptr && ! anyEmbeddedFontFailed())
        face = getMontserratMediumTypeface();

    if (face != nullptr)
        return face;

    return juce::LookAndFeel::getTypefaceForFont (font);
}
