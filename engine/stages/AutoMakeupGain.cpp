/*
 * Raises the wet signal by the level the compressor is expected to remove, and takes back part of
 * a positive input gain, once per block. processBlock derives a gain target from the threshold and
 * a correction factor built from the other settings. It derives a compensation target from the
 * input gain and the block's average reduction. glide then moves the stored gain and compensation
 * towards those targets sample by sample in double, writing per-sample factors that applyFactors
 * multiplies into the channels. A changed settings fingerprint or an on/off toggle opens a
 * fast-hold window with quicker gain coefficients, and prepare must run before processBlock.
 */
#include "engine/stages/AutoMakeupGain.h"

#include <algorithm>
#include <cmath>

namespace
{
// Fraction of the remaining distance covered per sample for a time constant in seconds; at 48 kHz,
// 0.3 s gives about 6.9e-5, so after 0.3 s about 37 % of the gap is left.
double slewCoefficient (double seconds, double sampleRate) noexcept
{
    return 1.0 - std::exp (-1.0 / (seconds * sampleRate));
}

// Nearest multiple of step: roundTo (2.37, 0.1) gives 2.4 and roundTo (37.0, 5.0) gives 35.
double roundTo (double v, double step) noexcept { return std::round (v / step) * step; }

// Bounds of the final per-sample factor, gain and compensation together.
constexpr float minFactor = 0.12589254f; // 10^-0.9, -18 dB
constexpr float maxFactor = 15.848932f;  // 10^1.2, +24 dB
} // namespace

void AutoMakeupGain::prepare (double newSampleRate, bool isAutoGainOn) noexcept
{
    // A non-positive rate falls back to 44.1 kHz so coefficients and hold lengths stay finite.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // Gain falls over 0.3 s and rises over 0.09 s; the fast pair, used while fastHold runs, takes
    // 0.07 and 0.035 s, and the compensation has no fast pair.
    gainFalling = slewCoefficient (0.3, sampleRate);
    gainRising = slewCoefficient (0.09, sampleRate);
    fastGainFalling = slewCoefficient (0.07, sampleRate);
    fastGainRising = slewCoefficient (0.035, sampleRate);
    compFalling = slewCoefficient (0.07, sampleRate);
    compRising = slewCoefficient (0.18, sampleRate);
    reset (isAutoGainOn);
}

void AutoMakeupGain::reset (bool isAutoGainOn) noexcept
{
    autoGain = { 1.0, 1.0 };
    autoGainTarget = { 1.0f, 1.0f };
    inputComp = { 0.0, 0.0 };
    inputCompTarget = { 0.0f, 0.0f };
    compFactor = { 1.0f, 1.0f };
    compFactorFor = { 0.0f, 0.0f };
    fastHold = 0;
    // NaN makes the next processBlock see a changed fingerprint, so the first block after a reset
    // opens a fast hold.
    lastFingerprint = std::numeric_limits<double>::quiet_NaN();
    wasOn = isAutoGainOn;
}

// Only whether this value differs from the previous block's is used, never its size.
double AutoMakeupGain::fingerprint (const AutoGainBlock& b) noexcept
{
    // Weights keep distinct settings apart; rounding keeps drift and ramps from counting as a change.
    return 0.65 * roundTo (b.inputGainDb, 0.1) + 1.7 * roundTo (b.thresholdDb, 0.1)
           + 0.06 * std::round ((double) b.releaseMs) + 0.01 * roundTo (b.scHpf, 5.0) + 0.04 * roundTo (b.depthDb, 0.1)
           + 0.02 * roundTo (b.clarityDb, 0.1) + 0.02 * roundTo (b.tiltDb, 0.1) + 0.02 * roundTo (b.detail, 0.1)
           + 9.0 * b.type + (b.isDetectorPeak ? 11.0 : 0.0) + (b.isKneeHard ? 17.0 : 0.0)
           + (b.isAutoRelease ? 23.0 : 0.0) + (b.isDualMono ? 29.0 : 0.0);
}

