/*
 * Prints the --info report. Identity comes from the scan's description and the live instance. Then
 * come a line of probed bus layouts, the published programs, and one row per hosted parameter. Our
 * parameters are shown through ParameterTerms in their own text with units; parameters the wrapper
 * adds get a short row marked as such. Columns are padded to fixed widths without cutting, so a
 * longer field pushes the rest of its row right.
 */
#include "tools/lumo-host/InfoReport.h"

#include "tools/lumo-host/ParameterTerms.h"

namespace lumo::host
{
namespace
{
juce::String yesNo (bool value) { return value ? "yes" : "no"; }

void printIdentity (PluginHost& host, juce::AudioPluginInstance& plugin, std::ostream& out)
{
    const auto& d = host.description();
    out << "Name        " << d.name << "\n"
        << "Maker       " << d.manufacturerName << "\n"
        << "Version     " << d.version << "\n"
        << "Category    " << d.category << "\n"
        << "Format      " << d.pluginFormatName << ", id " << d.createIdentifierString() << "\n"
        << "Instrument  " << yesNo (d.isInstrument) << "\n"
        << "MIDI        in " << yesNo (plugin.acceptsMidi()) << ", out " << yesNo (plugin.producesMidi()) << "\n"
        << "Latency     " << plugin.getLatencySamples() << " samples, tail " << plugin.getTailLengthSeconds() << " s\n";
}

void printLayouts (juce::AudioPluginInstance& plugin, std::ostream& out)
{
    using juce::AudioChannelSet;

    struct LayoutRow
    {
        const char* name;
        AudioChannelSet in, out;
    };

    // Each row is only asked of the const checkBusesLayoutSupported, so probing does not change
    // the instance's layout.
    const LayoutRow layouts[] = {
        { "mono/mono", AudioChannelSet::mono(), AudioChannelSet::mono() },
        { "stereo/stereo", AudioChannelSet::stereo(), AudioChannelSet::stereo() },
        { "mono/stereo", AudioChannelSet::mono(), AudioChannelSet::stereo() },
        { "stereo/mono", AudioChannelSet::stereo(), AudioChannelSet::mono() },
        { "5.1/5.1", AudioChannelSet::create5point1(), AudioChannelSet::create5point1() },
    };

    out << "Layouts    ";

    for (const auto& row : layouts)
        out << " " << row.name << " "
            << (plugin.checkBusesLayoutSupported (makeLayout (row.in, row.out)) ? "accepted" : "refused") << ";";

    // Read from the VST3 program list, so programs appear here even where JUCE's host would show
    // no program list.
    const auto programs = publishedProgramNames (plugin);
    out << "\nPrograms    " << programs.size() << ":";

    for (const auto& name : programs)
        out << " \"" << name << "\"";

    out << "\n";
}
} // namespace

void printInfo (PluginHost& host, juce::AudioPluginInstance& plugin, std::ostream& out)
{
    printIdentity (host, plugin, out);
    printLayouts (plugin, out);

    // This count includes any parameter the wrapper adds, unlike ourParameters.
    out << "Parameters  " << plugin.getParameters().size()
        << " (index, id, name, group, default, current value, what --set ID=VALUE takes)\n";

    for (auto* parameter : plugin.getParameters())
    {
        const auto id = ourParameterId (*parameter);
        out << juce::String (parameter->getParameterIndex()).paddedLeft (' ', 3) << "  ";

        // An empty id is how ourParameterId marks a parameter the wrapper added.
        if (id.isEmpty())
        {
            // One the wrapper adds of its own (none while LUMO names its bypass and has one program): hosts see
            // it, --set does not reach it.
            out << (parameter == plugin.getBypassParameter() ? "(host bypass)" : "(wrapper)") << "  "
                << parameter->getName (64) << "\n";
            continue;
        }

        // Built per row from the hosted parameter and our id, giving the default, the current text
        // and what --set accepts.
        const ParameterTerms terms (*parameter, id);
        out << id.paddedRight (' ', 14) << parameter->getName (64).paddedRight (' ', 19)
            << groupNameOf (plugin, *parameter).paddedRight (' ', 12)
            << terms.defaultTextWithUnit().paddedRight (' ', 11) << terms.currentTextWithUnit().paddedRight (' ', 11)
            << terms.describeAccepted() << "\n";
    }
}

} // namespace lumo::host
