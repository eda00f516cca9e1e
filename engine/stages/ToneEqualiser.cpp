#include "engine/stages/ToneEqualiser.h"

#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/DesignLimits.h"

void ToneEqualiser::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    for (auto* s : { &bankFade, &depthSmooth, &tiltSmooth, &claritySmooth })
        s->reset (sampleRate, rampSeconds);
    bankFade.setCurrentAndTargetValue (0.0f);
}

ToneEqualiser::Design ToneEqualiser::makeDesign (float tiltDb, float clarityDb, float depthDb) const noexcept
{
    const auto at = [this] (double hz) { return DesignLimits::limitFrequency (hz, sampleRate); };
    using C = juce::IIRCoefficients;
    return { {
        C::makeHighShelf (sampleRate, at (3000.0), 0.5, Decibels::toGain (clarityDb)),
        C::makeLowShelf (sampleRate, at (110.0), 0.707, Decibels::toGain (depthDb)),
        C::makeLowShelf (sampleRate, at (550.0), 0.55, Decibels::toGain (-tiltDb / 2.0f)),
        C::makeHighShelf (sampleRate, at (550.0), 0.55, Decibels::toGain (tiltDb / 2.0f)),
    } };
}

void ToneEqualiser::writeBank (Bank& bank, const Design& design) noexcept
{
    for (size_t stage = 0; stage < bank.size(); ++stage)
    {
        bank[stage].setCoefficients (design[stage]);
        bank[stage].reset(); // the bank that fades in starts from silence
    }
}

void ToneEqualiser::resetBanks (float tiltDb, float clarityDb, float depthDb) noexcept
{
    const auto design = makeDesign (tiltDb, clarityDb, depthDb);
    writeBank (bankA, design);
    writeBank (bankB, design);
    isBankAActive = true;
    isPending = false;
    bankFade.setCurrentAndTargetValue (0.0f);
    isFading = false;
    fade = 0.0f;
}

void ToneEqualiser::designBank (float tiltDb, float clarityDb, float depthDb) noexcept
{
    const auto design = makeDesign (tiltDb, clarityDb, depthDb);
    if (isBankAActive)
    {
        writeBank (bankB, design);
        bankFade.setTargetValue (1.0f);
        isBankAActive = false;
    }
    else
    {
        writeBank (bankA, design);
        bankFade.setTargetValue (0.0f);
        isBankAActive = true;
    }
}

void ToneEqualiser::update (float tiltDb, float clarityDb, float depthDb) noexcept
{
    const std::array<float, 3> tone { tiltDb, clarityDb, depthDb };
    auto isSame = true;
    for (size_t i = 0; i < tone.size(); ++i)
        isSame = isSame && std::isfinite (lastTone[i]) && std::abs (tone[i] - lastTone[i]) <= 1.0e-6f;

    if (! isSame)
    {
        lastTone = tone;
        if (! bankFade.isSmoothing())
            designBank (tiltDb, clarityDb, depthDb);
        else
        {
            pendingTone = tone;
            isPending = true;
        }
    }

    // a change that arrived during a crossfade waits for it; only the latest one is kept
    if (isPending && ! bankFade.isSmoothing())
    {
        isPending = false;
        designBank (pendingTone[0], pendingTone[1], pendingTone[2]);
    }
}

void ToneEqualiser::snapSettings (float tiltDb, float clarityDb, float depthDb) noexcept
{
    tiltSmooth.setCurrentAndTargetValue (tiltDb);
    claritySmooth.setCurrentAndTargetValue (clarityDb);
    depthSmooth.setCurrentAndTargetValue (depthDb);
}

void ToneEqualiser::setSettingTargets (float tiltDb, float clarityDb, float depthDb) noexcept
{
    tiltSmooth.setTargetValue (tiltDb);
    claritySmooth.setTargetValue (clarityDb);
    depthSmooth.setTargetValue (depthDb);
}

void ToneEqualiser::advanceSettings (int numSamples) noexcept
{
    for (auto* s : { &depthSmooth, &tiltSmooth, &claritySmooth })
        s->skip (numSamples);
}

bool ToneEqualiser::passesUnchanged (const Bank& bank) noexcept
{
    // Designed at 0 dB, a band's numerator equals its denominator (b0 = 1, b1 = a1, b2 = a2): from a clear state
    // its output is its input, and its state stays clear.
    for (const auto& band : bank)
        if (! (band.c[0][0] == 1.0f && band.c[1][0] == band.c[3][0] && band.c[2][0] == band.c[4][0]
               && band.v1[0] == 0.0f && band.v1[1] == 0.0f && band.v2[0] == 0.0f && band.v2[1] == 0.0f))
            return false;
    return true;
}

#if LUMO_STEREO_SSE
bool ToneEqualiser::isConstant (const float* samples, int numSamples) noexcept
{
    const auto first = _mm_set1_ps (samples[0]);
    auto same = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
        same = _mm_and_ps (same, _mm_cmpeq_ps (_mm_loadu_ps (samples + i), first));
    auto isSame = _mm_movemask_ps (same) == 0xf;
    for (; i < numSamples; ++i)
        isSame = isSame && samples[i] == samples[0];
    return isSame;
}

