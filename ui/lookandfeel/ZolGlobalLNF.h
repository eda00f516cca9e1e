#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of our look-and-feels: every font is drawn in one of the embedded typefaces while all four loaded, and
    in JUCE's own choice when one is missing. Message thread. */
class ZolGlobalLNF : public juce::LookAndFeel_V4
{
public:
    ZolGlobalLNF() = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZolGlobalLNF)
};
