#pragma once

#include "ui/Palette.h"

/** The artwork's own shades, and the window palette's accents it picks up. Constant; any thread. */
namespace lumo::artwork::colours
{
// The window palette's colours, so the pictures and the controls drawn over them agree.
using namespace Palette;

// The room the controls stand in: a dark faceplate under a darker top bar.
inline const juce::Colour plateTop { 0xff24272b };
inline const juce::Colour plateBottom { 0xff1a1c1f };
inline const juce::Colour topBarTop { 0xff141517 };
inline const juce::Colour topBarBottom { 0xff101113 };
inline const juce::Colour recess { 0xff0d0e10 };
inline const juce::Colour scaleMark { 0xff7c848c };
inline const juce::Colour scaleMarkStrong { 0xffc3c9ce };
inline const juce::Colour caption { 0xffffffff };
inline const juce::Colour switchCaption { 0xffdde1e4 };
inline const juce::Colour scaleText { 0xffb4bac0 }; // 6.9:1 on the panels
inline const juce::Colour quietText { 0xff8b939a };

/** The four compressor types' tints: the plain background carries the product's teal, the others wash it in their
    own colour. */
inline const juce::Colour tintPlain = accentTeal;
inline const juce::Colour tintSkyBlue = accentBlue;
inline const juce::Colour tintBlue { 0xff4a78e0 };
inline const juce::Colour tintPurple { 0xff9a6ad8 };
} // namespace lumo::artwork::colours
