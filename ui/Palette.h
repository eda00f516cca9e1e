#pragma once

#include <juce_graphics/juce_graphics.h>

/** The named colours of the window, one per role. Several share a value and still stay separate, so that a role can
    change without touching the others. Defined inline in this header, so every file that includes it sees them
    initialised before its own statics. Constant; any thread. */
namespace Palette
{
inline const juce::Colour toggleOffFill { 0xffe6e7e8 };    // styled toggle shown off
inline const juce::Colour darkSurface { 0xff1c1c1c };      // side-chain control at rest, disabled fills, list rows
inline const juce::Colour barButtonFill { 0xff383838 };    // dark-fill bar buttons, disabled state-menu rows
inline const juce::Colour barButtonOutline { 0xff1c1c1c }; // the bar button's 2 px outline
inline const juce::Colour accentTeal { 0xff4cb3ab };       // side-chain control on, styled toggle pressed
inline const juce::Colour vuPeakLed { 0xff1f4963 };        // top LED of the level meter
inline const juce::Colour warmWhite { 0xfff2f0e9 };        // level meter LEDs, light bar-button text
inline const juce::Colour controlOffFill { 0xff2d2d2d };   // every off fill, dialog text fields
inline const juce::Colour disabledText { 0xff8e8e8e };     // text of a disabled bar button
inline const juce::Colour smallKnobText { 0xff0e3a64 };    // value text and caret of the white small knobs
inline const juce::Colour listHoverFill { 0xff8e8e8e };    // hovered preset row (drawn at alpha 0xd9)
inline const juce::Colour deepTeal { 0xff193949 };         // styled toggle on, gain-reduction LEDs
inline const juce::Colour darkText { 0xff1c1c1c };         // dark bar-button text
inline const juce::Colour accentPink { 0xffd368ac };       // pink highlight of bar buttons
inline const juce::Colour midGrey { 0xff4c4c4c };          // default bar-button fill, dark-fill highlight
inline const juce::Colour accentBlue { 0xff3cb3e2 };       // styled toggle hovered, upper level meter LEDs
} // namespace Palette
