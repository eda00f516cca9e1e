// lumo-host: runs the built LUMO.vst3 without a DAW, through the same VST3 hosting the host tests use.

#include "tools/hostkit/HostKit.h"
#include "tools/lumo-host/CommandLine.h"
#include "tools/lumo-host/InfoReport.h"
#include "tools/lumo-host/NameBytes.h"
#include "tools/lumo-host/ParameterTerms.h"
#include "tools/lumo-host/Render.h"
#include "tools/lumo-host/SafeOutputFile.h"
#include "tools/lumo-host/StateFile.h"
#include "tools/lumo-host/ToneBursts.h"
#include "tools/lumo-host/WavInput.h"

#include <iostream>
#include <string>
#include <vector>

namespace
{
using namespace lumo::host;

// These match the exit statuses usageText documents: 1 when a file or the plug-in fails, 2 when
// the command line is wrong.
constexpr int failed = 1, wrongCommand = 2;

// Returns the status it is given, so callers can write "return fail (...)".
int fail (int status, const juce::String& message)
{
    // Names in it are shown by readableText already; the plug-in's path from the hosting kit is not.
    std::cerr << "lumo-host: " << readableText (message.toRawUTF8()) << std::endl;
    return status;
}

/** Every --set, in the order given, each through the parameter's own terms. */
int applySettings (juce::AudioPluginInstance& plugin, const Options& options)
{
    // Stops at the first failing setting; the settings before it are already applied and printed.
    for (const auto& [id, text] : options.settings)
    {
        auto* parameter = findParameter (plugin, id);

        if (parameter == nullptr)
            return fail (wrongCommand,
                         "--set " + id + "=" + text + ": no parameter has the id '" + id
                             + "' (lumo-host --info lists them)");

        ParameterTerms terms (*parameter, id);
        juce::String error;
        const auto outcome = terms.set (text, error);

        // A value the parameter does not take ends with status 2; any other failure to set ends
        // with 1.
        if (outcome != ParameterTerms::Outcome::set)
            return fail (outcome == ParameterTerms::Outcome::refused ? wrongCommand : failed,
                         "--set " + id + "=" + text + ": " + error);

        std::cout << "set " << id << " = " << terms.currentTextWithUnit() << "\n";
    }

    return 0;
}

int renderAndSave (juce::AudioPluginInstance& plugin, SignalSource* source, const Options& options)
{
    // Both outputs are opened before the render, so that an unwritable one is known before any work is done.
    SafeOutputFile audioOutput (options.out), stateOutput (options.saveState);
    juce::String error;

    // source is non-null exactly when --out was given, since --in without --out is refused and the
    // tone is made only for --out.
    if ((source != nullptr && ! audioOutput.open (error))
        || (! options.saveState.isEmpty() && ! stateOutput.open (error)))
        return fail (failed, error);

    if (source != nullptr)
    {
        // Called before prepareToPlay because useChannels requires an unprepared instance.
        if (! useChannels (plugin, source->getNumChannels()))
            return fail (failed, "the plug-in refused " + juce::String (source->getNumChannels()) + " channels");

        RenderResult result;
        plugin.prepareToPlay (source->getSampleRate(), options.block);
        const auto rendered = renderToWav (plugin, *source, options.block, audioOutput.createStream(), result, error);
        // Released before checking the outcome, so the instance is unprepared again on both paths
        // before the state is saved.
        plugin.releaseResources();

        if (! rendered)
            return fail (failed,
                         audioOutput.describeWriteError().isNotEmpty() ? audioOutput.describeWriteError() : error);

        if (! audioOutput.commit (error))
            return fail (failed, error);

        std::cout << summariseRender (result, audioOutput.getTarget().readable()) << std::endl;
    }

    if (! options.saveState.isEmpty())
    {
        const auto state = saveState (plugin);
        const auto written = stateOutput.createStream()->write (state.getData(), state.getSize());

        // A failed write is reported through the writer's error; a failed commit through error.
        if (! written || ! stateOutput.commit (error))
            return fail (failed, written ? error : stateOutput.describeWriteError());

        std::cout << "state saved to " << stateOutput.getTarget().readable() << "\n";
    }

    return 0;
}

int run (const Options& options)
{
    PluginHost host;
    juce::String error;

    if (! host.scan (options.bundle, error))
        return fail (failed, error);

    if (options.version)
    {
        const auto& d = host.description();
        std::cout << d.name << " " << d.version << " by " << d.manufacturerName << " (" << d.pluginFormatName << ", "
                  << readableText (options.bundle.getFullPathName().toRawUTF8()) << ")\n";

        // --version alone prints and returns without instantiating the plug-in.
        if (! (options.info || ! options.out.isEmpty() || ! options.saveState.isEmpty()))
            return 0;
    }

    // Everything that can be checked is checked before the first block is rendered or any file is touched.
    std::unique_ptr<SignalSource> source;

    if (! options.in.isEmpty())
    {
        source = WavFileSource::open (options.in, error);

        if (source == nullptr)
            return fail (failed, error);

        // Checked before instantiating, so a file with more channels fails before the plug-in is
        // created.
        if (source->getNumChannels() != 1 && source->getNumChannels() != 2)
            return fail (failed,
                         "LUMO takes mono or stereo; " + options.in.readable() + " has "
                             + juce::String (source->getNumChannels()) + " channels");
    }
    else if (! options.out.isEmpty())
    {
        source = std::make_unique<ToneBursts> (options.rate, options.seconds, options.channels);
    }

    // Without a source (--info or --save-state only) the instance is created at --rate, 48000
    // unless given.
    const auto sampleRate = source != nullptr ? source->getSampleRate() : options.rate;
    auto plugin = host.createInstance (sampleRate, options.block, error);

    if (plugin == nullptr)
        return fail (failed, "could not instantiate: " + error);

    // State is restored before the settings, so any --set overrides the loaded value.
    if (! options.loadState.isEmpty() && ! restoreCheckedState (*plugin, options.loadState, error))
        return fail (failed, error);

    if (const auto status = applySettings (*plugin, options); status != 0)
        return status;

    // Printed after the settings, so the current values shown include them.
    if (options.info)
        printInfo (host, *plugin, std::cout);

    return renderAndSave (*plugin, source.get(), options);
}
} // namespace

int main (int argc, char* argv[])
{
    // The arguments' bytes as the shell passed them: a file name need not be UTF-8.
    const std::vector<std::string> args (argv + 1, argv + argc);

    // No arguments prints the usage to standard error and returns 2.
    if (args.empty())
    {
        std::cerr << usageText;
        return wrongCommand;
    }

    Options options;
    // Set before parsing so that --plugin replaces it.
    options.bundle = builtBundle();
    juce::String error;

    if (! parseCommandLine (args, options, error))
        return fail (wrongCommand, error);

    if (options.help)
    {
        std::cout << usageText;
        return 0;
    }

    // builtBundle returns an empty File when no bundle was compiled in, so --plugin is then
    // required.
    if (options.bundle == juce::File())
        return fail (wrongCommand, "no bundle: give --plugin PATH/LUMO.vst3");

    // Created only after parsing, so help and command-line errors never start JUCE.
    const juce::ScopedJuceInitialiser_GUI juce; // the hosting needs a message manager on this thread
    return run (options);
}
