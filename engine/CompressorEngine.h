#pragma once

#include "engine/AnalogDrift.h"
#include "engine/EngineParameters.h"
#include "engine/MeterReadings.h"
#include "engine/SwitchFade.h"
#include "engine/stages/AutoMakeupGain.h"
#include "engine/stages/BypassFade.h"
#include "engine/stages/DetailStage.h"
#include "engine/stages/DetectorChain.h"
#include "engine/stages/Drive.h"
#include "engine/stages/InputColour.h"
#include "engine/stages/Limiter.h"
#include "engine/stages/MixAndOutputGain.h"
#include "engine/stages/OutputColour.h"
#include "engine/stages/OutputFilters.h"
#include "engine/stages/ToneEqualiser.h"
#include "engine/stages/Transformer.h"
#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/RunLength.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The whole audio path: reads the parameters once per block, runs the stages in their fixed per-sample order
    over the host's buffer in place, and publishes the meter readings. Processing runs on the audio thread;
    snapToParameters, the readings and the diagnostic text may be used from any thread. */
class CompressorEngine
{
public:
    explicit CompressorEngine (juce::AudioProcessorValueTreeState& tree);
    ~CompressorEngine();

    void bindParameters();
    void prepare (double newSampleRate, int maximumBlockSize);
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;

    /** Asks for every ramp to jump to the current parameters. Any thread: the request is carried out at the
        start of the next block, so nothing changes while a block runs. */
    void snapToParameters() noexcept { snapRequested.store (true, std::memory_order_release); }

    /** For tests: with runs off, every block goes sample by sample, as a block with a moving ramp always does. */
    void setStageRunsEnabled (bool enabled) noexcept { stageRunsEnabled = enabled; }

    juce::String getAutoGainDebugText() const { return autoGainReadings.toDebugText(); }
    int getCompressorType() const noexcept;
    static float readRawParameter (const std::atomic<float>* value, float fallback) noexcept
    {
        return RawParameter { value, fallback }.read();
    }

    DriftSnapshot driftSnapshot;           // written by the processor before each block
    std::atomic<bool> v3Enabled { false }; // the modulated output colour; read once per block
    MeterReadings readings;                // published at the end of each block
    AutoGainReadings autoGainReadings;     // what the diagnostic text shows

private:
    static int compressorTypeFrom (float rawMode) noexcept;
    static int limiterModeFrom (float rawSafeMode) noexcept;

    BlockParameters readBlockParameters() const noexcept;
    void applySnap() noexcept;
    void processPart (float* left, float* right, int numSamples) noexcept;
    bool canRunInPasses() const noexcept;
#if LUMO_STEREO_SSE
    void runPasses (float* left, float* right, int numSamples) noexcept;
    bool runInputAndLevels (float* left, float* right, int numSamples) noexcept; // true: with the envelopes
    enum class LevelsWork
    {
        levelsOnly,
        withRms,     // and the rectified signal, for the automatic release
        withEnvelope // linked channels under a resting fixed release
    };
    template <bool isDriven>
    void runInputAndLevels (float* left, float* right, int numSamples, Drive::Run& driven, LevelsWork levels) noexcept;
    template <bool isDriven, bool isShaped, bool needsRms, bool followsEnvelope>
    void runInputAndLevels (float* left, float* right, int numSamples, Drive::Run& driven) noexcept;
    void applyGainsToRun (float* left, float* right, int numSamples, bool hasDetail) noexcept;
#endif
    void copyDry (const float* left, const float* right, int numSamples) noexcept;
    void applyBlockSnapshot (const BlockParameters& p) noexcept;
    void prepareBlock (const BlockParameters& p, int numSamples) noexcept;
    static void applyGains (std::array<float, 2>& x,
                            const std::array<float, 2>& compressorGain,
                            const std::array<float, 2>& detailGain,
                            float driftGain) noexcept;
    void publishMeters (const std::array<float, 2>& peak, bool isStereo) noexcept;

    void prepareStages (const BlockParameters& p);
    void snapStages (const BlockParameters& p) noexcept;
    void advanceColourRamps() noexcept;
    void followLinkChange (LinkChange change, bool isStereo) noexcept;
    void processInputChain (std::array<float, 2>& x, bool isStereo) noexcept;
    std::array<float, 2> processDetail (const DetectorOutput& detected, bool isStereo) noexcept;
    void processToneChain (std::array<float, 2>& x, bool isStereo) noexcept;
    void applyAutoMakeupGain (const BlockParameters& p, float* left, float* right, int numSamples) noexcept;
    std::array<float, 2> processOutputStage (float* left, float* right, int numSamples) noexcept;
    std::array<float, 2> processSteadyOutput (float* left, float* right, int numSamples) noexcept;
    float advanceOutputRamps() noexcept;

    EngineParameterSet parameters;
    juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    std::atomic<bool> snapRequested { false };
    bool stageRunsEnabled = true;
    double sampleRate = 44100.0;
    int maxBlockSize = 0; // 0 until prepared
    juce::AudioBuffer<float> dryBuffer;

    bool isV3ThisBlock = false;
    bool bypassed = false, autoReleaseOn = false;
    int limiterMode = 1, lastType = -1;
    SwitchFade switchFade;
    InputColour inputColour;
    Transformer transformer;
    Drive drive;
    DetectorChain detector;
    DetailStage detail;
    std::array<Decibels::FastGainToDbCache, 2> detailLevelDb, detailReductionDb; // what the Detail stage reads
    ToneEqualiser toneEqualiser;
    AutoMakeupGain autoMakeupGain;
    OutputColour outputColour;
    OutputFilters outputFilters;
    MixAndOutputGain mixAndOutputGain;
    Limiter limiter;
    BypassFade bypassFade;

    static constexpr int runLength = maxRunLength;
    struct RunBuffers
    {
        alignas (16) std::array<float, 2 * runLength> level {}, rectified {}, rms {}; // left and right side by side
        alignas (16) std::array<std::array<float, runLength>, 2> envelope {}, gain {}, detailGain {};
        alignas (16) std::array<float, 2 * runLength> decibels {};
    } runBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorEngine)
};
