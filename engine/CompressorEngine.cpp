/*
 * Runs the compressor's signal path: the parameter tree's raw values are bound once, read once per
 * block into BlockParameters, pushed as targets into every stage, and then each channel pair is
 * processed either sample by sample or, when nothing ramps, in whole runs through per-run buffers.
 * prepare must come before process; it sizes the dry buffer and the stages, and process splits
 * longer host blocks into parts no longer than that size. Each part copies the dry input, runs the
 * input chain, detector, Detail, gains and tone chain, then automatic make-up gain and the output
 * stage, and finally publishes meter readings. A snap asked for from another thread is applied at
 * the start of the next process call.
 */
#include "engine/CompressorEngine.h"

#include "engine/ParameterTable.h"
#include "engine/stages/TypeCharacter.h"
#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/DesignLimits.h"
#include "engine/stages/dsp/InputGuard.h"

#include <cmath>

CompressorEngine::CompressorEngine (juce::AudioProcessorValueTreeState& tree) : parameterTree (&tree)
{
    // Binding happens once; every later read goes through the stored pointers rather than looking
    // an id up again.
    bindParameters();
    lastType = -1; // the first prepare designs the type-dependent filters
}

CompressorEngine::~CompressorEngine() = default;

void CompressorEngine::bindParameters()
{
    // a missing id reads the parameter's default, so it behaves like an untouched control
    const auto bind = [this] (const char* id) {
        return RawParameter { parameterTree->getRawParameterValue (id), defaultValueOf (id) };
    };
    parameters.bypassOn = bind (ParamIds::bypassOn);
    parameters.inputGain = bind (ParamIds::inputGain);
    parameters.outputGain = bind (ParamIds::outputGain);
    parameters.releaseMs = bind (ParamIds::releaseMs);
    parameters.threshold = bind (ParamIds::threshold);
    parameters.kneeHard = bind (ParamIds::kneeHard);
    parameters.detectorPeak = bind (ParamIds::detectorPeak);
    parameters.autoRelease = bind (ParamIds::autoRelease);
    parameters.autoGainOn = bind (ParamIds::autoGainOn);
    parameters.dualMono = bind (ParamIds::dualMono);
    parameters.mix = bind (ParamIds::mix);
    parameters.outputHpf = bind (ParamIds::outputHpf);
    parameters.outputLpf = bind (ParamIds::outputLpf);
    parameters.mode = bind (ParamIds::mode);
    parameters.safeMode = bind (ParamIds::safeMode);
    parameters.scHpf = bind (ParamIds::scHpf);
    parameters.depth = bind (ParamIds::depth);
    parameters.tilt = bind (ParamIds::tilt);
    parameters.clarity = bind (ParamIds::clarity);
    parameters.drive = bind (ParamIds::drive);
    parameters.detail = bind (ParamIds::detail);
    parameters.trafoOn = bind (ParamIds::trafoOn);
}

// Rounds, then clamps: a raw 2.6 gives type 3, a raw 7 gives 3, and -1 gives 0.
int CompressorEngine::compressorTypeFrom (float rawMode) noexcept
{
    return juce::jlimit (0, 3, juce::roundToInt (rawMode));
}

// Same rule over three limiter modes: 1.4 gives 1, 5 gives 2.
int CompressorEngine::limiterModeFrom (float rawSafeMode) noexcept
{
    return juce::jlimit (0, 2, juce::roundToInt (rawSafeMode));
}

// Reads the live parameter, not the block's snapshot, so it can differ from lastType between
// blocks.
int CompressorEngine::getCompressorType() const noexcept { return compressorTypeFrom (parameters.mode.read()); }

// Each parameter is read once and the switches are derived from those reads, so every stage in a
// block sees one consistent set; a switch counts as on only above 0.5, e.g. 0.49 is off.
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

    // The state that applyBlockSnapshot compares against is seeded from the current parameters, so
    // the first block finds no change and starts no switch fade.
    switchFade.prepare (sampleRate);
    detector.prepare (sampleRate, p);
    bypassed = p.isBypassed;
    autoReleaseOn = p.isAutoReleaseOn;
    limiterMode = p.limiterMode;
    lastType = p.compressorType;

    // blocks longer than this are split, so the buffers sized here are all the block ever needs
    maxBlockSize = juce::jlimit (8192, 16384, maximumBlockSize);
    // Always two channels, even for mono input, since copyDry fills or clears channel 1 on every
    // part.
    dryBuffer.setSize (2, maxBlockSize, false, false, true);
    dryBuffer.clear();
    // prepareStages ends with a snap, so every stage starts at its target instead of ramping from
    // a default.
    prepareStages (p);
    autoGainReadings.reset();
}

