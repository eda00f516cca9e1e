// How long the window takes to list the presets: the scan of the preset folders when they nest deep, when a link
// among them leads out into a large part of the file system, and when many links lead to folders far down a nest.
#include "editor/PresetListing.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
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

/** The folder at the bottom of levels folders "d" nested in folder, as its path; empty when it could not be made. */
juce::String nestFolders (const juce::File& folder, int levels)
{
    auto current = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels && current >= 0; ++level)
    {
        const auto made = ::mkdirat (current, "d", 0755) == 0;
        const auto next = made ? ::openat (current, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close (current);
        current = next;
    }
    if (current < 0)
        return {};
    ::close (current);
    return folder.getFullPathName() + juce::String::repeatedString ("/d", levels);
}

/** Links in User/ to folders outside the root as deep as the second argument: each to a folder of its own with a
    preset in it, side by side at the bottom of one nest (third argument 0), or all to the one folder there (1). */
void presetScanDeepLinks (benchmark::State& state)
{
    ScratchRoot scratch;
    const auto links = (int) state.range (0);
    const auto depth = (int) state.range (1);
    const auto toOneFolder = state.range (2) != 0;
    const auto outside = scratch.root.getChildFile ("Outside");
    (void) outside.createDirectory();
    const auto bottom = nestFolders (outside, depth - 1);
    if (bottom.isEmpty())
    {
        state.SkipWithError ("no nest");
        return;
    }

    for (int i = 0; i < links; ++i)
    {
        const auto target = juce::File (bottom).getChildFile (toOneFolder ? "s" : "s" + juce::String (i));
        (void) target.createDirectory();
        (void) target.getChildFile ("P.zol").replaceWithText ("<PARAMETERS_LUMO/>");
        const auto link = scratch.root.getChildFile ("User/L" + juce::String (i));
        if (symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) != 0)
        {
            state.SkipWithError ("no link");
            return;
        }
    }
    listOnce (state, scratch.root);
}
BENCHMARK (presetScanDeepLinks)
    ->ArgNames ({ "links", "depth", "toOneFolder" })
    ->Args ({ 500, 1000, 0 })
    ->Args ({ 1997, 1900, 0 })
    ->Args ({ 1000, 1900, 1 })
    ->Unit (benchmark::kMillisecond);
} // namespace
