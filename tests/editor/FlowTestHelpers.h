#pragma once

#include "editor/LUMOAudioProcessorEditor.h"
#include "tests/editor/EditorTestAccess.h"
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace lumo::test
{
/** A value in parameter units as one slot holds it, read from the slot's blob without making the slot live; NaN
    when the slot cannot be read. */
inline float slotValue (LUMOAudioProcessor& processor, int slot, const char* id)
{
    juce::MemoryBlock blob;

    if (! processor.getSlotState (slot, blob))
        return std::numeric_limits<float>::quiet_NaN();

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

    if (xml == nullptr)
        return std::numeric_limits<float>::quiet_NaN();

    return (float) juce::ValueTree::fromXml (*xml).getChildWithProperty ("id", id).getProperty ("value");
}

/** The live value in parameter units. */
inline float liveValue (LUMOAudioProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

/** A letter as the keyboard delivers it: its key code, Shift for a capital, and the character it types. */
inline juce::KeyPress letterKey (char typed)
{
    const auto character = (juce::juce_wchar) typed;
    const auto shifted = juce::CharacterFunctions::isUpperCase (character);
    return { (int) juce::CharacterFunctions::toUpperCase (character),
             shifted ? juce::ModifierKeys::shiftModifier : 0,
             character };
}
/** The host saves the project and opens it again in a fresh instance. */
inline std::unique_ptr<LUMOAudioProcessor> reopenedFrom (LUMOAudioProcessor& saved)
{
    juce::MemoryBlock state;
    saved.getStateInformation (state);
    auto restored = std::make_unique<LUMOAudioProcessor>();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    return restored;
}

/** The info panel shows exactly when the live state says it is open, and its button's toggle and caption say the
    same as the panel. */
inline ::testing::AssertionResult infoPanelFollowsTheState (LUMOAudioProcessorEditor& window,
                                                            LUMOAudioProcessor& processor)
{
    const auto stored = (bool) processor.apvts.state.getProperty ("uiInfoPanelVisible", false);
    const auto shown = EditorTestAccess::component (window, "infoPanel").isVisible();
    auto& button = EditorTestAccess::button (window, "infoButton");

    if (shown == stored && button.getToggleState() == shown && button.getButtonText() == (shown ? "-" : "+"))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "the state says the info panel is " << (stored ? "open" : "closed")
                                         << ", the window " << (shown ? "shows" : "hides") << " it, and its button is "
                                         << (button.getToggleState() ? "on" : "off") << " with \""
                                         << button.getButtonText() << "\"";
}

/** A window of its own for another processor, on screen as a host shows it, off to the lower right so that the
    top bars of two windows never overlap (a click goes to the window on top); nullptr when it does not show. */
inline std::unique_ptr<LUMOAudioProcessorEditor> openWindowOn (LUMOAudioProcessor& processor)
{
    std::unique_ptr<LUMOAudioProcessorEditor> window (
        dynamic_cast<LUMOAudioProcessorEditor*> (processor.createEditor()));

    if (window == nullptr)
        return nullptr;

    window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window->setTopLeftPosition (400, 320);
    window->setVisible (true);
    window->toFront (true);

    if (! pumpUntil ([&] { return window->isShowing(); }))
        return nullptr;

    pumpMessages (300);
    return window;
}
} // namespace lumo::test
