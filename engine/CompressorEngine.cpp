#include "engine/CompressorEngine.h"

#include "engine/ParameterIds.h"
#include "engine/stages/dsp/DesignLimits.h"

#include <cmath>

CompressorEngine::CompressorEngine (juce::AudioProcessorValueTreeState& tree) : parameterTree (&tree)
{
    bindParameters();
    lastType = -1; // the first prepare designs the type-dependent filters
}

CompressorEngine::~CompressorEngine() = default;

void CompressorEngine::bindParameters()
{
    const auto bind = [this] (const char* id, float fallback) {
        return RawParameter { parameterTree->getRawParameterValue (id), fallback };
    };
    // fallbacks are the parameters' defaults, so a missing id behaves like an untouched control
    parameters.bypassOn = bind (ParamIds::bypassOn, 0.0f);
    parameters.inputGain = bind (ParamIds::inputGain, 0.0f);
    parameters.outputGain = bind (ParamIds::outputGain, 0.0f);
    parameters.releaseMs = bind (ParamIds::releaseMs, 100.0f);
    parameters.threshold = bind (ParamIds::threshold, -18.0f);
    parameters.kneeHard = bind (ParamIds::kneeHard, 0.0f);
    parameters.detectorPeak = bind (ParamIds::detectorPeak, 1.0f);
    parameters.autoRelease = bind (ParamIds::autoRelease, 0.0f);
    parameters.autoGainOn = bind (ParamIds::autoGainOn, 0.0f);
    parameters.dualMono = bind (ParamIds::dualMono, 0.0f);
    parameters.mix = bind (ParamIds::mix, 1.0f);
    parameters.outputHpf = bind (ParamIds::outputHpf, 0.0f);
    parameters.outputLpf = bind (ParamIds::outputLpf, 20001.0f);
    parameters.mode = bind (ParamIds::mode, 0.0f);
    parameters.safeMode = bind (ParamIds::safeMode, 1.0f);
    parameters.scHpf = bind (ParamIds::scHpf, 0.0f);
    parameters.depth = bind (ParamIds::depth, 0.0f);
    parameters.tilt = bind (ParamIds::tilt, 0.0f);
    parameters.clarity = bind (ParamIds::clarity, 0.0f);
    parameters.drive = bind (ParamIds::drive, 0.0f);
    parameters.detail = bind (ParamIds::detail, 0.0f);
    parameters.trafoOn = bind (ParamIds::trafoOn, 1.0f);
}

int CompressorEngine::compressorTypeFrom (float rawMode) noexcept
{
    return juce::jlimit (0, 3, juce::roundToInt (rawMode));
}

int CompressorEngine::limiterModeFrom (float rawSafeMode) noexcept
{
    return juce::jlimit (0, 2, juce::roundToInt (rawSafeMode));
}

int CompressorEngine::getCompressorType() const noexcept
{
    return compressorTypeFrom (parameters.mode.read());
}

BlockParameters CompressorEngine::readBlockParameters() const noexcept
{
    BlockParameters p;
    p.bypassOn = parameters.bypassOn.read();
    p.inputGain = parameters.inputGain.read();
    p.outputGain = parameters.outputGain.read();
    p.releaseMs = parameters.releaseMs.read();
    p.threshold = parameters.threshold.read();
    p.kneeHard = parameters.kneeHard.read();
    p.detectorPeak = parameters.detectorPeak.read();
    p.autoRelease = parameters.autoRelease.read();
    p.autoGainOn = parameters.autoGainOn.read();
    p.dualMono = parameters.dualMono.read();
    p.mix = parameters.mix.read();
    p.outputHpf = parameters.outputHpf.read();
    p.outputLpf = parameters.outputLpf.read();
    p.mode = parameters.mode.read();
    p.safeMode = parameters.safeMode.read();
    p.scHpf = parameters.scHpf.read();
    p.depth = parameters.depth.read();
    p.tilt = parameters.tilt.read();
    p.clarity = parameters.clarity.read();
    p.drive = parameters.drive.read();
    p.detail = parameters.detail.read();
    p.trafoOn = parameters.trafoOn.read();

    p.compressorType = compressorTypeFrom (p.mode);
    p.limiterMode = limiterModeFrom (p.safeMode);
    p.isBypassed = p.bypassOn > 0.5f;
    p.isAutoReleaseOn = p.autoRelease > 0.5f;
    p.isAutoGainOn = p.autoGainOn > 0.5f;
    p.isDualMono = p.dualMono > 0.5f;
    return p;
}

void CompressorEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = DesignLimits::sanitiseSampleRate (newSampleRate);
    const auto p = readBlockParameters();

    switchFade.prepare (sampleRate);
    detector.prepare (sampleRate, p);
    bypassed = p.isBypassed;
    autoReleaseOn = p.isAutoReleaseOn;
    limiterMode = p.limiterMode;
    lastType = p.compressorType;

    // blocks longer than this are split, so the buffers sized here are all the block ever needs
    maxBlockSize = juce::jlimit (8192, 16384, maximumBlockSize);
    dryBuffer.setSize (2, maxBlockSize, false, false, true);
    dryBuffer.clear();
    autoGainReadings.reset();
}

