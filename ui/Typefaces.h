#pragma once

#include <juce_graphics/juce_graphics.h>

/** The four typefaces embedded in the plug-in and the fonts built on them. Each typeface is made once, on first
    use, and kept for the life of the process; any thread may ask for one (text layout may happen off the message
    thread). A typeface whose data is missing or unreadable is null, and the process remembers that one failed. */

juce::Typeface::Ptr getMontserratMediumTypeface();
juce::Typeface::Ptr getMontserratLightTypeface();
juce::Typeface::Ptr getMontserratBoldTypeface();
juce::Typeface::Ptr getJostBlackTypeface();

/** "Montserrat" and "Jost": the family names the fonts carry when their typeface could not be made. */
const juce::String& montserratFamilyName();
const juce::String& jostFamilyName();

/** The default font of every control of ours. */
juce::Font getMontserratMediumFont (float height);

/** Bold text comes from the embedded Bold face, never from a synthesised style: a style change would drop the
    embedded typeface. */
juce::Font getMontserratBoldFont (float height);

/** The value font of the big blue knobs. */
juce::Font getJostFont (float height);

/** Makes all four typefaces now, so the first paint does not pay for it. */
void preloadEmbeddedFonts();

/** True when any of the four typefaces could not be made. */
bool anyEmbeddedFontFailed();

/** The embedded typeface a font asks for by its family name (letter case ignored): Montserrat Light for a name with
    "light", Montserrat Bold for a bold font, else Montserrat Medium; Jost Black for "jost"; null for anything else.
    "montserrat" is looked for first. */
juce::Typeface::Ptr embeddedTypefaceForFont (const juce::Font& font);
