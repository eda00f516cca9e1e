#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZolDialog
{
/** An invisible button: nothing at rest, a dark rounded veil while hovered or pressed, never any text. Keeps JUCE's
    own typefaces. Message thread. */
class ZolvexHitboxLNF : public juce::LookAndFeel_V4
{
public:
    ZolvexHitboxLNF() = default;

    void drawButtonBackground (juce::Graphics& g,
                               juce::Button& button,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZolvexHitboxLNF)
};
} // namespace ZolDialog
