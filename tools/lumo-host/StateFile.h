#pragma once

#include "tools/lumo-host/NativePath.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lumo::host
{

/** Restores a state saved with --save-state (what a VST3 host keeps of the plug-in with a project) and checks that
    the plug-in took it back: false with the reason when the file is not such a state, or when the plug-in, asked
    to save again, keeps other settings than the file carries (a damaged slot, a value it does not take). Message
    thread. */
[[nodiscard]] bool restoreCheckedState (juce::AudioPluginInstance& plugin, const NativePath& path, juce::String& error);

} // namespace lumo::host