// Clamped to 0.7..1.25. With the struct's defaults the factors are 0.95 for type 0, 1.02 for a
// hard knee, 1.03 for peak detection, about 0.948 for 100 ms release and 0.998 for -18 dB, about
// 0.945 in all. Types outside 0..3 use the nearest end of the table.
float AutoMakeupGain::correctionFactor (const AutoGainBlock& b) noexcept
{
    static constexpr float typeBase[] = { 0.95f, 0.90f, 0.93f, 0.88f };
    auto cf = typeBase[std::clamp (b.type, 0, 3)];
    cf *= 0.92f + 0.1f * b.kneeHardness;
    cf *= 0.95f + 0.08f * b.detectorPeak;
    cf *= 0.94f + 0.14f * juce::jlimit (0.0f, 1.0f, (b.releaseMs - 10.0f) / 1490.0f);
    cf *= 1.02f - 0.04f * juce::jlimit (0.0f, 1.0f, (b.thresholdDb + 40.0f) / 40.0f);
    if (b.isAutoRelease)
        cf *= 1.03f;
    cf *= 1.0f + 0.04f * juce::jlimit (0.0f, 1.0f, std::abs (b.depthDb) / 24.0f)
          + 0.03f * juce::jlimit (0.0f, 1.0f, std::abs (b.clarityDb) / 12.0f)
          + 0.02f * juce::jlimit (0.0f, 1.0f, std::abs (b.tiltDb) / 12.0f)
          + 0.05f * juce::jlimit (0.0f, 1.0f, b.detail / 10.0f);
    return juce::jlimit (0.7f, 1.25f, cf);
}

float AutoMakeupGain::makeupDb (float levelDb, float thresholdDb, float correction) noexcept
{
    // Level 0 dB against threshold -18 dB: 18/48 = 0.375, 0.375^1.2 is about 0.308, so 3.70 dB, or
    // 3.49 dB after a 0.945 correction.
    const auto over = juce::jlimit (0.0f, 48.0f, levelDb - thresholdDb);
    auto a = 12.0f * std::pow (over / 48.0f, 1.2f);
    if (a <= 0.0f)
        return 0.0f;
    a *= correction;
    if (a < 0.75f) // a soft toe, so a threshold near the top adds next to nothing
        a *= juce::jlimit (0.0f, 1.0f, a / 0.75f);
    return juce::jlimit (0.0f, 24.0f, a);
}

float AutoMakeupGain::inputCompensationDb (float averageReductionDb, float inputGainDb, float makeup) noexcept
{
    // Input gain +6 dB, make-up 3.5 dB: a 2 dB average reduction leaves nothing over the make-up,
    // giving -6 dB, all of it; an 8 dB reduction gives 4.5 - 6 = -1.5, which the 35 % floor turns
    // into -2.1 dB.
    return std::min (-0.35f * inputGainDb, std::min (0.0f, std::max (averageReductionDb - makeup, 0.0f) - inputGainDb));
}