// Jumps every smoothed value and stage to the current parameters without a fade; process calls it
// when a snap request is pending.
void CompressorEngine::applySnap() noexcept
{
    const auto p = readBlockParameters();
    switchFade.snap();
    detector.snap (p);
    bypassed = p.isBypassed;
    limiterMode = p.limiterMode;
    // With lastType already current, the next applyBlockSnapshot sees no type change and starts no
    // switch fade, so the input colour is designed here instead.
    lastType = p.compressorType;
    autoReleaseOn = p.isAutoReleaseOn;
    inputColour.design (p.compressorType);
    snapStages (p);
    autoGainReadings.reset();
}

void CompressorEngine::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) noexcept
{
    // Denormal flushing holds for this whole call, covering every filter and envelope below.
    juce::ScopedNoDenormals noDenormals;

    // a snap asked for from another thread lands here, between two blocks
    if (snapRequested.exchange (false, std::memory_order_acquire))
        applySnap();

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    // Only the first two channels are processed; any further ones leave as silence.
    for (int channel = 2; channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    jassert (maxBlockSize > 0); // prepare comes first
    // With no channel, or before prepare, the buffer is left as it came.
    if (numChannels == 0 || maxBlockSize == 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // split long blocks so the dry copy never has to grow on the audio thread
    int start = 0;
    // A do-while, so a zero-length block still makes one call with length 0; 20000 samples at a
    // part size of 8192 go as 8192, 8192 and 3616.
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
    // one NaN or infinity would stay in every filter and envelope it reaches: it enters as silence
    inputguard::replaceNonFinite (left, numSamples);
    if (isStereo)
        inputguard::replaceNonFinite (right, numSamples);
    // The dry copy is taken after the guard, so the dry path carries the same cleaned samples as
    // the wet one.
    copyDry (left, right, numSamples);
    const auto p = readBlockParameters(); // the block's only reads of the parameters
    // Targets go in first: prepareBlock reads the type and release target that this call just
    // updated.
    applyBlockSnapshot (p);
    prepareBlock (p, numSamples);

    const auto& drift = driftSnapshot;
#if LUMO_STEREO_SSE
    // The pass path needs both channels and every ramp at rest; everything else takes the
    // per-sample loop.
    if (isStereo && canRunInPasses())
    {
        detector.setReductionSumsNeeded (p.isAutoGainOn && p.inputGain > 0.0f);
        // The last run takes whatever remains, e.g. the final 8 of 136 samples with runs of 64.
        for (int start = 0; start < numSamples; start += runLength)
            runPasses (left + start, right + start, std::min (runLength, numSamples - start));
        // Make-up gain and the output stage run once over the whole part, after every run, just as
        // in the per-sample path.
        applyAutoMakeupGain (p, left, right, numSamples);
        const auto peak = processOutputStage (left, right, numSamples);
        publishMeters (peak, isStereo);
        return;
    }
#endif
    for (int i = 0; i < numSamples; ++i)
    {
        const auto linkChange = detector.advance (isStereo, drift); // threshold, release, link changes
        followLinkChange (linkChange, isStereo);                    // the Detail stage follows it
        advanceColourRamps();
        // A mono sample fills both lanes, so every stage below sees a pair; only the left result
        // is written back.
        std::array<float, 2> x { { left[i], isStereo ? right[i] : left[i] } };
        processInputChain (x, isStereo);                             // input gain and colour, transformer, drive
        const auto detected = detector.process (x, isStereo, drift); // detector, envelope, gain computer
        const auto detailGain = processDetail (detected, isStereo);
        applyGains (x, detected.gain, detailGain, drift.values[DriftSnapshot::output]);
        processToneChain (x, isStereo); // transformer output stage, tone equalisers
        left[i] = x[0];
        if (isStereo)
            right[i] = x[1];
    }

    applyAutoMakeupGain (p, left, right, numSamples);
    // modulated colour, output filters, mix, output gain, limiter, bypass crossfade, peaks
    const auto peak = processOutputStage (left, right, numSamples);
    publishMeters (peak, isStereo);
}

// Runs hold each stage's value for a whole run, so they are allowed only when no stage ramps, the
// tone equaliser is not crossfading, and the type is not 1, which always takes the per-sample
// loop.
bool CompressorEngine::canRunInPasses() const noexcept
{
    return stageRunsEnabled && lastType != 1 && inputColour.isSteady() && drive.isSteady() && transformer.isSteady()
           && detector.isSteady() && detail.isSteady() && ! toneEqualiser.isCrossfading();
}

#if LUMO_STEREO_SSE
void CompressorEngine::runPasses (float* left, float* right, int numSamples) noexcept
{
    // every ramp rests: one advance gives each stage its value for the whole run
    const auto& drift = driftSnapshot;
    detector.advanceSteady (drift);
    advanceColourRamps();
    toneEqualiser.advance();

    auto& buffers = runBuffers;
    // True when the level loop already wrote the linked envelopes; otherwise the detector follows
    // them from the stored levels below.
    const auto hasEnvelopes = runInputAndLevels (left, right, numSamples);
    const DetectorChain::RunLevels levels { buffers.level.data(), buffers.rectified.data(), buffers.rms.data() };
    if (! hasEnvelopes)
        detector.followEnvelopes (levels, numSamples, drift, buffers.envelope[0].data(), buffers.envelope[1].data());
    // Per-sample gains for each channel go into the run buffers, which applyGainsToRun then
    // multiplies into the audio.
    detector.computeGains (levels,
                           buffers.envelope[0].data(),
                           buffers.envelope[1].data(),
                           numSamples,
                           buffers.gain[0].data(),
                           buffers.gain[1].data(),
                           buffers.decibels.data());
    // Without Detail its gain buffers are neither written nor read.
    const auto hasDetail = detail.isActive();
    if (hasDetail)
        detail.processRun (detector.getThresholdDb(),
                           buffers.envelope[0].data(),
                           buffers.envelope[1].data(),
                           buffers.gain[0].data(),
                           buffers.gain[1].data(),
                           numSamples,
                           detector.isLinked(),
                           buffers.detailGain[0].data(),
                           buffers.detailGain[1].data());
    applyGainsToRun (left, right, numSamples, hasDetail);
    // The tone equaliser comes last, after the transformer's output stage inside applyGainsToRun,
    // matching the per-sample order.
    toneEqualiser.processRun (left, right, numSamples);
}

bool CompressorEngine::runInputAndLevels (float* left, float* right, int numSamples) noexcept
{
    // without drive the drift factors stay out of the signal
    const auto& drift = driftSnapshot.values;
    auto driven = drive.begin (StereoLanes::load (drift[DriftSnapshot::driveLeft], drift[DriftSnapshot::driveRight]));
    const auto isDriven = drive.isActive();
    // linked channels under a resting fixed release take their envelope in the same loop
    const auto followsEnvelope = detector.canFollowLinkedRelease();
    // The envelope option is checked first; otherwise the automatic release asks for rectified and
    // RMS values, and a fixed release needs the levels alone.
    const auto levels = followsEnvelope ? LevelsWork::withEnvelope
                        : autoReleaseOn ? LevelsWork::withRms
                                        : LevelsWork::levelsOnly;
    // The drive flag becomes a template argument, so the inner loop carries no branch on it.
    if (isDriven)
        runInputAndLevels<true> (left, right, numSamples, driven, levels);
    else
        runInputAndLevels<false> (left, right, numSamples, driven, levels);
    if (isDriven)
        drive.end (driven);
    return followsEnvelope;
}

// Picks one of six instantiations from the shaping and level-work choices, all fixed for the run.
template <bool isDriven>
void CompressorEngine::runInputAndLevels (
    float* left, float* right, int numSamples, Drive::Run& driven, LevelsWork levels) noexcept
{
    const auto isShaped = transformer.isActive();
    if (levels == LevelsWork::withEnvelope)
        isShaped ? runInputAndLevels<isDriven, true, false, true> (left, right, numSamples, driven)
                 : runInputAndLevels<isDriven, false, false, true> (left, right, numSamples, driven);
    else if (levels == LevelsWork::withRms)
        isShaped ? runInputAndLevels<isDriven, true, true, false> (left, right, numSamples, driven)
                 : runInputAndLevels<isDriven, false, true, false> (left, right, numSamples, driven);
    else
        isShaped ? runInputAndLevels<isDriven, true, false, false> (left, right, numSamples, driven)
                 : runInputAndLevels<isDriven, false, false, false> (left, right, numSamples, driven);
}

template <bool isDriven, bool isShaped, bool needsRms, bool followsEnvelope>
void CompressorEngine::runInputAndLevels (float* left, float* right, int numSamples, Drive::Run& driven) noexcept
{
    // The input chain and the level detection in one loop, four frames at a time, the detection one group behind:
    // the input gain and colour filter take a group frame by frame; the transformer's shaping and the saturator,
    // which keep no state, take its four samples of each channel at once; then the drive's 60 Hz emphasis and the
    // detector, which hears the audio as the drive leaves it, take the group before, and maybe the envelope. The
    // colour filter's recursion and the detector's no longer wait for each other, and each filter still sees its
    // samples in order. The automatic release reads the rectified signal and the RMS as well.
    const auto& drift = driftSnapshot.values;
    // The colour filter's state is taken out here and returned by end, so the loop works on a
    // local copy.
    auto colour = inputColour.begin();
    const auto inputDrift = StereoLanes::load (drift[DriftSnapshot::inputLeft], drift[DriftSnapshot::inputRight]);
    const auto leftShaper = transformer.beginInputForChannel (drift[DriftSnapshot::transformerLeft]);
    const auto rightShaper = transformer.beginInputForChannel (drift[DriftSnapshot::transformerRight]);
    const auto leftSaturator = driven.forChannel (0), rightSaturator = driven.forChannel (1);
    const auto colourFrame = [&] (int i) noexcept LUMO_INLINE_LAMBDA {
        const auto x = StereoLanes::load (left[i], right[i]);
        // Only with drive do the input drift factors reach the signal.
        return isDriven ? colour.process (x, inputDrift) : colour.process (x);
    };
    const auto shape =
        [] (__m128 v, const Transformer::InputRun& shaper, const Drive::Run& saturator) noexcept LUMO_INLINE_LAMBDA {
            // The shaper and saturator keep no state, so one call covers four samples of a channel
            // at once.
            if (isShaped)
                v = shaper.process (v);
            return isDriven ? saturator.saturate (v) : v;
        };
    const auto inputGroup = [&] (int i) noexcept LUMO_INLINE_LAMBDA {
        const auto f0 = colourFrame (i), f1 = colourFrame (i + 1), f2 = colourFrame (i + 2), f3 = colourFrame (i + 3);
        const auto low = _mm_unpacklo_ps (f0, f1), high = _mm_unpacklo_ps (f2, f3); // l0 l1 r0 r1, l2 l3 r2 r3
        // _mm_movelh_ps gathers l0 l1 l2 l3 from the two unpacked halves.
        _mm_storeu_ps (left + i, shape (_mm_movelh_ps (low, high), leftShaper, leftSaturator));
        // _mm_movehl_ps (high, low) gathers r0 r1 r2 r3.
        _mm_storeu_ps (right + i, shape (_mm_movehl_ps (high, low), rightShaper, rightSaturator));
    };
    const auto inputFrame = [&] (int i) noexcept LUMO_INLINE_LAMBDA {
        const auto v = colourFrame (i);
        // Tail frames go one lane at a time through the same shape, so they match the grouped
        // frames.
        left[i] = _mm_cvtss_f32 (shape (_mm_set_ss (StereoLanes::left (v)), leftShaper, leftSaturator));
        right[i] = _mm_cvtss_f32 (shape (_mm_set_ss (StereoLanes::right (v)), rightShaper, rightSaturator));
    };

    auto& buffers = runBuffers;
    auto detection = detector.beginLevels (driftSnapshot);
    auto envelopes = followsEnvelope ? detector.beginLinkedRelease (driftSnapshot) : DetectorChain::LinkedReleaseRun {};
    const auto takesProgramme = needsRms && detector.takesProgramme();
    auto programme = takesProgramme ? detector.beginProgramme() : AutoRelease::ProgrammeRun {};
    const auto levelFrame = [&] (int i) noexcept LUMO_INLINE_LAMBDA {
        auto v = StereoLanes::load (left[i], right[i]);
        if (isDriven)
        {
            // The emphasised signal is written back, so the audio itself carries the drive's
            // emphasis, not only the detector's input.
            v = driven.emphasise (v);
            left[i] = StereoLanes::left (v);
            right[i] = StereoLanes::right (v);
        }
        const auto detected = detection.process (v);
        // Stores the low two lanes, left and right, as an interleaved pair at index 2 * i.
        _mm_storel_pi (reinterpret_cast<__m64*> (buffers.level.data() + 2 * i), detected.level);
        if (followsEnvelope)
            buffers.envelope[0][(size_t) i] = buffers.envelope[1][(size_t) i] =
                envelopes.process (StereoLanes::left (detected.level), StereoLanes::right (detected.level));
        if (needsRms)
        {
            _mm_storel_pi (reinterpret_cast<__m64*> (buffers.rectified.data() + 2 * i), detected.rectified);
            _mm_storel_pi (reinterpret_cast<__m64*> (buffers.rms.data() + 2 * i), detected.rms);
            if (takesProgramme)
                programme.process (i, detected.rectified);
        }
    };

    const auto numGroups = numSamples / 4;
    if (numGroups > 0)
        inputGroup (0);
    for (int group = 0; group < numGroups; ++group)
    {
        // With 10 samples: input 0 to 3, then input 4 to 7 and levels 0 to 3, then levels 4 to 7,
        // and samples 8 and 9 one frame at a time.
        if (group + 1 < numGroups)
            inputGroup (4 * (group + 1));
        for (int i = 4 * group; i < 4 * group + 4; ++i)
            levelFrame (i);
    }
    for (int i = 4 * numGroups; i < numSamples; ++i)
    {
        inputFrame (i);
        levelFrame (i);
    }

    // Each begin above is matched here, so every stage's state carries into the next run.
    inputColour.end (colour);
    detector.endLevels (detection);
    if (followsEnvelope)
        detector.endLinkedRelease (envelopes);
    if (takesProgramme)
        detector.endProgramme (programme);
}

void CompressorEngine::applyGainsToRun (float* left, float* right, int numSamples, bool hasDetail) noexcept
{
    // the compressor, Detail and output-drift gains, then the transformer's output stage: no state, four at once
    const auto isShaped = transformer.isActive();
    // The output drift factor is the same for every sample of the run, so it is broadcast once.
    const auto driftGain = _mm_set1_ps (driftSnapshot[DriftSnapshot::output]);
    auto& buffers = runBuffers;
    float* const channels[] = { left, right };
    for (size_t c = 0; c < 2; ++c)
    {
        auto* x = channels[c];
        const auto* gain = buffers.gain[c].data();
        const auto* detailGain = buffers.detailGain[c].data();
        int i = 0;
        // Four samples at a time while a full group remains; the loop below takes the rest with
        // the same product.
        for (; i + 4 <= numSamples; i += 4)
        {
            auto g = _mm_loadu_ps (gain + i);
            if (hasDetail)
                g = _mm_mul_ps (g, _mm_loadu_ps (detailGain + i));
            auto y = _mm_mul_ps (_mm_loadu_ps (x + i), _mm_mul_ps (g, driftGain));
            if (isShaped)
                y = transformer.processOutputLanes (y);
            _mm_storeu_ps (x + i, y);
        }
        for (; i < numSamples; ++i)
        {
            auto y = x[i] * ((hasDetail ? gain[i] * detailGain[i] : gain[i]) * driftSnapshot[DriftSnapshot::output]);
            if (isShaped)
                y = transformer.processOutput (y);
            x[i] = y;
        }
    }
}
#endif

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
    bypassFade.setBlockTarget (p.isBypassed);

    // Input and output gains arrive in dB and go to the stages as linear gains.
    inputColour.setBlockTarget (Decibels::toGainFloored (p.inputGain));
    mixAndOutputGain.setBlockTarget (p.mix, Decibels::toGainFloored (p.outputGain));
    outputFilters.setBlockTarget (p.outputHpf, p.outputLpf);
    toneEqualiser.setSettingTargets (p.tilt, p.clarity, p.depth);
    toneEqualiser.update (p.tilt, p.clarity, p.depth); // the banks follow the raw values
    detector.setBlockTarget (p); // threshold, release, side-chain filter, detector, knee, link request
    detail.setBlockTarget (p.detail);
    drive.setBlockTarget (p.drive);
    transformer.setBlockTarget (p.trafoOn > 0.5f);
    // Read once per block, so a change made elsewhere takes effect only at a block boundary.
    isV3ThisBlock = v3Enabled.load (std::memory_order_relaxed);

    // these switches change the sound abruptly, so each one dips the wet signal while it takes effect
    if (p.isAutoReleaseOn != autoReleaseOn)
    {
        switchFade.begin();
        // The automatic release's statistics are cleared, so the new setting starts without the
        // old one's history.
        detector.clearAutoReleaseStatistics();
        autoReleaseOn = p.isAutoReleaseOn;
    }
    if (p.limiterMode != limiterMode)
    {
        // The limiter is told its new mode before the switch fade begins, and the stored mode
        // keeps this branch to one block per change.
        limiter.setBlockMode (p.limiterMode);
        switchFade.begin();
        limiterMode = p.limiterMode;
    }
    if (p.compressorType != lastType)
    {
        // Both type-dependent designs are redone before lastType moves on, so prepareBlock below
        // reads weights for the new type.
        detector.designForType (p.compressorType);
        inputColour.design (p.compressorType);
        switchFade.begin();
        lastType = p.compressorType;
    }
}

// Runs after applyBlockSnapshot, so lastType and the release target are already this block's.
void CompressorEngine::prepareBlock (const BlockParameters&, int numSamples) noexcept
{
    detector.prepareBlock (numSamples, autoReleaseOn);
    const auto weights = typeCharacterWeights (lastType);
    transformer.setTypeWeights (weights.transformerShapeMix, weights.transformerOutput);
    drive.setTypeWeights (weights.driveAmount, weights.driveFilterBlend);
    detail.prepareBlock (detector.getReleaseTargetMs());
}

inline void CompressorEngine::applyGains (std::array<float, 2>& x,
                                          const std::array<float, 2>& compressorGain,
                                          const std::array<float, 2>& detailGain,
                                          float driftGain) noexcept
{
    // For mono only the left result is used, but both lanes are computed.
    for (size_t c = 0; c < 2; ++c)
        x[c] *= compressorGain[c] * detailGain[c] * driftGain;
}

void CompressorEngine::publishMeters (const std::array<float, 2>& peak, bool isStereo) noexcept
{
    // Silence or a negative peak reads -100 dB, the floor for any quieter peak; a peak of 0.5
    // reads about -6.02 dB.
    const auto levelDb = [] (float p) { return p > 0.0f ? std::max (20.0f * std::log10 (p), -100.0f) : -100.0f; };
    const auto& stats = detector.getStatistics();
    const auto left = levelDb (peak[0]);
    // Mono repeats the left level and gain reduction for the right meter.
    readings.publish (left,
                      isStereo ? levelDb (peak[1]) : left,
                      stats.lowestGainDb[0],
                      isStereo ? stats.lowestGainDb[1] : stats.lowestGainDb[0]);
}

void CompressorEngine::prepareStages (const BlockParameters& p)
{
    // Each stage is prepared at the sanitised rate, and snapStages then sets them all to their
    // targets.
    inputColour.prepare (sampleRate);
    inputColour.design (p.compressorType);
    transformer.prepare (sampleRate);
    drive.prepare (sampleRate);
    detail.prepare (sampleRate);
    toneEqualiser.prepare (sampleRate);
    autoMakeupGain.prepare (sampleRate, p.isAutoGainOn);
    outputFilters.prepare (sampleRate);
    // Needs maxBlockSize, which prepare sets before calling this.
    mixAndOutputGain.prepare (sampleRate, maxBlockSize);
    limiter.prepare (sampleRate, p.limiterMode);
    bypassFade.prepare (sampleRate);
    snapStages (p);
}

void CompressorEngine::snapStages (const BlockParameters& p) noexcept
{
    inputColour.snap (Decibels::toGainFloored (p.inputGain));
    transformer.snap (p.trafoOn > 0.5f);
    drive.snap (p.drive);
    detail.snap (p.detail);
    toneEqualiser.snapSettings (p.tilt, p.clarity, p.depth);
    toneEqualiser.resetBanks (p.tilt, p.clarity, p.depth);
    outputFilters.snap (p.outputHpf, p.outputLpf);
    // The filters are snapped to their settings before their state is reset.
    outputFilters.resetFilters();
    mixAndOutputGain.snap (p.mix, Decibels::toGainFloored (p.outputGain));
    limiter.snap (p.limiterMode);
    bypassFade.snap (p.isBypassed);
    autoMakeupGain.reset (p.isAutoGainOn);
}

inline void CompressorEngine::advanceColourRamps() noexcept
{
    // each ramp moves once per sample, whatever the channel count
    inputColour.advance();
    // The drive moves before the transformer, which reads the drive's new value.
    drive.advance();
    transformer.advance (drive.getValue());
}

inline void CompressorEngine::followLinkChange (LinkChange change, bool isStereo) noexcept
{
    // Mono has no link to follow; only an actual change re-links or unlinks Detail.
    if (! isStereo || change == LinkChange::none)
        return;
    if (change == LinkChange::toUnlinked)
        detail.unlinkChannels();
    else
        detail.linkChannels();
}

inline void CompressorEngine::processInputChain (std::array<float, 2>& x, bool isStereo) noexcept
{
    const auto& drift = driftSnapshot.values;
    const auto isDriven = drive.isActive(); // without drive the drift factors stay out of the signal
#if LUMO_STEREO_SSE
    // Stereo goes through both lanes at once; the scalar loop below serves mono and builds without
    // SSE.
    if (isStereo)
    {
        const auto driftPair = [&drift] (int leftEntry) {
            return StereoLanes::load (drift[(size_t) leftEntry], drift[(size_t) leftEntry + 1]);
        };
        auto v = inputColour.processStereo (StereoLanes::load (x[0], x[1]),
                                            isDriven ? driftPair (DriftSnapshot::inputLeft) : _mm_set1_ps (1.0f));
        if (transformer.isActive())
            v = transformer.processInputStereo (v, driftPair (DriftSnapshot::transformerLeft));
        if (isDriven)
            v = drive.processStereo (v, driftPair (DriftSnapshot::driveLeft));
        x = { { StereoLanes::left (v), StereoLanes::right (v) } };
        return;
    }
#endif
    for (size_t c = 0; c < (isStereo ? 2u : 1u); ++c)
    {
        auto v = inputColour.processSample ((int) c, x[c], isDriven ? drift[DriftSnapshot::inputLeft + c] : 1.0f);
        if (transformer.isActive())
            v = transformer.processInput (v, drift[DriftSnapshot::transformerLeft + c]);
        if (isDriven)
            v = drive.processSample ((int) c, v, drift[DriftSnapshot::driveLeft + c]);
        x[c] = v;
    }
    // Mono copies the left result, so later per-pair stages see matching lanes.
    if (! isStereo)
        x[1] = x[0];
}

inline std::array<float, 2> CompressorEngine::processDetail (const DetectorOutput& detected, bool isStereo) noexcept
{
    // Unity gain, so applyGains leaves the signal unchanged when Detail is off.
    if (! detail.isActive())
        return { { 1.0f, 1.0f } };

    // linked channels and mono share one envelope and one gain: each logarithm is taken once for both, and
    // only when its envelope or gain moved
    const auto& envelope = detected.envelope;
    const auto& gain = detected.gain;
    // The tiny offset keeps a silent envelope's logarithm finite.
    const auto leftLevelDb = detailLevelDb[0].get (envelope[0] + 1.0e-20f);
    // Reduction is passed as a positive dB amount, so the sign flips here.
    const auto leftReductionDb = -detailReductionDb[0].get (gain[0]);
    const std::array<float, 2> levelDb {
        { leftLevelDb, envelope[1] == envelope[0] ? leftLevelDb : detailLevelDb[1].get (envelope[1] + 1.0e-20f) }
    };
    const std::array<float, 2> reductionDb {
        { leftReductionDb, gain[1] == gain[0] ? leftReductionDb : -detailReductionDb[1].get (gain[1]) }
    };
    detail.process (detected.thresholdDb, levelDb, reductionDb, isStereo, detected.isLinkedStereo);
    return { { detail.getGain (0), detail.getGain (1) } };
}

inline void CompressorEngine::processToneChain (std::array<float, 2>& x, bool isStereo) noexcept
{
    // Advanced once per frame, before any channel, so both channels share the crossfade position.
    toneEqualiser.advance(); // one crossfade for both channels
    for (size_t c = 0; c < (isStereo ? 2u : 1u); ++c)
        if (transformer.isActive())
            x[c] = transformer.processOutput (x[c]);
    // The transformer output stage runs before the tone equaliser on each channel.
    if (isStereo)
    {
        toneEqualiser.processStereo (x[0], x[1]);
    }
    else
    {
        x[0] = toneEqualiser.processSample (0, x[0]);
        // Mono copies the left result into the right lane.
        x[1] = x[0];
    }
}

void CompressorEngine::applyAutoMakeupGain (const BlockParameters& p,
                                            float* left,
                                            float* right,
                                            int numSamples) noexcept
{
    const auto isStereo = right != nullptr;
    toneEqualiser.advanceSettings (numSamples); // the smoothed tone settings the automatic gain reads

    const auto& stats = detector.getStatistics();
    AutoGainBlock block;
    block.type = lastType;
    block.kneeHardness = detector.getCurrentKneeHardness();
    block.detectorPeak = detector.getCurrentPeakBlend();
    block.releaseMs = detector.getCurrentReleaseMs();
    // The threshold the make-up gain reads includes the drift offset and lies 2 dB lower for type
    // 1.
    block.thresholdDb = detector.getCurrentThresholdDb() + driftSnapshot[DriftSnapshot::thresholdOffsetDb]
                        + (lastType == 1 ? -2.0f : 0.0f);
    block.depthDb = toneEqualiser.getSmoothedDepth();
    block.clarityDb = toneEqualiser.getSmoothedClarity();
    block.tiltDb = toneEqualiser.getSmoothedTilt();
    block.detail = detail.getCurrentAmount();
    block.inputGainDb = p.inputGain;
    block.scHpf = parameters.scHpf.value != nullptr ? p.scHpf : 20.0f; // the fingerprint's own fallback
    block.isDetectorPeak = p.detectorPeak > 0.5f;
    block.isKneeHard = p.kneeHard > 0.5f;
    block.isAutoRelease = autoReleaseOn;
    block.isDualMono = p.isDualMono;
    block.isAutoGainOn = p.isAutoGainOn;
    block.reductionSumLeft = stats.reductionSumDb[0];
    // Mono repeats the left reduction sum for the right.
    block.reductionSumRight = isStereo ? stats.reductionSumDb[1] : stats.reductionSumDb[0];
    block.reductionSumMax = stats.largerReductionSumDb;

    float* const channels[] = { left, right };
    // Runs after every sample of the part, on the summed reductions the detector gathered.
    autoMakeupGain.processBlock (channels, isStereo ? 2 : 1, isStereo, numSamples, block);
    autoMakeupGain.publish (autoGainReadings);
}

std::array<float, 2> CompressorEngine::processOutputStage (float* left, float* right, int numSamples) noexcept
{
    const auto numChannels = right != nullptr ? 2 : 1;
    float* const wet[] = { left, right };
    // Dry channel 1 holds zeros for mono, but the mono path reads only channel 0.
    const float* const dry[] = { dryBuffer.getReadPointer (0), dryBuffer.getReadPointer (1) };

    mixAndOutputGain.prepareBlock (numSamples);
    limiter.prepareBlock();
    std::array<float, 2> peak {};
#if LUMO_STEREO_SSE
    auto stereoPeak = _mm_setzero_ps();
#endif
    // Per frame: optional output colour, output filters, mix and output gain with the switch fade,
    // limiter, then the bypass crossfade against the dry signal, and the peak of what is written.
    const auto processFrame = [&] (int i, float fade) noexcept {
#if LUMO_STEREO_SSE
        if (numChannels == 2)
        {
            const auto dryValue = StereoLanes::load (dry[0][i], dry[1][i]);
            auto w = isV3ThisBlock ? StereoLanes::load (outputColour.processSample (0, wet[0][i]),
                                                        outputColour.processSample (1, wet[1][i]))
                                   : StereoLanes::load (wet[0][i], wet[1][i]);
            w = outputFilters.processStereo (w);
            auto out = mixAndOutputGain.processStereo (i, dryValue, w, fade);
            out = limiter.processStereo (out);
            out = bypassFade.processStereo (dryValue, out);
            wet[0][i] = StereoLanes::left (out);
            wet[1][i] = StereoLanes::right (out);
            const auto magnitude = StereoLanes::abs (out);
            stereoPeak = StereoLanes::select (_mm_cmplt_ps (stereoPeak, magnitude), magnitude, stereoPeak); // std::max
            return;
        }
#endif
        for (int c = 0; c < numChannels; ++c)
        {
            const auto dryValue = dry[c][i];
            auto w = wet[c][i];
            if (isV3ThisBlock)
                w = outputColour.processSample (c, w);
            w = outputFilters.processSample (c, w);
            auto out = mixAndOutputGain.process (i, dryValue, w, fade);
            out = limiter.processSample (c, out);
            out = bypassFade.process (dryValue, out);
            wet[c][i] = out;
            peak[(size_t) c] = std::max (peak[(size_t) c], std::abs (out));
        }
    };
    const auto advanceSharedRamps = [this]() noexcept { return advanceOutputRamps(); };

    // With nothing ramping or fading, every shared value holds for the whole block: take them once.
    const auto isSteady = stageRunsEnabled && mixAndOutputGain.isSteady() && bypassFade.isSteady()
                          && ! switchFade.isFading() && outputFilters.isSteady() && limiter.isSteady();
#if LUMO_STEREO_SSE
    // A steady stereo part runs each output stage over the whole part in turn instead.
    if (isSteady && numChannels == 2 && numSamples > 0)
        return processSteadyOutput (left, right, numSamples);
#endif
    // one loop, so the frame is written out once and inlined
    const auto steadyFade = isSteady && numSamples > 0 ? advanceSharedRamps() : 1.0f;
    for (int i = 0; i < numSamples; ++i)
        processFrame (i, isSteady ? steadyFade : advanceSharedRamps()); // otherwise every ramp moves per sample
    // The limiter is finished after the loop, once all frames of the part have passed.
    limiter.finishBlock (numSamples);
#if LUMO_STEREO_SSE
    if (numChannels == 2)
        peak = { { StereoLanes::left (stereoPeak), StereoLanes::right (stereoPeak) } };
#endif
    return peak;
}

float CompressorEngine::advanceOutputRamps() noexcept
{
    // The same order as processSteadyOutput uses, so both paths move every ramp alike.
    mixAndOutputGain.advance();
    bypassFade.advance();
    const auto fade = switchFade.next(); // the mix dips the wet signal by it
    outputFilters.advance();
    limiter.advance();
    return fade;
}

#if LUMO_STEREO_SSE
// With nothing ramping, each stage runs over the whole part in turn, in the same order as
// processFrame, with one fade value for every sample.
std::array<float, 2> CompressorEngine::processSteadyOutput (float* left, float* right, int numSamples) noexcept
{
    // nothing ramps or fades: one advance serves the block, and each part runs over the whole block in turn
    const auto fade = advanceOutputRamps();
    const auto* dryLeft = dryBuffer.getReadPointer (0);
    const auto* dryRight = dryBuffer.getReadPointer (1);
    if (isV3ThisBlock)
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = outputColour.processSample (0, left[i]);
            right[i] = outputColour.processSample (1, right[i]);
        }
    outputFilters.processRun (left, right, numSamples);
    // The larger of the two channels' results from the mix runs goes to the limiter's run.
    const auto largest = std::max (mixAndOutputGain.processRun (dryLeft, left, numSamples, fade),
                                   mixAndOutputGain.processRun (dryRight, right, numSamples, fade));
    limiter.processRun (left, right, numSamples, largest);
    limiter.finishBlock (numSamples);
    // The bypass crossfade's results for each channel are returned as that channel's peak.
    return { { bypassFade.processRun (dryLeft, left, numSamples),
               bypassFade.processRun (dryRight, right, numSamples) } };
}
#endif
