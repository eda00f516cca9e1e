#pragma once

#include <juce_core/juce_core.h>

namespace lumo::host
{

/** One line on standard error, rewritten in place while a render runs: percent done, time so far and the
    real-time factor. Shown only when standard error is a terminal; a pipe or a log gets nothing from it. */
class ProgressLine
{
public:
    ProgressLine();

    /** Redraws the line at most a few times a second, and always at the start and at the end. */
    void update (juce::int64 framesDone, juce::int64 totalFrames, double sampleRate, double elapsedSeconds);

    /** Clears the line, so that whatever comes next starts on a clean line. */
    void finish();

private:
    bool isShown;
    double lastDrawnSeconds = -1.0;
    bool hasDrawn = false;
};

/** "1:05.250" or "2.500 s": a length of audio or time as a person reads it. */
juce::String formatDuration (double seconds);

} // namespace lumo::host