void AutoMakeupGain::processBlock (
    float* const* channels, int numChannels, bool isStereo, int numSamples, const AutoGainBlock& block) noexcept
{
    // At least 1 so an empty block does not divide by zero; the sums become per-sample averages in
    // dB.
    const auto n = std::max (numSamples, 1);
    const auto avgLeft = (float) (block.reductionSumLeft / n);
    // A mono block has no right sum, so the right average copies the left.
    const auto avgRight = (float) ((isStereo ? block.reductionSumRight : block.reductionSumLeft) / n);
    const auto avgMax = (float) (block.reductionSumMax / n);
    const auto isOn = block.isAutoGainOn;
    const auto in = block.inputGainDb;
    // Two units run separately only with a second channel, a stereo block and dual mono; otherwise
    // unit 0 drives both channels.
    const auto isSeparate = numChannels > 1 && isStereo && block.isDualMono;

    if (isOn != wasOn)
    {
        // At least 35 ms of fast hold, 1680 samples at 48 kHz; a longer hold already running is
        // kept.
        fastHold = std::max (fastHold, (int) (0.035 * sampleRate));
        wasOn = isOn;
    }
    const auto print = fingerprint (block);
    if (! std::isfinite (lastFingerprint) || std::abs (print - lastFingerprint) > 1.0e-6)
        fastHold = std::max (fastHold, (int) (0.025 * sampleRate));
    lastFingerprint = print;

    const auto cf = correctionFactor (block);
    auto levelMakeup = 0.0f, compLeft = 0.0f, compRight = 0.0f;
    if (isOn)
    {
        // The applied make-up is limited to 18 dB, while the unlimited value, up to 24 dB, feeds
        // the compensation.
        const auto makeupAtZero = makeupDb (0.0f, block.thresholdDb, cf);
        levelMakeup = juce::jlimit (0.0f, 18.0f, makeupAtZero);
        if (in < 0.0f)
        {
            // A negative input gain is given back in full: -4 dB gives +4 dB of compensation.
            compLeft = compRight = -in;
        }
        else if (in > 0.0f)
        {
            if (isStereo && block.isDualMono)
            {
                compLeft = inputCompensationDb (avgLeft, in, makeupAtZero);
                compRight = inputCompensationDb (avgRight, in, makeupAtZero);
            }
            else
            {
                compLeft = compRight = inputCompensationDb (avgMax, in, makeupAtZero);
            }
        }
    }
    // With auto gain off the make-up is 0 dB, so the target is 1 and the gain glides back to
    // unity.
    const auto target = juce::jlimit (minGain, maxGain, std::pow (10.0f, levelMakeup / 20.0f));
    autoGainTarget = { target, target };
    inputCompTarget = { juce::jlimit (-18.0f, 18.0f, compLeft), juce::jlimit (-18.0f, 18.0f, compRight) };

    // Only the gain glides speed up during a fast hold.
    const auto isFast = fastHold > 0;
    const auto falling = isFast ? fastGainFalling : gainFalling;
    const auto rising = isFast ? fastGainRising : gainRising;
    // +0.5 dB when the input gain is untouched, so switching it on is clearly audible
    const auto bonus = isOn && std::abs (in) < 0.01f ? 1.0592537f : 1.0f;

    // When off and at rest the glide is skipped and the samples are left untouched.
    const auto isAtRest = std::abs (autoGain[0] - 1.0) <= 1.0e-5 && std::abs (autoGain[1] - 1.0) <= 1.0e-5
                          && std::abs (inputComp[0]) <= 1.0e-4 && std::abs (inputComp[1]) <= 1.0e-4;

    if (isOn || ! isAtRest)
    {
        // each unit's factors over a chunk, sample by sample, then the samples multiplied by them
        constexpr int chunkLength = 256;
        // applyFactors loads the factors with aligned loads; 256-float rows keep every row start
        // 16-byte aligned.
        alignas (16) float factors[2][chunkLength];
        const auto numUnits = isSeparate ? 2 : 1;
        for (int start = 0; start < numSamples; start += chunkLength)
        {
            const auto length = std::min (chunkLength, numSamples - start);
            for (int u = 0; u < numUnits; ++u)
                glide ((size_t) u, isOn, bonus, falling, rising, factors[u], length);
            for (int c = 0; c < std::min (numChannels, 2); ++c)
                applyFactors (channels[c] + start, factors[isSeparate ? c : 0], length);
        }
        if (! isSeparate)
        {
            // Unit 1 mirrors unit 0, so a later switch to separate units starts both from the same
            // state.
            autoGain[1] = autoGain[0];
            inputComp[1] = inputComp[0];
            compFactor[1] = compFactor[0];
            compFactorFor[1] = compFactorFor[0];
        }
    }

    // The hold counts down by the block length even when the glide was skipped.
    fastHold = std::max (fastHold - numSamples, 0);
}