void CompressorEngine::applySnap() noexcept
{
    const auto p = readBlockParameters();
    switchFade.snap();
    detector.snap (p);
    bypassed = p.isBypassed;
    limiterMode = p.limiterMode;
    lastType = p.compressorType;
    autoReleaseOn = p.isAutoReleaseOn;
    autoGainReadings.reset();
}

void CompressorEngine::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    // a snap asked for from another thread lands here, between two blocks
    if (snapRequested.exchange (false, std::memory_order_acquire))
        applySnap();

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    for (int channel = 2; channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    jassert (maxBlockSize > 0); // prepare comes first
    if (numChannels == 0 || maxBlockSize == 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // split long blocks so the dry copy never has to grow on the audio thread
    int start = 0;
    do
    {
        const auto length = std::min (maxBlockSize, numSamples - start);
        processPart (left + start, right != nullptr ? right + start : nullptr, length);
        start += length;
    } while (start < numSamples);
}

void CompressorEngine::processPart (float* left, float* right, int numSamples) noexcept
{
    const auto isStereo = right != nullptr;
    copyDry (left, right, numSamples);
    const auto p = readBlockParameters(); // the block's only reads of the parameters
    applyBlockSnapshot (p);
    prepareBlock (p, numSamples);

    const auto& drift = driftSnapshot;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto linkChange = detector.advance (isStereo, drift); // threshold, release, link changes
        juce::ignoreUnused (linkChange);                           // the Detail stage follows it
        std::array<float, 2> x { { left[i], isStereo ? right[i] : left[i] } };
        // input gain and input colour, transformer, drive
        const auto detected = detector.process (x, isStereo, drift); // detector, envelope, gain computer
        const std::array<float, 2> detailGain { { 1.0f, 1.0f } };   // Detail stage
        applyGains (x, detected.gain, detailGain, drift.values[DriftSnapshot::output]);
        // transformer output stage, tone equalisers
        left[i] = x[0];
        if (isStereo)
            right[i] = x[1];
    }

    // automatic make-up gain over the block

    std::array<float, 2> peak {};
    for (int i = 0; i < numSamples; ++i)
    {
        const auto fade = switchFade.next(); // the mix dips the wet signal by it
        juce::ignoreUnused (fade);
        // modulated colour, output filters, mix, output gain, limiter, bypass crossfade
        peak[0] = std::max (peak[0], std::abs (left[i]));
        if (isStereo)
            peak[1] = std::max (peak[1], std::abs (right[i]));
    }

    publishMeters (peak, isStereo);
}

void CompressorEngine::copyDry (const float* left, const float* right, int numSamples) noexcept
{
    dryBuffer.copyFrom (0, 0, left, numSamples);
    if (right != nullptr)
        dryBuffer.copyFrom (1, 0, right, numSamples);
    else
        dryBuffer.clear (1, 0, numSamples);
}

void CompressorEngine::applyBlockSnapshot (const BlockParameters& p) noexcept
{
    if (p.isBypassed != bypassed)
        bypassed = p.isBypassed;

    detector.setBlockTarget (p); // threshold, release, side-chain filter, detector, knee, link request
    isV3ThisBlock = v3Enabled.load (std::memory_order_relaxed);

    // these switches change the sound abruptly, so each one dips the wet signal while it takes effect
    if (p.isAutoReleaseOn != autoReleaseOn)
    {
        switchFade.begin();
        detector.clearAutoReleaseStatistics();
        autoReleaseOn = p.isAutoReleaseOn;
    }
    if (p.limiterMode != limiterMode)
    {
        switchFade.begin();
        limiterMode = p.limiterMode;
    }
    if (p.compressorType != lastType)
    {
        detector.designForType (p.compressorType);
        switchFade.begin();
        lastType = p.compressorType;
    }
}

void CompressorEngine::prepareBlock (const BlockParameters&, int numSamples) noexcept
{
    detector.prepareBlock (numSamples, autoReleaseOn);
}

void CompressorEngine::applyGains (std::array<float, 2>& x,
                                   const std::array<float, 2>& compressorGain,
                                   const std::array<float, 2>& detailGain,
                                   float driftGain) noexcept
{
    for (size_t c = 0; c < 2; ++c)
        x[c] *= compressorGain[c] * detailGain[c] * driftGain;
}

void CompressorEngine::publishMeters (const std::array<float, 2>& peak, bool isStereo) noexcept
{
    const auto levelDb = [] (float p) { return p > 0.0f ? std::max (20.0f * std::log10 (p), -100.0f) : -100.0f; };
    const auto& stats = detector.getStatistics();
    const auto left = levelDb (peak[0]);
    readings.publish (left,
                      isStereo ? levelDb (peak[1]) : left,
                      stats.lowestGainDb[0],
                      isStereo ? stats.lowestGainDb[1] : stats.lowestGainDb[0]);
}
