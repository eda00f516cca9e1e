/*
 * Drives the built plug-in for tools and tests through JUCE's VST3 hosting, with a few direct
 * reaches into the VST3 interfaces. PluginHost::scan must succeed before createInstance, since it
 * stores the description the instance is made from. The parameter helpers match the ids in
 * ParamIds::all against the ids hosted parameters report by turning each of ours into the hosted
 * form and comparing. Other helpers set the bus layout, push audio through processBlock in blocks,
 * save and restore state, read program names and controller parameters, and make a test signal.
 */
#include "tools/hostkit/HostKit.h"
#include "tools/hostkit/DirectPlugin.h"

#include "engine/ParameterTable.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace lumo::host
{
namespace
{
juce::String fromString128 (const Steinberg::Vst::String128& text)
{
    // String128 is a zero-terminated UTF-16 array, read as such up to the terminator.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}
} // namespace


juce::File builtBundle()
{
#ifdef LUMO_VST3_PATH
    // The bundle path is fixed at build time; without the definition the result is a default File
    // with no path.
    return juce::File (LUMO_VST3_PATH);
#else
    return {};
#endif
}

//==============================================================================
PluginHost::PluginHost() = default;

bool PluginHost::scan (const juce::File& bundle, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "no VST3 plug-in class in " + bundle.getFullPathName();
        return false;
    }

    pluginDescription = *found.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::createInstance (double sampleRate,
                                                                       int blockSize,
                                                                       juce::String& error)
{
    return format.createInstanceFromDescription (pluginDescription, sampleRate, blockSize, error);
}

//==============================================================================
juce::String hostedParameterId (juce::StringRef ourId)
{
    // The id's string hash as unsigned decimal text, with the top bit cleared so the value stays
    // within 0 to 2^31 - 1.
    return juce::String ((juce::uint32) juce::String (ourId).hashCode() & 0x7fffffffu);
}

juce::String ourParameterId (const juce::AudioProcessorParameter& hosted)
{
    // Empty for a parameter that reports no id or whose id matches none in ParamIds::all; the
    // search runs linearly through that list.
    if (const auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&hosted))
    {
        const auto hostedId = withId->getParameterID();

        for (const auto* id : ParamIds::all)
            if (hostedParameterId (id) == hostedId)
                return id;
    }

    return {};
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, juce::StringRef ourId)
{
    const auto wanted = hostedParameterId (ourId);

    for (auto* parameter : plugin.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == wanted)
                return parameter;

    return nullptr;
}

juce::String groupNameOf (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter)
{
    const auto groups = plugin.getParameterTree().getGroupsForParameter (&parameter);
    // The name of the last group the tree lists for the parameter, or empty when it belongs to
    // none.
    return groups.isEmpty() ? juce::String() : groups.getLast()->getName();
}

juce::Array<juce::AudioProcessorParameter*> ourParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> ours;

    // Keeps the plug-in's order and drops every parameter ourParameterId does not recognise.
    for (auto* p : plugin.getParameters())
        if (ourParameterId (*p).isNotEmpty())
            ours.add (p);

    return ours;
}

juce::StringArray shownValues (juce::AudioPluginInstance& plugin)
{
    juce::StringArray shown;
    for (auto* p : ourParameters (plugin))
        shown.add (ourParameterId (*p) + "=" + p->getCurrentValueAsText());
    return shown;
}

void setRandomly (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    // Each gets a normalised value from 0 up to but not including 1, set with setValue, so no host
    // notification or gesture is sent.
    for (auto* p : ourParameters (plugin))
        p->setValue (random.nextFloat());
}

bool setParameterFromText (juce::AudioPluginInstance& plugin,
                           juce::StringRef ourId,
                           const juce::String& text,
                           juce::String& error)
{
    auto* parameter = findParameter (plugin, ourId);

    if (parameter == nullptr)
    {
        error = "unknown parameter id '" + juce::String (ourId) + "'";
        return false;
    }

    // The parameter's own parsing turns the text into a normalised value; wrapping the set in a
    // gesture makes it arrive as a complete edit.
    const auto normalised = parameter->getValueForText (text);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
    return true;
}

