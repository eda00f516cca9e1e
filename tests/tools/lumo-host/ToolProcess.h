#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <sys/types.h>

namespace lumo::test
{

/** How one run of the built lumo-host ended. */
struct ToolResult
{
    int exitCode = -1;     // -1 when it did not exit normally
    int signalNumber = 0;  // the signal that ended it, if one did
    juce::String out, err; // everything it wrote to standard output and standard error
    long peakMemoryKb = 0; // its peak resident set size
};

struct ToolRunSettings
{
    juce::File workingDirectory;
    juce::File home;                               // the plug-in's preset folders go under it
    bool stderrOnTerminal = false;                 // standard error on a pseudo-terminal instead of a pipe
    std::function<void (pid_t)> whileRunning = {}; // runs on another thread while the tool runs
    bool asUnprivilegedUser = false;               // as "nobody" when we are root, for whom chmod means nothing
};

/** Runs the built lumo-host with the arguments and waits for it, its input from /dev/null. */
ToolResult runLumoHost (const juce::StringArray& args, const ToolRunSettings& settings);

} // namespace lumo::test
