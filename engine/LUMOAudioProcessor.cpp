/*
 * Implements the plug-in instance as JUCE's audio processor. The constructor builds the parameter
 * tree from createParameterLayout and caches raw pointers to the dual-mono and drive values, and
 * prepareToPlay prepares the drift generator. Each processBlock reads those two values and asks
 * the generator for its next snapshot. The remaining host callbacks return fixed answers or do
 * nothing: no MIDI, one program, no tail, a generic editor, and meter accessors that read as
 * silence with no gain reduction.
 */
#include "engine/LUMOAudioProcessor.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterLayout.h"

namespace
{
constexpr auto silentLevelDb = -100.0f;
} // namespace

LUMOAudioProcessor::LUMOAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS_LUMO", createParameterLayout())
{
    // Tags the tree with a version property, and the null undo manager keeps this from becoming an
    // undoable step.
    apvts.state.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    // getRawParameterValue returns nullptr for an unknown id, which processBlock checks before
    // each load.
    dualMonoValue = apvts.getRawParameterValue (ParamIds::dualMono);
    driveValue = apvts.getRawParameterValue (ParamIds::drive);
}

LUMOAudioProcessor::~LUMOAudioProcessor() = default;

const juce::String LUMOAudioProcessor::getName() const
{
    return "LUMO";
}

void LUMOAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    drift.prepare (sampleRate, samplesPerBlock);
}

void LUMOAudioProcessor::releaseResources()
{
}

void LUMOAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Denormal floats are flushed to zero for the length of this block only.
    juce::ScopedNoDenormals noDenormals;

    const auto dualMono = dualMonoValue != nullptr && dualMonoValue->load (std::memory_order_relaxed) > 0.5f;
    // Clamped to 0..1 so the drift never sees a raw value outside the parameter's range, and a
    // missing pointer reads as 0.
    const auto drive = driveValue != nullptr ? juce::jlimit (0.0f, 1.0f, driveValue->load (std::memory_order_relaxed))
                                             : 0.0f;
    const auto snapshot = drift.nextSnapshot (dualMono, drive);
    juce::ignoreUnused (snapshot, buffer);
}

double LUMOAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool LUMOAudioProcessor::acceptsMidi() const
{
    return false;
}

bool LUMOAudioProcessor::producesMidi() const
{
    return false;
}

bool LUMOAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* LUMOAudioProcessor::createEditor()
{
    // The generic editor builds one control per host parameter, and JUCE's wrapper owns and
    // deletes the returned editor.
    return new juce::GenericAudioProcessorEditor (*this);
}

bool LUMOAudioProcessor::hasEditor() const
{
    return true;
}

int LUMOAudioProcessor::getNumPrograms()
{
    return 1;
}

int LUMOAudioProcessor::getCurrentProgram()
{
    return 0;
}

void LUMOAudioProcessor::setCurrentProgram (int)
{
}

const juce::String LUMOAudioProcessor::getProgramName (int index)
{
    // The VST3 wrapper publishes a program list for our single program, and hosts expect it to carry a name.
    return index == 0 ? "Default" : juce::String();
}

void LUMOAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void LUMOAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void LUMOAudioProcessor::setStateInformation (const void*, int)
{
}

bool LUMOAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    // Input must match output: mono in with mono out and stereo in with stereo out pass, while
    // mono in with stereo out is refused.
    return layouts.getMainInputChannelSet() == output;
}

void LUMOAudioProcessor::parameterChanged (const juce::String&, float)
{
}

int LUMOAudioProcessor::getMeterUpdateCount() const noexcept
{
    return 0;
}

float LUMOAudioProcessor::getOutputLevelDb (int) const noexcept
{
    return silentLevelDb;
}

float LUMOAudioProcessor::getGainReductionDb (int) const noexcept
{
    return 0.0f;
}

void LUMOAudioProcessor::snapEngineToParameters()
{
}

juce::String LUMOAudioProcessor::getAutoGainDebugText() const
{
    return "AG dbg\nnot ready";
}

bool LUMOAudioProcessor::isV3Enabled() const noexcept
{
    return v3Enabled.load();
}

void LUMOAudioProcessor::setV3Enabled (bool shouldBeEnabled) noexcept
{
    v3Enabled.store (shouldBeEnabled);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LUMOAudioProcessor();
}
