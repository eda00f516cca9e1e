// The preset name in the top bar, with its change mark, and the flash that marks a load.
#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/PresetListing.h"

#include <algorithm>

namespace
{
constexpr const char* defaultPreset = "Factory/Default";
constexpr const char* changeMark = " *";
} // namespace

void LUMOAudioProcessorEditor::refreshPresetDisplay()
{
    const auto show = [this] (const juce::String& shown) {
        presetDisplay.getProperties().set ("presetName", shown);
        presetDisplay.setButtonText (" " + shown + " ");
        presetDisplay.repaint();
    };

    if (presetList.empty())
    {
        show ("Default");
        return;
    }

    const auto slot = (size_t) liveSlot();
    auto& name = slotNameCopy[slot];
    const auto isListed = [this] (const juce::String& reference) {
        return std::any_of (presetList.begin(), presetList.end(), [&reference] (const auto& item) {
            return item.reference == reference;
        });
    };

    // A name the list does not know shows as the default preset, or as the first listed one; only the window's copy
    // changes, the slot keeps its own.
    if (name.isEmpty() || ! isListed (name))
        name = isListed (defaultPreset) ? juce::String (defaultPreset) : presetList.front().reference;

    auto shown = PresetListing::displayNameOf (name);
    if (slotDirtyCopy[slot].load())
        shown += changeMark;

    show (shown);
}

void LUMOAudioProcessorEditor::flashPresetDisplay()
{
    presetFlashOverlay.setBounds (presetDisplay.getBounds());
    presetFlashOverlay.toFront (false);

    // Restarted from nothing, so a second load during a running flash flashes again.
    presetFlashOverlay.stopTimer();
    presetFlashOverlay.fadeMode = EphemeralOverlay::Mode::flash;
    presetFlashOverlay.fadeInMs = 50;
    presetFlashOverlay.fadeOutMs = 300;
    presetFlashOverlay.targetOpacity = 0.4f;
    presetFlashOverlay.repeatCount = 1;
    presetFlashOverlay.elapsedSeconds = 0.0f;
    presetFlashOverlay.fadingOut = false;
    presetFlashOverlay.startOpacity = 0.0f;
    presetFlashOverlay.setAlpha (0.0f);
    presetFlashOverlay.setVisible (true);
    presetFlashOverlay.toFront (false);
    presetFlashOverlay.startTimer (EphemeralOverlay::timerIntervalMs);
}
