#pragma once

#include <juce_core/juce_core.h>

/** The file's real path, every symbolic link on the way resolved; an empty File when it cannot be resolved (it does
    not exist, a link on the way dangles or loops, or the real path is not UTF-8). Any thread but the audio thread. */
juce::File realPathOf (const juce::File& file);

/** True when file's real path lies strictly inside folder's real path: a link cannot lead out of the folder, and
    path text such as ".." cannot either. False when either cannot be resolved. */
bool isInsideRealFolder (const juce::File& file, const juce::File& folder);

/** True when file's path lies strictly below folder's, compared as text, in time bounded by the path's length.
    juce::File::isAChildOf walks up by parent folders and trusts every step to shorten the path: on a name that is
    not UTF-8 it never does. Both paths as juce::File keeps them, with no "." or ".." folders left. */
bool liesInside (const juce::File& file, const juce::File& folder);
