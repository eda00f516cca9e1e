#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace lumo::host
{

/** The built bundle this build was configured with, or an empty File when none was compiled in. */
juce::File builtBundle();

/** Loads LUMO.vst3 through JUCE's VST3 hosting, as a DAW would; every call on the message thread. */
class PluginHost
{
public:
    PluginHost();

    /** Scans the bundle; false with a reason when it holds no VST3 class. */
    bool scan (const juce::File& bundle, juce::String& error);

    /** What the scan found (valid after a successful scan). */
    const juce::PluginDescription& description() const noexcept { return pluginDescription; }

    /** A fresh, inactive instance; nullptr with a reason when the bundle refuses to instantiate. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error);

private:
    juce::VST3PluginFormat format;
    juce::PluginDescription pluginDescription;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHost)
};

//==============================================================================
/** The id under which a host sees one of our parameters: the wrapper hashes our string id. */
juce::String hostedParameterId (juce::StringRef ourId);

/** Our string id of a hosted parameter, or an empty string for one the wrapper added of its own. */
juce::String ourParameterId (const juce::AudioProcessorParameter& hosted);

/** The hosted parameter carrying our id, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, juce::StringRef ourId);

/** Name of the innermost group that holds the parameter, as the host's tree shows it. */
juce::String groupNameOf (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter);

/** Our 22 parameters as the host sees them, without any the wrapper added of its own. */
juce::Array<juce::AudioProcessorParameter*> ourParameters (juce::AudioPluginInstance& plugin);

/** Every one of our parameters as "id=text", as the plug-in shows it: equal texts at full resolution mean equal
    values. */
juce::StringArray shownValues (juce::AudioPluginInstance& plugin);

/** Every one of our parameters to a random normalised value, as host automation would. */
void setRandomly (juce::AudioPluginInstance& plugin, juce::Random& random);

/** Sets a parameter through its own text parser ("-24", "2A", "120 Hz"), as a host's text field would.
    False with a reason when the id is unknown. */
bool setParameterFromText (juce::AudioPluginInstance& plugin,
                           juce::StringRef ourId,
                           const juce::String& text,
                           juce::String& error);

//==============================================================================
/** Input and output bus of the given channel sets. */
juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

/** Puts both buses on mono (1) or stereo (2); the instance must not be prepared. */
bool useChannels (juce::AudioPluginInstance& plugin, int numChannels);

/** Runs the audio through the prepared instance in place, in blocks of at most blockSize samples. */
void render (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize);

/** Names of the programs the plug-in publishes, read straight from its VST3 program list
    (JUCE's host shows a program list only when it comes with a program-change parameter). */
juce::StringArray publishedProgramNames (juce::AudioPluginInstance& plugin);

/** One parameter as the plug-in's VST3 edit controller describes it to any host. */
struct ControllerParameter
{
    juce::uint32 id = 0;
    juce::String title;
    int flags = 0; // the VST3 ParameterInfo flags
    int stepCount = 0;
    double defaultValue = 0.0;
    int unitId = 0;
};

/** Every parameter of a component and edit controller made straight from the bundle's factory and connected to
    each other, as the format's own validator does it, without JUCE's host in between. */
bool readControllerParameters (const juce::File& bundle,
                               std::vector<ControllerParameter>& parameters,
                               juce::String& error);

/** The VST3 ParameterInfo flags the checks look at. */
namespace vst3Flags
{
    constexpr int canAutomate = 1 << 0, isReadOnly = 1 << 1, isList = 1 << 3, isHidden = 1 << 4,
                  isProgramChange = 1 << 15, isBypass = 1 << 16;
}

//==============================================================================
/** The instance's state as the host stores it with a project. */
juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin);
bool restoreStateFromFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error);

//==============================================================================
/** A 1 kHz tone whose level steps between -30 and -6 dBFS every 250 ms: something for a compressor to work on. */
juce::AudioBuffer<float> toneBursts (double sampleRate, double seconds, int numChannels);

} // namespace lumo::host