void AutoMakeupGain::publish (AutoGainReadings& readings) const noexcept
{
    readings.store ({ (float) autoGain[0], (float) autoGain[1] },
                    autoGainTarget,
                    { (float) inputComp[0], (float) inputComp[1] },
                    fastHold);
}

// Each factor is gain times 10^(comp/20): gain 1.5 with -6 dB compensation gives about 0.75.
void AutoMakeupGain::glide (
    size_t u, bool isOn, float bonus, double falling, double rising, float* factors, int numSamples) noexcept
{
    auto g = autoGain[u], comp = inputComp[u];
    const auto target = (double) autoGainTarget[u], compTarget = (double) inputCompTarget[u];
    auto factorOfComp = compFactor[u], compOfFactor = compFactorFor[u];
    const auto factorFor = [&] (double gain) noexcept {
        auto q = juce::jlimit (minGain, maxGain, (float) gain);
        if (isOn)
            q *= bonus;
        // The bonus may lift the gain above maxGain, so this clamp's ceiling is raised by it.
        q = juce::jlimit (minGain, maxGain * bonus, q);
        return juce::jlimit (minFactor, maxFactor, q * factorOfComp);
    };
    const auto updateCompFactor = [&] (double compensation) noexcept {
        const auto clampedComp = juce::jlimit (-18.0f, 18.0f, (float) compensation);
        if (clampedComp != compOfFactor) // the power only changes while the compensation moves
        {
            factorOfComp = std::pow (10.0f, clampedComp / 20.0f);
            compOfFactor = clampedComp;
        }
    };

    int i = 0;
    if (comp == compTarget)
    {
        // The compensation has arrived, and a step towards where it is leaves it there: only the gain glides.
        // A step lands between the gain and its target, so the gain never crosses the target and keeps the
        // coefficient of the side it starts on (on the target itself either gives the target again).
        updateCompFactor (comp);
        const auto coefficient = g > target ? falling : rising;
        for (; i < numSamples; ++i)
        {
            const auto next = g + (target - g) * coefficient;
            // In double the step eventually rounds to nothing, and that ends the loop.
            const auto isSettled = next == g;
            g = next;
            factors[i] = factorFor (g);
            if (isSettled)
                break;
        }
    }
    else
    {
        for (; i < numSamples; ++i)
        {
            const auto nextGain = g + (target - g) * (g > target ? falling : rising);
            const auto nextComp = comp + (compTarget - comp) * (comp > compTarget ? compFalling : compRising);
            // Settled only when neither glide can move.
            const auto isSettled = nextGain == g && nextComp == comp;
            g = nextGain;
            comp = nextComp;
            updateCompFactor (comp);
            factors[i] = factorFor (g);
            if (isSettled)
                break;
        }
    }
    // neither glide moves any more: every later sample gets the last factor again
    if (i < numSamples)
        std::fill (factors + i + 1, factors + numSamples, factors[i]);

    // The glide state carries into the next chunk and block.
    autoGain[u] = g;
    inputComp[u] = comp;
    compFactor[u] = factorOfComp;
    compFactorFor[u] = compOfFactor;
}

// Under SSE the factors must be 16-byte aligned at each multiple of four, while samples may be
// unaligned; the scalar loop handles the last zero to three samples, or all of them without SSE.
void AutoMakeupGain::applyFactors (float* samples, const float* factors, int numSamples) noexcept
{
    int i = 0;
#if LUMO_STEREO_SSE
    for (; i + 4 <= numSamples; i += 4)
        _mm_storeu_ps (samples + i, _mm_mul_ps (_mm_loadu_ps (samples + i), _mm_load_ps (factors + i)));
#endif
    for (; i < numSamples; ++i)
        samples[i] *= factors[i];
}
