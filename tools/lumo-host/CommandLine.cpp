/*
 * Turns the argument bytes into Options in two steps. parseCommandLine walks the arguments once:
 * it raises flags, appends each --set in order, and records every other value option once in a map
 * of its text as typed. checkCombination then judges the finished Options against that map. Range
 * checks run on the final values, so a default gets the same checks as a typed value. --help skips
 * the combination checks entirely.
 */
#include "tools/lumo-host/CommandLine.h"

#include "state/Utf8Bytes.h"
#include "tools/lumo-host/DecimalText.h"
#include "tools/lumo-host/NameBytes.h"
#include "tools/lumo-host/SafeOutputFile.h"

#include <map>

namespace lumo::host
{

// Printed to standard error when no arguments are given, and to standard output for --help.
// Options are accepted from flagOptions and valueOptions below, whatever this text lists.
const char* const usageText = R"(usage: lumo-host [--plugin PATH/LUMO.vst3] [options]

  --info                 print identity, layouts, programs and every parameter: its id, default and
                         current value, and what --set takes for it
  --out FILE.wav         render audio through the plug-in into FILE.wav (32-bit float WAV); an existing
                         file is replaced only once the render has succeeded
  --in FILE.wav          the audio to render: mono or stereo WAV, 8/16/24/32-bit PCM or 32-bit float
                         (default: 1 kHz tone bursts, -30/-6 dBFS every 250 ms)
  --rate HZ              sample rate of the generated signal, 1000 to 768000 (default 48000)
  --seconds S            length of the generated signal, up to 3600 (default 2)
  --channels 1|2         channels of the generated signal (default 2)
  --block N              samples per process call, 1 to 65536 (default 512)
  --set ID=VALUE         set a parameter by id in its own terms, e.g. threshold=-24, mode=2A,
                         scHpf="120 Hz", outputLpf=OFF, kneeHard=on (repeatable; --info lists the
                         ids and what each one takes)
  --load-state FILE      restore a state saved with --save-state before anything else
  --save-state FILE      save the plug-in's state after the settings (and the render)
  --version              print the plug-in's version
  --help                 print this

Without --plugin the bundle this build produced is used. A render shows its progress on a terminal
and always ends with a summary line.
Exit status: 0 done; 1 a file could not be read or written, or the plug-in failed; 2 the command
line is wrong (an unknown option, a value out of range, a value a parameter does not take).
)";

namespace
{
// These take no value and may repeat, since each one only raises a boolean.
const juce::StringArray flagOptions { "--help", "-h", "--version", "--info" };
// Each of these consumes the next argument; all but --set may appear only once.
const juce::StringArray valueOptions { "--plugin", "--out",     "--in",       "--load-state", "--save-state",
                                       "--rate",   "--seconds", "--channels", "--block",      "--set" };

// The text is trimmed before parsing, so " 48000 " is read as 48000; the message quotes it
// untrimmed.
bool readNumber (const juce::String& option, const juce::String& text, double& value, juce::String& error)
{
    if (parseDecimalNumber (text.trim(), value))
        return true;

    error = option + ": '" + text + "' is not a number";
    return false;
}

bool readWholeNumber (const juce::String& option, const juce::String& text, int& value, juce::String& error)
{
    double number = 0.0;

    if (! readNumber (option, text, number, error))
        return false;

    // Any point refuses the text, so "2.0" fails though its value is whole. The 1e9 bound keeps
    // the int cast below within range: "3000000000" is refused, "512" becomes 512.
    if (text.containsChar ('.') || std::abs (number) > 1.0e9)
    {
        error = option + ": '" + text + "' is not a whole number";
        return false;
    }

    value = (int) number;
    return true;
}

/** The checks that need all the options at once. */
bool checkCombination (const Options& options, const std::map<juce::String, juce::String>& given, juce::String& error)
{
    // An option counts as given only when it was typed, so "--rate 48000" without --out is refused
    // even though it equals the default.
    const auto has = [&] (const char* option) { return given.count (option) > 0; };
    // Quotes the typed text in messages: "--rate 500" gives "--rate must be from 1000 to 768000
    // Hz, not '500'". An option left at its default reads "its default".
    const auto typed = [&] (const char* option) {
        return has (option) ? "'" + given.at (option) + "'" : juce::String ("its default");
    };

    // Only the first failing check sets error. The range tests are written as negations, so a NaN
    // value fails them too. --version alone counts as something to do.
    if (! (options.info || options.version || has ("--out") || has ("--save-state")))
        error = "nothing to do: give --info, --out or --save-state (lumo-host --help lists the options)";
    else if (! (options.rate >= 1000.0 && options.rate <= 768000.0))
        error = "--rate must be from 1000 to 768000 Hz, not " + typed ("--rate");
    else if (! (options.seconds > 0.0 && options.seconds <= 3600.0))
        error = "--seconds must be more than 0 and at most 3600, not " + typed ("--seconds");
    else if (options.channels != 1 && options.channels != 2)
        error = "--channels must be 1 or 2, not " + typed ("--channels");
    else if (options.block < 1 || options.block > 65536)
        error = "--block must be from 1 to 65536, not " + typed ("--block");

    if (error.isNotEmpty())
        return false;

    // Options that would change nothing are refused rather than ignored.
    for (const auto* generatorOnly : { "--rate", "--seconds", "--channels" })
    {
        // With --in the signal comes from the file, so the generator's shape options would change
        // nothing.
        if (has ("--in") && has (generatorOnly))
        {
            error = juce::String (generatorOnly) + " shapes the generated signal only; --in "
                    + readableText (options.in.getFileName()) + " keeps its own rate, length and channels";
            return false;
        }
    }

    // Runs after the --in check, so "--in x.wav --rate 44100" without --out reports the generator
    // clash first.
    for (const auto* renderOnly : { "--in", "--rate", "--seconds", "--channels", "--block" })
    {
        if (! has ("--out") && has (renderOnly))
        {
            error = juce::String (renderOnly) + " only matters for a render: give --out FILE.wav too";
            return false;
        }
    }

    // "-" is refused as a name here rather than treated as a file called "-".
    if (has ("--in") && given.at ("--in") == "-")
        error = "reading standard input is not supported: give --in FILE.wav";
    else if (has ("--out") && given.at ("--out") == "-")
        error = "writing to standard output is not supported: give --out FILE.wav";
    else if (has ("--out") && ! options.out.hasSuffix (".wav"))
        error = "only WAV files are written: give --out a name ending in .wav, not " + typed ("--out");

    if (error.isNotEmpty())
        return false;

    // No output may take the place of an input, or of the other output.
    const struct
    {
        // Holds references into options, so the table is valid only during this call.
        const char *output, *input;
        const NativePath &outputFile, &inputFile;
    } clashes[] = {
        { "--out", "--in", options.out, options.in },
        { "--out", "--load-state", options.out, options.loadState },
        { "--out", "--save-state", options.out, options.saveState },
        { "--save-state", "--in", options.saveState, options.in },
    };

    for (const auto& clash : clashes)
    {
        // A pair is compared only when both of its options were typed.
        if (has (clash.output) && has (clash.input) && isSameExistingFile (clash.outputFile, clash.inputFile))
        {
            error = juce::String (clash.output) + " " + typed (clash.output) + " names the same file as " + clash.input
                    + " " + typed (clash.input) + ": give another name";
            return false;
        }
    }

    return true;
}
} // namespace

