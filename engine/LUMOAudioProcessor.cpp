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
    apvts.state.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    dualMonoValue = apvts.getRawParameterValue (ParamIds::dualMono);
    driveValue = apvts.getRawParameterValue (ParamIds::drive);

    // the engine binds every parameter's raw value, so it comes after the tree and its listeners
    engine = std::make_unique<CompressorEngine> (apvts);
}

LUMOAudioProcessor::~LUMOAudioProcessor() = default;

const juce::String LUMOAudioProcessor::getName() const
{
    return "LUMO";
}

void LUMOAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (engine != nullptr)
        engine->prepare (sampleRate, samplesPerBlock);
    drift.prepare (sampleRate, samplesPerBlock);
}

void LUMOAudioProcessor::releaseResources()
{
    // one last change that reads as silence, so the meters fall quiet
    if (engine != nullptr)
        engine->readings.publishSilence();
}

void LUMOAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto dualMono = dualMonoValue != nullptr && dualMonoValue->load (std::memory_order_relaxed) > 0.5f;
    const auto drive = driveValue != nullptr ? juce::jlimit (0.0f, 1.0f, driveValue->load (std::memory_order_relaxed))
                                             : 0.0f;
    const auto snapshot = drift.nextSnapshot (dualMono, drive);

    if (engine != nullptr)
    {
        engine->driftSnapshot = snapshot;
        engine->v3Enabled.store (v3Enabled.load (std::memory_order_relaxed), std::memory_order_relaxed);
        engine->process (buffer, midi);
    }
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

const juce::String LUMOAudioProcessor::getProgramName (int)
{
    return {};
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
    return layouts.getMainInputChannelSet() == output;
}

void LUMOAudioProcessor::parameterChanged (const juce::String&, float)
{
}

int LUMOAudioProcessor::getMeterUpdateCount() const noexcept
{
    // acquire: pairs with the engine's release increment, so the readings loaded after it belong to it
    return engine != nullptr ? engine->readings.meterUpdateCount.load (std::memory_order_acquire) : 0;
}

float LUMOAudioProcessor::getOutputLevelDb (int channel) const noexcept
{
    return engine != nullptr ? engine->readings.outputLevelDb[channel == 0 ? 0 : 1].load (std::memory_order_relaxed)
                             : silentLevelDb;
}

float LUMOAudioProcessor::getGainReductionDb (int channel) const noexcept
{
    return engine != nullptr ? engine->readings.gainReductionDb[channel == 0 ? 0 : 1].load (std::memory_order_relaxed)
                             : 0.0f;
}

void LUMOAudioProcessor::snapEngineToParameters()
{
    if (engine != nullptr)
        engine->snapToParameters();
}

juce::String LUMOAudioProcessor::getAutoGainDebugText() const
{
    return engine != nullptr ? engine->getAutoGainDebugText() : juce::String ("AG dbg\nnot ready");
}

bool LUMOAudioProcessor::isV3Enabled() const noexcept
{
    return v3Enabled.load();
}

void LUMOAudioProcessor::setV3Enabled (bool shouldBeEnabled) noexcept
{
    v3Enabled.store (shouldBeEnabled);
    if (engine != nullptr)
        engine->v3Enabled.store (shouldBeEnabled, std::memory_order_relaxed);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LUMOAudioProcessor();
}
