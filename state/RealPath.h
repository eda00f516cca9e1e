#pragma once

#include <juce_core/juce_core.h>

/** The file's real path, every symbolic link on the way resolved; an empty File when it cannot be resolved (it does
    not exist, or a link on the way dangles or loops). Any thread but the audio thread. */
juce::File realPathOf (const juce::File& file);

/** True when file's real path lies strictly inside folder's real path: a link cannot lead out of the folder, and
    path text such as ".." cannot either. False when either cannot be resolved. */
bool isInsideRealFolder (const juce::File& file, const juce::File& folder);
