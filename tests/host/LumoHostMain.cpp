// lumo-host: runs the built LUMO.vst3 without a DAW, through the same VST3 hosting the host tests use.

#include "HostKit.h"

#include <iostream>
#include <utility>
#include <vector>

namespace
{

constexpr auto usage = R"(usage: lumo-host [--plugin PATH/LUMO.vst3] [options]

  --info                 print identity, layouts, programs and every parameter with its current text
  --out FILE.wav         render audio through the plug-in into FILE.wav (32-bit float)
  --in FILE.wav          the audio to render (default: 1 kHz tone bursts, -30/-6 dBFS every 250 ms)
  --rate HZ              sample rate of the generated signal (default 48000; a file keeps its own)
  --seconds S            length of the generated signal (default 2)
  --channels 1|2         channels of the generated signal (default 2)
  --block N              samples per process call (default 512)
  --set ID=VALUE         set a parameter by id in its own terms, e.g. threshold=-24, mode=2A,
                         scHpf="120 Hz", outputLpf=OFF, kneeHard=on (repeatable)
  --load-state FILE      restore a state saved with --save-state before anything else
  --save-state FILE      save the plug-in's state after the settings (and the render)

Without --plugin the bundle this build produced is used.
)";

// Command-line settings: a flag left out keeps the default here; parseArguments fills and checks
// the struct, and run only reads it.
struct Options
{
    // If builtBundle() yields an empty juce::File and no --plugin is given, parseArguments refuses
    // with "no bundle".
    juce::File bundle = lumo::host::builtBundle();
    bool info = false;
    // A default juce::File() means the option was not given; run compares each of these against it
    // to decide whether to read, write, restore or save.
    juce::File in, out, loadState, saveState;
    double rate = 48000.0;
    // Records that --rate appeared at all, so that --rate with --in is refused even when the rate
    // given equals the default.
    bool rateGiven = false;
    double seconds = 2.0;
    int channels = 2;
    int block = 512;
    // A repeated id is kept twice and applied in turn, so its last value is the one that stays.
    std::vector<std::pair<juce::String, juce::String>> settings; // id and text, applied in the order given
};

// Runtime failures exit with 1, while parseArguments' failures make main exit with 2.
int fail (const juce::String& message)
{
    std::cerr << "lumo-host: " << message << std::endl;
    return 1;
}

