/*
 * Draws a single progress line on standard error that overwrites itself, clears it again, and
 * formats durations for that line and for render summaries. update throttles itself on the elapsed
 * time the caller passes, so it can be called after every chunk. finish erases the line and resets
 * hasDrawn, so the next update draws at once.
 */
#include "tools/lumo-host/ProgressLine.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace lumo::host
{
namespace
{
constexpr double redrawIntervalSeconds = 0.2;
}

// Decided once: when standard error is not a terminal, every update and finish does nothing.
ProgressLine::ProgressLine() : isShown (::isatty (STDERR_FILENO) != 0) {}

void ProgressLine::update (juce::int64 framesDone, juce::int64 totalFrames, double sampleRate, double elapsedSeconds)
{
    const auto isLast = framesDone >= totalFrames;

    // The first draw and the last always pass; between them there is at most one draw every 0.2 s
    // of elapsed time.
    if (! isShown || (hasDrawn && ! isLast && elapsedSeconds - lastDrawnSeconds < redrawIntervalSeconds))
        return;

    const auto percent = totalFrames > 0 ? (int) (100 * framesDone / totalFrames) : 100;
    const auto audioSeconds = (double) framesDone / sampleRate;
    auto line = "rendering " + juce::String (percent).paddedLeft (' ', 3) + "%  " + formatDuration (elapsedSeconds);

    if (framesDone > 0 && elapsedSeconds > 0.0)
        line << "  " << juce::String (audioSeconds / elapsedSeconds, 1) << "x real time";

    // "\r" returns to the line's start, and ESC [K clears whatever a longer earlier line left on
    // its right.
    std::fprintf (stderr, "\r%s\033[K", line.toRawUTF8());
    std::fflush (stderr);
    lastDrawnSeconds = elapsedSeconds;
    hasDrawn = true;
}

void ProgressLine::finish()
{
    if (isShown && hasDrawn)
    {
        std::fputs ("\r\033[K", stderr);
        std::fflush (stderr);
    }

    hasDrawn = false;
}

juce::String formatDuration (double seconds)
{
    const auto milliseconds = (juce::int64) std::llround (seconds * 1000.0); // rounded once, so 59.9996 is 1:00.000

    if (milliseconds < 60000)
        return juce::String ((double) milliseconds / 1000.0, 3) + " s";

    // From one minute up: 65.25 s is 65250 ms, which gives "1:" then "5.250" padded to "05.250".
    return juce::String (milliseconds / 60000) + ":"
           + juce::String ((double) (milliseconds % 60000) / 1000.0, 3).paddedLeft ('0', 6);
}

} // namespace lumo::host
