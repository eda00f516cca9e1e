// How long the window takes to list the presets: the scan of the preset folders when they nest deep, and when a link
// among them leads out into a large part of the file system.
#include "editor/PresetListing.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace
{
/** A preset root in a temporary folder, removed again. */
struct ScratchRoot
{
    juce::File root = juce::File::createTempFile ("lumo-scan-bench");
    ScratchRoot() { (void) root.getChildFile ("User").createDirectory(); }
    ~ScratchRoot() { (void) root.deleteRecursively(); }
};

void listOnce (benchmark::State& state, const juce::File& root)
{
    size_t listed = 0;
    for (auto _ : state)
    {
        const auto list = PresetListing::listPresets (root);
        listed = list.size();
        benchmark::DoNotOptimize (list.data());
    }
    state.counters["presets"] = (double) listed;
}

/** Folders one inside the other below User/, as many as the argument, a preset in each. */
void presetScanNest (benchmark::State& state)
{
    ScratchRoot scratch;
    auto folder = scratch.root.getChildFile ("User");
    for (int level = 0; level < (int) state.range (0); ++level, folder = folder.getChildFile ("d"))
    {
        (void) folder.createDirectory();
        (void) folder.getChildFile ("P.zol").replaceWithText ("<PARAMETERS_LUMO/>");
    }
    listOnce (state, scratch.root);
}
BENCHMARK (presetScanNest)->Arg (250)->Arg (500)->Arg (1000)->Arg (1500)->Unit (benchmark::kMillisecond);

/** User/Linked leading to a folder of the system, beside a few presets of the user's. */
void presetScanLink (benchmark::State& state, const char* target)
{
    ScratchRoot scratch;
    for (const auto* name : { "User/Kick.zol", "User/Vox.zol", "Factory/Default.zol" })
    {
        (void) scratch.root.getChildFile (name).getParentDirectory().createDirectory();
        (void) scratch.root.getChildFile (name).replaceWithText ("<PARAMETERS_LUMO/>");
    }
    if (symlink (target, scratch.root.getChildFile ("User/Linked").getFullPathName().toRawUTF8()) != 0)
    {
        state.SkipWithError ("no link");
        return;
    }
    listOnce (state, scratch.root);
}
BENCHMARK_CAPTURE (presetScanLink, procSelf, "/proc/self")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (presetScanLink, usrShare, "/usr/share")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (presetScanLink, fileSystemRoot, "/")->Unit (benchmark::kMillisecond);
} // namespace