//==============================================================================
juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

bool useChannels (juce::AudioPluginInstance& plugin, int numChannels)
{
    // Only mono and stereo are tried, with the same set on input and output; false too when the
    // plug-in refuses the layout.
    if (numChannels != 1 && numChannels != 2)
        return false;

    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    return plugin.setBusesLayout (makeLayout (set, set));
}

void render (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize)
{
    jassert (blockSize > 0);
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // The last block takes what is left: 1000 samples in blocks of 256 go through as 256, 256,
        // 256 and 232; each block refers to the caller's samples, so processing is in place.
        const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        plugin.processBlock (block, midi);
        // Cleared after each block so no MIDI the plug-in leaves in it is fed into the next.
        midi.clear();
    }
}

juce::StringArray publishedProgramNames (juce::AudioPluginInstance& plugin)
{
    struct FindComponent : juce::ExtensionsVisitor
    {
        // Only a VST3 instance calls this, so for any other kind the component stays null and no
        // names are returned.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    FindComponent finder;
    plugin.getExtensions (finder);
    juce::StringArray names;

    if (finder.component == nullptr)
        return names;

    Steinberg::Vst::IUnitInfo* units = nullptr;

    if (finder.component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units))
            != Steinberg::kResultOk
        || units == nullptr)
        return names;

    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};

        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;

        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};

            // A name that cannot be read still takes its place as an empty string, keeping
            // positions aligned with program numbers across all lists.
            if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                names.add (fromString128 (name));
            else
                names.add ({});
        }
    }

    units->release();
    return names;
}

bool readControllerParameters (const juce::File& bundle,
                               std::vector<ControllerParameter>& parameters,
                               juce::String& error)
{
    using namespace Steinberg;
    // A separate direct load of the bundle, so what is read is what the controller itself reports
    // with no JUCE host in between; it is torn down on return.
    const DirectPlugin plugin (bundle);

    if (! plugin.isReady())
    {
        error = plugin.error();
        return false;
    }

    auto& controller = plugin.getController();
    // Cleared only once the bundle has loaded, so a failure leaves the caller's vector as it was;
    // parameters whose info cannot be read are skipped.
    parameters.clear();

    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller.getParameterInfo (i, info) == kResultOk)
            parameters.push_back ({ info.id,
                                    fromString128 (info.title),
                                    (int) info.flags,
                                    (int) info.stepCount,
                                    info.defaultNormalizedValue,
                                    (int) info.unitId });
    }

    return true;
}

//==============================================================================
juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

bool restoreStateFromFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;

    if (! file.loadFileAsData (state) || state.isEmpty())
    {
        error = "could not read a state from " + file.getFullPathName();
        return false;
    }

    // setStateInformation reports nothing back, so true means only that the file was read and
    // handed over.
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}

//==============================================================================
juce::AudioBuffer<float> toneBursts (double sampleRate, double seconds, int numChannels)
{
    const auto numSamples = juce::jmax (1, (int) std::lround (sampleRate * seconds));
    const auto stepLength = juce::jmax (1, (int) std::lround (sampleRate * 0.25));
    const auto quiet = juce::Decibels::decibelsToGain (-30.0f);
    const auto loud = juce::Decibels::decibelsToGain (-6.0f);
    const auto phaseStep = juce::MathConstants<double>::twoPi * 1000.0 / sampleRate;

    juce::AudioBuffer<float> audio (numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // Levels alternate every quarter second, starting quiet: at 48 kHz, samples 0 to 11999 are
        // at -30 dB and 12000 to 23999 at -6 dB.
        const auto level = (i / stepLength) % 2 == 0 ? quiet : loud;
        // A 1 kHz sine whose phase runs on from sample 0, so it stays continuous across level
        // steps; every channel gets the same sample.
        const auto sample = level * (float) std::sin (phaseStep * i);

        for (int channel = 0; channel < numChannels; ++channel)
            audio.setSample (channel, i, sample);
    }

    return audio;
}

} // namespace lumo::host
