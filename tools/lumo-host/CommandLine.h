#pragma once

#include "tools/lumo-host/NativePath.h"

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

namespace lumo::host
{

/** What lumo-host was asked to do. */
struct Options
{
    juce::File bundle;
    bool help = false, version = false, info = false;
    NativePath in, out, loadState, saveState; // as typed: a name need not be UTF-8
    double rate = 48000.0;
    double seconds = 2.0;
    int channels = 2;
    int block = 512;
    std::vector<std::pair<juce::String, juce::String>> settings; // id and text, applied in the order given
};

/** The help text, with the exit codes. */
extern const char* const usageText;

/** Reads and checks the arguments (not the program name), as the bytes the shell passed, on top of the defaults in
    options: false with the reason when they do not make a command that can run: an unknown option, a value that is
    not a number or out of range, an option that would be ignored, an output that is not a .wav file or that names
    one of the inputs. */
[[nodiscard]] bool parseCommandLine (const std::vector<std::string>& args, Options& options, juce::String& error);

} // namespace lumo::host