std::array<float, 16> ToneEqualiser::statesOf (const Bank& bank) noexcept
{
    std::array<float, 16> states {};
    for (size_t band = 0; band < bank.size(); ++band)
        for (size_t lane = 0; lane < 2; ++lane)
        {
            states[band * 4 + lane] = bank[band].v1[lane];
            states[band * 4 + 2 + lane] = bank[band].v2[lane];
        }
    return states;
}

void ToneEqualiser::processRun (float* left, float* right, int numSamples) noexcept
{
    jassert (! isFading);
    auto& bank = fade < 0.5f ? bankA : bankB;

    if (passesUnchanged (bank))
    {
        // Every sample passes unchanged but for two: a zero leaves a band as +0, and a sample within 1e-8 of
        // zero is snapped to 0, which leaves a state behind. Without the second the run is a copy.
        const auto isExact = [] (__m128 x) {
            const auto magnitude = StereoLanes::abs (x);
            return _mm_or_ps (_mm_cmpgt_ps (magnitude, _mm_set1_ps (1.0e-8f)), _mm_cmpeq_ps (x, _mm_setzero_ps()));
        };
        auto allExact = _mm_castsi128_ps (_mm_set1_epi32 (-1));
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
            allExact = _mm_and_ps (allExact,
                                   _mm_and_ps (isExact (_mm_loadu_ps (left + i)), isExact (_mm_loadu_ps (right + i))));
        auto isTailExact = true;
        for (int k = i; k < numSamples; ++k)
            isTailExact = isTailExact && (left[k] == 0.0f || std::abs (left[k]) > 1.0e-8f)
                          && (right[k] == 0.0f || std::abs (right[k]) > 1.0e-8f);
        if (_mm_movemask_ps (allExact) == 0xf && isTailExact)
        {
            for (auto* channel : { left, right })
                for (int k = 0; k < numSamples; ++k)
                    channel[k] += 0.0f; // -0 leaves as +0, as it leaves a band
            return;
        }
    }

    if (numSamples > 1 && isConstant (left, numSamples) && isConstant (right, numSamples))
    {
        // A constant input (silence, or the faint offset the transformer leaves on it) soon brings the bank to
        // rest: when one more sample leaves every state as it was, each later sample comes out as that one.
        const auto before = statesOf (bank);
        const auto y = runBank (bank, StereoLanes::load (left[0], right[0]));
        if (statesOf (bank) == before)
        {
            std::fill (left, left + numSamples, StereoLanes::left (y));
            std::fill (right, right + numSamples, StereoLanes::right (y));
            return;
        }
        *left++ = StereoLanes::left (y);
        *right++ = StereoLanes::right (y);
        --numSamples;
    }

    // Depth, the two halves of the tilt, then clarity: two bands to a register, each band a sample behind the
    // one before it. Step n takes depth of sample n with the low tilt of n - 1, then the high tilt of n - 1 with
    // clarity of n - 2, so sample n leaves two steps after it came in. In the first two steps and the last two
    // some bands have no sample yet or any more, and their state stays as it is.
    auto early = StereoBiquad::beginPair (bank[1], bank[2]), late = StereoBiquad::beginPair (bank[3], bank[0]);
    const auto zero = _mm_setzero_ps();
    const auto lanes = [] (bool lowPair, bool highPair) {
        const auto low = lowPair ? -1 : 0, high = highPair ? -1 : 0;
        return _mm_castsi128_ps (_mm_setr_epi32 (low, low, high, high));
    };
    auto earlyOut = zero, lateOut = zero;
    for (int n = 0; n < numSamples + 2; ++n)
    {
        const auto x = n < numSamples ? StereoLanes::load (left[n], right[n]) : zero;
        const auto earlyIn = _mm_movelh_ps (x, earlyOut); // sample n, and depth's output of n - 1
        const auto isEdge = n < 2 || n >= numSamples;
        earlyOut = isEdge ? early.processWhere (earlyIn, lanes (n < numSamples, n >= 1 && n <= numSamples))
                          : early.process (earlyIn);
        const auto lateIn = _mm_shuffle_ps (earlyOut, lateOut, _MM_SHUFFLE (1, 0, 3, 2)); // the tilt's outputs
        lateOut =
            isEdge ? late.processWhere (lateIn, lanes (n >= 1 && n <= numSamples, n >= 2)) : late.process (lateIn);
        if (n >= 2)
        {
            const auto y = _mm_movehl_ps (lateOut, lateOut);
            left[n - 2] = StereoLanes::left (y);
            right[n - 2] = StereoLanes::right (y);
        }
    }
    StereoBiquad::endPair (early, bank[1], bank[2]);
    StereoBiquad::endPair (late, bank[3], bank[0]);
}
#endif
