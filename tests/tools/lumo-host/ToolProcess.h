#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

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

/** The status our sanitized builds exit with once a sanitizer has reported (CMakePresets.json sets the same): none
    of our programs uses it, so a test that expects a failure's own status (1 or 2) fails on a report too. */
constexpr int sanitizerExitCode = 66;

/** Runs the program with the arguments and waits for it, its input from /dev/null. Its environment is ours, with
    HOME replaced and every sanitizer set to exit with sanitizerExitCode, however this test was started. */
ToolResult runTool (const juce::String& program, const juce::StringArray& args, const ToolRunSettings& settings);

/** The same with the arguments as bytes, which need not be UTF-8 (a file name from an older system). */
ToolResult runTool (const juce::String& program, const std::vector<std::string>& args, const ToolRunSettings& settings);

} // namespace lumo::test