bool parseArguments (const juce::StringArray& args, Options& options, juce::String& error)
{
    // Relative paths resolve against the current working directory; getChildFile keeps an absolute
    // path as it is.
    const auto file = [] (const juce::String& path) {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Every option except --info takes the next argument as its value, even one starting with
        // "--": "--out --info" writes to a file named "--info".
        const auto hasValue = i + 1 < args.size();
        const auto value = hasValue ? args[i + 1] : juce::String();

        if (arg == "--info")
        {
            options.info = true;
            continue;
        }

        // A bare word is refused, and so is an option in the last position; an unknown option
        // there reads "needs a value" rather than "unknown option".
        if (! arg.startsWith ("--") || ! hasValue)
        {
            error = arg.startsWith ("--") ? arg + " needs a value" : "unexpected argument '" + arg + "'";
            return false;
        }

        // Steps past the consumed value, so the loop goes on at the next option.
        ++i;

        if (arg == "--plugin")
            options.bundle = file (value);
        else if (arg == "--out")
            options.out = file (value);
        else if (arg == "--in")
            options.in = file (value);
        else if (arg == "--load-state")
            options.loadState = file (value);
        else if (arg == "--save-state")
            options.saveState = file (value);
        else if (arg == "--rate")
        {
            // Text that is not a number gives 0 here, which the range check after the loop
            // refuses.
            options.rate = value.getDoubleValue();
            options.rateGiven = true;
        }
        else if (arg == "--seconds")
            options.seconds = value.getDoubleValue();
        else if (arg == "--channels")
            options.channels = value.getIntValue();
        else if (arg == "--block")
            options.block = value.getIntValue();
        else if (arg == "--set")
        {
            // Splits at the first '=': "scHpf=120 Hz" gives id "scHpf" and text "120 Hz", "a=b=c"
            // gives id "a" and text "b=c"; both sides are trimmed.
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();

            // Without a '=' the whole value would pass as the id, so "threshold" alone would
            // otherwise become an id with empty text.
            if (id.isEmpty() || ! value.contains ("="))
            {
                error = "--set wants ID=VALUE, got '" + value + "'";
                return false;
            }

            options.settings.emplace_back (id, value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else
        {
            error = "unknown option " + arg;
            return false;
        }
    }

    // Only the first check that fails sets the error; the conditions are negated so that NaN fails
    // them too, and a non-numeric --channels or --block, read as 0, is refused as well.
    if (! (options.info || options.out != juce::File() || options.saveState != juce::File()))
        error = "nothing to do: give --info, --out or --save-state";
    else if (options.bundle == juce::File())
        error = "no bundle: give --plugin PATH/LUMO.vst3";
    else if (! (options.rate >= 1000.0 && options.rate <= 768000.0))
        error = "--rate must lie between 1000 and 768000 Hz";
    else if (! (options.seconds > 0.0 && options.seconds <= 3600.0))
        error = "--seconds must lie between 0 and 3600";
    else if (options.channels != 1 && options.channels != 2)
        error = "--channels must be 1 or 2";
    else if (options.block < 1 || options.block > 65536)
        error = "--block must lie between 1 and 65536";
    else if (options.in != juce::File() && options.rateGiven)
        error = "--rate applies to the generated signal only; a file plays at its own rate";

    // Success means no check above recorded an error.
    return error.isEmpty();
}

juce::String yesNo (bool value)
{
    return value ? "yes" : "no";
}

void printInfo (lumo::host::PluginHost& host, juce::AudioPluginInstance& plugin)
{
    using juce::AudioChannelSet;
    const auto& d = host.description();
    std::cout << "Name        " << d.name << "\n"
              << "Maker       " << d.manufacturerName << "\n"
              << "Version     " << d.version << "\n"
              << "Category    " << d.category << "\n"
              << "Format      " << d.pluginFormatName << ", id " << d.createIdentifierString() << "\n"
              << "Instrument  " << yesNo (d.isInstrument) << "\n"
              << "MIDI        in " << yesNo (plugin.acceptsMidi()) << ", out " << yesNo (plugin.producesMidi()) << "\n"
              << "Latency     " << plugin.getLatencySamples() << " samples, tail " << plugin.getTailLengthSeconds()
              << " s\n";

    struct LayoutRow
    {
        const char* name;
        AudioChannelSet in, out;
    };

    // Each layout is only queried through checkBusesLayoutSupported and printed as accepted or
    // refused.
    const LayoutRow layouts[] = {
        { "mono/mono", AudioChannelSet::mono(), AudioChannelSet::mono() },
        { "stereo/stereo", AudioChannelSet::stereo(), AudioChannelSet::stereo() },
        { "mono/stereo", AudioChannelSet::mono(), AudioChannelSet::stereo() },
        { "stereo/mono", AudioChannelSet::stereo(), AudioChannelSet::mono() },
        { "5.1/5.1", AudioChannelSet::create5point1(), AudioChannelSet::create5point1() },
    };

    std::cout << "Layouts    ";

    for (const auto& row : layouts)
        std::cout << " " << row.name << " "
                  << (plugin.checkBusesLayoutSupported (lumo::host::makeLayout (row.in, row.out)) ? "accepted"
                                                                                                  : "refused")
                  << ";";

    const auto programs = lumo::host::publishedProgramNames (plugin);
    std::cout << "\nPrograms    " << programs.size() << ":";

    for (const auto& name : programs)
        std::cout << " \"" << name << "\"";

    // Normalised values at which each parameter's text is printed, to show how its mapping runs
    // across the range.
    const float probes[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    std::cout << "\nParameters  " << plugin.getParameters().size()
              << " (index, id, name, group, default, current text, texts at 0 / 0.25 / 0.5 / 0.75 / 1)\n";

    for (auto* parameter : plugin.getParameters())
    {
        auto id = lumo::host::ourParameterId (*parameter);

        // A parameter without an id of ours is either the instance's bypass parameter or one the
        // wrapper adds.
        if (id.isEmpty())
            id = parameter == plugin.getBypassParameter() ? "(host bypass)" : "(wrapper)";

        // Fixed-width columns; longer text is not cut, so it pushes the rest of that row to the
        // right.
        std::cout << juce::String (parameter->getParameterIndex()).paddedLeft (' ', 3) << "  "
                  << id.paddedRight (' ', 14) << parameter->getName (64).paddedRight (' ', 19)
                  << lumo::host::groupNameOf (plugin, *parameter).paddedRight (' ', 12)
                  << juce::String (parameter->getDefaultValue(), 4).paddedRight (' ', 8)
                  << parameter->getCurrentValueAsText().paddedRight (' ', 9);

        for (const auto probe : probes)
            std::cout << " | " << parameter->getText (probe, 64);

        std::cout << "\n";
    }
}

// The steps run in a set order: scan, read or generate the audio, instantiate at its rate, restore
// the state, apply the --set values, print info, render, save. Because the state is restored
// first, the settings override it, and info shows the values after them.
int run (const Options& options)
{
    lumo::host::PluginHost host;
    juce::String error;

    if (! host.scan (options.bundle, error))
        return fail (error);

    juce::AudioBuffer<float> audio;
    // Starts at --rate, but readWav replaces it with the file's own rate, so the instance is
    // created at that rate.
    auto sampleRate = options.rate;

    if (options.in != juce::File())
    {
        if (! lumo::host::readWav (options.in, audio, sampleRate, error))
            return fail (error);

        if (audio.getNumChannels() != 1 && audio.getNumChannels() != 2)
            return fail ("LUMO takes mono or stereo; " + options.in.getFileName() + " has "
                         + juce::String (audio.getNumChannels()) + " channels");
    }
    else if (options.out != juce::File())
    {
        audio = lumo::host::toneBursts (sampleRate, options.seconds, options.channels);
    }

    auto plugin = host.createInstance (sampleRate, options.block, error);

    if (plugin == nullptr)
        return fail ("could not instantiate: " + error);

    if (options.loadState != juce::File() && ! lumo::host::restoreStateFromFile (*plugin, options.loadState, error))
        return fail (error);

    for (const auto& [id, text] : options.settings)
    {
        if (! lumo::host::setParameterFromText (*plugin, id, text, error))
            return fail (error);

        // Prints the value as the plug-in shows it after the setting, not the text that was given.
        const auto* parameter = lumo::host::findParameter (*plugin, id);
        std::cout << "set " << id << " = " << parameter->getCurrentValueAsText() << "\n";
    }

    if (options.info)
        printInfo (host, *plugin);

    if (options.out != juce::File())
    {
        // Fails before prepareToPlay if the instance will not take the buffer's channel count on
        // both input and output.
        if (! lumo::host::useChannels (*plugin, audio.getNumChannels()))
            return fail ("the plug-in refused " + juce::String (audio.getNumChannels()) + " channels in and out");

        plugin->prepareToPlay (sampleRate, options.block);
        // Rendering works in place, so the buffer then holds the output that goes to the file.
        lumo::host::render (*plugin, audio, options.block);
        plugin->releaseResources();

        if (! lumo::host::writeWav (options.out, audio, sampleRate, error))
            return fail (error);

        std::cout << "rendered " << audio.getNumSamples() << " samples x " << audio.getNumChannels() << " at "
                  << sampleRate << " Hz in blocks of " << options.block << " to " << options.out.getFullPathName()
                  << "\n";
    }

    // Saved after the render, so the state holds the settings and whatever the render left in the
    // plug-in.
    if (options.saveState != juce::File())
    {
        if (! lumo::host::saveStateToFile (*plugin, options.saveState, error))
            return fail (error);

        std::cout << "state saved to " << options.saveState.getFullPathName() << "\n";
    }

    return 0;
}

} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;

    // Skips the program name and reads each argument as UTF-8.
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    // Checked before parsing, anywhere in the list: even "--out --help" prints the usage instead
    // of writing a file.
    if (args.contains ("--help") || args.contains ("-h") || args.isEmpty())
    {
        std::cout << usage;
        // Without arguments this is a usage error and exits with 2; asking for help exits with 0.
        return args.isEmpty() ? 2 : 0;
    }

    Options options;
    juce::String error;

    if (! parseArguments (args, options, error))
    {
        std::cerr << "lumo-host: " << error << "\n\n" << usage;
        return 2;
    }

    // Set up only after the arguments parsed, so the help and parse errors need no JUCE
    // initialisation; it lasts until run returns.
    const juce::ScopedJuceInitialiser_GUI juce; // the hosting needs a message manager on this thread
    return run (options);
}