// Fills options on top of the defaults the caller set, so main's built bundle stays unless
// --plugin replaces it.
bool parseCommandLine (const std::vector<std::string>& args, Options& options, juce::String& error)
{
    // Option names, numbers and settings are text; a byte that is not UTF-8 in them is kept visible as "\xNN" and
    // refused as what it is. Paths are kept as the bytes typed.
    std::map<juce::String, juce::String> given; // option and its text as typed, once each (--set aside)

    for (size_t i = 0; i < args.size(); ++i)
    {
        // A non-UTF-8 byte shows as "\xNN", so an unknown option made of odd bytes is still
        // reported legibly.
        const auto arg = readableText (args[i]);

        if (flagOptions.contains (arg))
        {
            // Flags are ORed in, so repeating one is harmless.
            options.help = options.help || arg == "--help" || arg == "-h";
            options.version = options.version || arg == "--version";
            options.info = options.info || arg == "--info";
            continue;
        }

        if (! valueOptions.contains (arg))
        {
            error = (arg.startsWith ("-") ? "unknown option " + arg : "unexpected argument '" + arg + "'")
                    + " (lumo-host --help lists the options)";
            return false;
        }

        // A following argument that starts with "--" counts as a missing value. "--rate -5" still
        // passes here and fails the range check, and "--out -" reaches the standard output check.
        if (i + 1 >= args.size() || args[i + 1].rfind ("--", 0) == 0)
        {
            error = arg + " needs a value";
            return false;
        }

        // Advances i past the value, so the loop resumes at the next option.
        const auto& typed = args[++i];
        // Control bytes stay in the text, as a setting may hold them; messages show them escaped.
        const auto value = Utf8Bytes::isWellFormed (typed) ? juce::String::fromUTF8 (typed.data(), (int) typed.size())
                                                           : readableText (typed);

        // --set bypasses the duplicate map: repeats are allowed and are applied in the order
        // given.
        if (arg == "--set")
        {
            // The id is the text before the first '=', trimmed. The value keeps everything after
            // it untrimmed. "mode = 2A" gives id "mode" and text " 2A".
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();

            // Refuses "=5" (empty id) and "threshold" (no '=').
            if (id.isEmpty() || ! value.containsChar ('='))
            {
                error = "--set wants ID=VALUE, not '" + value + "'";
                return false;
            }

            options.settings.emplace_back (id, value.fromFirstOccurrenceOf ("=", false, false));
            continue;
        }

        // Reached only for value options other than --set, each of which may appear once.
        if (! given.emplace (arg, value).second)
        {
            error = arg + " is given twice";
            return false;
        }

        if (arg == "--plugin")
        {
            // JUCE's hosting finds the library inside the bundle by its path as text.
            if (! Utf8Bytes::isWellFormed (typed))
            {
                error = "--plugin needs a path in UTF-8, not '" + value + "'";
                return false;
            }

            // A relative path is resolved against the working directory at parse time.
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--out")
            options.out = NativePath::fromArgument (typed);
        else if (arg == "--in")
            options.in = NativePath::fromArgument (typed);
        else if (arg == "--load-state")
            options.loadState = NativePath::fromArgument (typed);
        else if (arg == "--save-state")
            options.saveState = NativePath::fromArgument (typed);
        else if ((arg == "--rate" && ! readNumber (arg, value, options.rate, error))
                 || (arg == "--seconds" && ! readNumber (arg, value, options.seconds, error))
                 || (arg == "--channels" && ! readWholeNumber (arg, value, options.channels, error))
                 || (arg == "--block" && ! readWholeNumber (arg, value, options.block, error)))
            return false;
    }

    // --help returns success even when the combination would be refused, as long as each argument
    // parsed.
    return options.help || checkCombination (options, given, error);
}

} // namespace lumo::host
