/*
 * Derives the compressor's release behaviour from the programme. Once per block, prepareBlock
 * turns each unit's peak level and deepest reduction into attack, fast-release and slow-release
 * coefficients and a hold length, with curves chosen by compressor type. The SSE linked run then
 * bends those values per sample by crest factor and steadiness, and drives the linked envelope.
 * Each of the three units, linked, left and right, has its own ReleaseAnalyser of followers that
 * step once per block. prepare must run first, and restart reseeds the followers and envelope so
 * that no false transient appears.
 */
#include "engine/stages/AutoRelease.h"

#include "engine/stages/dsp/OnePole.h"

#include <algorithm>
#include <cmath>

void ReleaseAnalyser::prepare (double sampleRate) noexcept
{
    // Coefficients are OnePole::padeExp of -1/(tau·rate), with tau 5 ms (fast), 80 ms (slow), 18
    // ms (transient rising) and 120 ms (transient falling).
    fastCoeff = OnePole::padeExp (static_cast<float> (-1.0 / (0.005 * sampleRate)));
    slowCoeff = OnePole::padeExp (static_cast<float> (-1.0 / (0.08 * sampleRate)));
    upCoeff = OnePole::padeExp (static_cast<float> (-1.0 / (0.018 * sampleRate)));
    downCoeff = OnePole::padeExp (static_cast<float> (-1.0 / (0.12 * sampleRate)));
}

void ReleaseAnalyser::clear() noexcept
{
    fast = slow = transient = 0.0f;
    holdBlocks = 0;
}

void ReleaseAnalyser::restart (float envelope) noexcept
{
    // Fast and slow are seeded alike, so their difference, and with it the transient measure,
    // starts at 0.
    fast = slow = envelope;
    transient = 0.0f;
    holdBlocks = 0;
}

int AutoRelease::kindForType (int compressorType) noexcept
{
    // Types 0..3 map to kinds 1, 0, 2, 3; out-of-range types use the nearest end.
    constexpr int kinds[] = { 1, 0, 2, 3 };
    return kinds[juce::jlimit (0, 3, compressorType)];
}

ReleaseTiming AutoRelease::computeTiming (
    int kind, float peakLevel, float lowestGainDb, double sampleRate, ReleaseAnalyser& a) noexcept
{
    // Each call moves both followers one step towards the peak level it is given.
    a.fast = peakLevel + (a.fast - peakLevel) * a.fastCoeff;
    a.slow = peakLevel + (a.slow - peakLevel) * a.slowCoeff;

    // Transient measure: fast 0.1 above slow gives 0.6, and a lead of 1/6 or more saturates at 1.
    auto t = juce::jlimit (0.0f, 1.0f, 6.0f * (a.fast - a.slow));
    if (kind == 0)
    {
        // Kind 0 alone smooths the measure, rising on upCoeff and falling on downCoeff.
        a.transient = t + (a.transient - t) * (t > a.transient ? a.upCoeff : a.downCoeff);
        t = a.transient;
    }
    const auto d = juce::jlimit (0.0f, 1.0f, -lowestGainDb / 12.0f); // full depth at 12 dB of reduction
    // 6 dB of reduction gives d = 0.5; o is 1 for steady programme and 0 for full transients.
    const auto o = 1.0f - t;

    float attackMs = 0.0f, fastMs = 0.0f, slowMs = 0.0f, holdMs = 0.0f;
    switch (kind)
    {
        case 0:
        {
            attackMs = 28.0f - 16.0f * t;
            // With t = 0 and d = 0.5: attack 28 ms, base 0.5·360 + 0.5·2600 = 1480, fast release
            // 266 ms, slow release 3848 ms, hold 24 ms.
            const auto base = (1.0f - d) * (120.0f + 240.0f * o) + d * (650.0f + 1950.0f * o);
            fastMs = std::max (0.18f * base, 25.0f);
            slowMs = std::min (2.6f * base, 5000.0f);
            holdMs = 10.0f + 14.0f * o;
            break;
        }
        case 1:
        {
            attackMs = 10.0f - 6.5f * t;
            // Kind 1 shortens the shallow-reduction base as transients grow and lengthens the hold
            // with them.
            const auto base = (1.0f - d) * (260.0f - 100.0f * t) + d * (520.0f + 880.0f * o);
            fastMs = std::max (0.25f * base, 8.0f);
            slowMs = std::min (2.0f * base, 3500.0f);
            holdMs = 3.0f + 6.0f * t;
            break;
        }
        case 2:
        {
            attackMs = 22.0f - 16.0f * t;
            // Kind 2 also stretches the whole base by up to 20 % at full depth.
            const auto base = ((1.0f - d) * (340.0f - 140.0f * t) + d * (750.0f + 950.0f * o)) * (1.0f + 0.2f * d);
            fastMs = std::max (0.25f * base, 10.0f);
            slowMs = std::min (2.0f * base, 3500.0f);
            holdMs = 4.0f + 10.0f * o;
            break;
        }
        default:
        {
            attackMs = 16.0f - 8.0f * t;
            // Base stays at 140 ms up to 8 dB of reduction and reaches (1 + 0.55·d)·900 at 14 dB;
            // at 11 dB, d is about 0.917 and base is about 140 + 0.5·(1354 - 140), or 747 ms.
            const auto reduction = juce::jlimit (0.0f, 24.0f, -lowestGainDb);
            const auto base =
                140.0f + juce::jlimit (0.0f, 1.0f, (reduction - 8.0f) / 6.0f) * ((1.0f + 0.55f * d) * 900.0f - 140.0f);
            fastMs = std::max (0.25f * base, 10.0f);
            slowMs = std::min (2.0f * base, 3500.0f);
            // counted in blocks: a rising programme keeps the longer hold for a while
            if (a.fast > a.slow)
                a.holdBlocks = static_cast<int> (std::lround (0.04 * sampleRate));
            else
                a.holdBlocks = std::max (a.holdBlocks - 1, 0);
            // The base hold is rounded to whole milliseconds, plus 30 ms while holdBlocks is above
            // 0; holdBlocks is reloaded to round(0.04·rate) whenever the fast follower leads and
            // drops by one per call otherwise.
            holdMs = static_cast<float> (std::lround (6.0f + 10.0f * o)) + (a.holdBlocks > 0 ? 30.0f : 0.0f);
            break;
        }
    }

    ReleaseTiming timing;
    // Milliseconds become per-sample coefficients through OnePole::coefficient; the hold becomes a
    // sample count, never negative.
    timing.attackCoeff = OnePole::coefficient (sampleRate, attackMs);
    timing.fastReleaseCoeff = OnePole::coefficient (sampleRate, fastMs);
    timing.slowReleaseCoeff = OnePole::coefficient (sampleRate, slowMs);
    timing.holdSamples = std::max (static_cast<int> (std::lround (holdMs * sampleRate / 1000.0)), 0);
    return timing;
}

void AutoRelease::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto& a : analyser)
    {
        // Each analyser is cleared and then given new coefficients. Blends start at 1 and are
        // smoothed over 10 ms, and the programme averages run at 40 ms and 8 ms.
        a.clear();
        a.prepare (sampleRate);
    }
    releaseTiming = {};
    releaseBlend.fill (1.0f);
    blendSmoothingCoeff = OnePole::exactCoefficient (sampleRate, 0.010);
    programmeSlow = {};
    programmeFast = {};
    programmeSlowCoeff = OnePole::exactCoefficient (sampleRate, 0.04);
    programmeFastCoeff = OnePole::exactCoefficient (sampleRate, 0.008);
    linkedEnvelope = 0.0f;
    floorRelease = {};
    stats.clear();
}

void AutoRelease::prepareBlock (int compressorType) noexcept
{
    const auto kind = kindForType (compressorType);
    // Each unit's timing comes from the stats gathered before this call, which are then cleared
    // for the next ones.
    for (const auto unit : { linkedUnit, leftUnit, rightUnit })
        releaseTiming[(size_t) unit] = computeTiming (
            kind, stats.maxLevel[(size_t) unit], stats.minGainDb[(size_t) unit], sampleRate, analyser[(size_t) unit]);
    stats.clear();
}

void AutoRelease::restart (const std::array<float, 2>& envelope, bool isStereo) noexcept
{
    analyser[leftUnit].restart (envelope[0]);
    analyser[rightUnit].restart (envelope[1]);
    // The linked unit follows the louder channel in stereo and the left one in mono.
    linkedEnvelope = isStereo ? std::max (envelope[0], envelope[1]) : envelope[0];
    analyser[linkedUnit].restart (linkedEnvelope);
    stats.clear();
}

#if LUMO_STEREO_SSE
// Linked envelope over a run of interleaved left/right inputs, in three passes: programme
// averages, per-sample targets four at a time, then the sequential envelope. The analysis arrays
// are written in groups of four, so they must hold numSamples rounded up to a multiple of four.
void AutoRelease::processLinkedRun (const float* levels,
                                    const float* rectified,
                                    const float* rms,
                                    const float* releaseMs,
                                    int numSamples,
                                    float* envelope,
                                    ReleaseStages& stages,
                                    bool isProgrammeTaken) noexcept
{
    auto& a = analysis;

    // The programme averages, slow and fast of both channels side by side: one step per sample, unless the level
    // detection took them already.
    if (! isProgrammeTaken)
    {
        auto programme = beginProgramme();
        // One left/right pair per sample goes into the low two lanes.
        for (int i = 0; i < numSamples; ++i)
            programme.process (i, _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (rectified + 2 * i)));
        endProgramme (programme);
    }

    // What hangs on the programme alone, four samples at a time: the crest and the steadiness, the stage
    // fractions, the bends and the blends' targets. Lanes past the run's end are computed and left unread.
    {
        const auto& timing = releaseTiming[linkedUnit];
        const auto one = _mm_set1_ps (1.0f), zero = _mm_setzero_ps();
        for (int i = 0; i < numSamples; i += 4)
        {
            const auto pairsOf = [i, numSamples] (const float* values, __m128& l, __m128& r) {
                // a last group short of four samples reads zeros past the run's end, never past the caller's arrays
                alignas (16) float padded[8] = {};
                const auto* source = values + 2 * i;
                if (i + 4 > numSamples)
                {
                    std::copy (source, source + 2 * (numSamples - i), padded);
                    source = padded;
                }
                // Eight interleaved floats split into a left vector of the even ones and a right
                // vector of the odd ones.
                const auto first = _mm_loadu_ps (source), second = _mm_loadu_ps (source + 4);
                l = _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0));
                r = _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1));
            };
            __m128 levelL, levelR, rectL, rectR, rmsL, rmsR;
            pairsOf (levels, levelL, levelR);
            pairsOf (rectified, rectL, rectR);
            pairsOf (rms, rmsL, rmsR);
            // The linked level is the louder channel.
            _mm_store_ps (a.level.data() + i, SimdMath::max (levelL, levelR));

            // Crest per channel is rectified over RMS, limited to 1..4, and 1 where RMS is at most
            // 1e-9.
            const auto crestOf = [one] (__m128 rect, __m128 rmsValue) {
                const auto ratio = StereoLanes::limit (one, _mm_set1_ps (4.0f), _mm_div_ps (rect, rmsValue));
                return StereoLanes::select (_mm_cmple_ps (rmsValue, _mm_set1_ps (1.0e-9f)), one, ratio);
            };
            // The louder crest is mapped to 0..1: a ratio of 2.5 gives 0.5, which makes fraction1
            // 0.30 and fraction2 0.225.
            const auto crest = _mm_div_ps (
                _mm_sub_ps (SimdMath::max (crestOf (rectL, rmsL), crestOf (rectR, rmsR)), one), _mm_set1_ps (3.0f));
            _mm_store_ps (
                a.fraction1.data() + i,
                StereoLanes::limit (_mm_set1_ps (0.05f),
                                    _mm_set1_ps (0.6f),
                                    _mm_add_ps (_mm_set1_ps (0.25f), _mm_mul_ps (_mm_set1_ps (0.1f), crest))));
            _mm_store_ps (
                a.fraction2.data() + i,
                StereoLanes::limit (_mm_set1_ps (0.05f),
                                    _mm_set1_ps (0.5f),
                                    _mm_add_ps (_mm_set1_ps (0.1f), _mm_mul_ps (_mm_set1_ps (0.25f), crest))));

            // The programme holds four floats per sample; transposing four samples' rows gives one
            // vector per quantity.
            auto row0 = _mm_load_ps (a.programme.data() + 4 * i), row1 = _mm_load_ps (a.programme.data() + 4 * i + 4);
            auto row2 = _mm_load_ps (a.programme.data() + 4 * i + 8),
                 row3 = _mm_load_ps (a.programme.data() + 4 * i + 12);
            _MM_TRANSPOSE4_PS (row0, row1, row2, row3); // slow left, slow right, fast left, fast right
            const auto slow = SimdMath::max (row0, row1);
            const auto rise = SimdMath::max (_mm_sub_ps (row2, row0), _mm_sub_ps (row3, row1));
            // Steadiness is slow over slow plus the fast follower's rise above it. No rise gives
            // about 1, a rise equal to slow gives 0.5, and the 1e-20 keeps silence from dividing
            // by zero.
            const auto steadiness = _mm_div_ps (
                slow,
                _mm_add_ps (_mm_add_ps (slow, SimdMath::max (rise, _mm_set1_ps (1.0e-12f))), _mm_set1_ps (1.0e-20f)));
            _mm_store_ps (a.steadiness.data() + i, steadiness);

            // The late bend grows from 0 at steadiness 0.6 to 0.308 at 1, so 0.9 gives 0.231; the
            // compare mask zeroes it at or below 0.6.
            const auto lateSpan = StereoLanes::limit (
                zero, one, _mm_div_ps (_mm_sub_ps (steadiness, _mm_set1_ps (0.6f)), _mm_set1_ps (0.4f)));
            const auto late = _mm_mul_ps (_mm_mul_ps (lateSpan, _mm_set1_ps (0.35f)), _mm_set1_ps (0.88f));
            _mm_store_ps (a.lateBend.data() + i, _mm_and_ps (_mm_cmpgt_ps (steadiness, _mm_set1_ps (0.6f)), late));
            // The early bend grows from 0 at steadiness 0.4 to 0.2 at 0.
            const auto earlySpan = StereoLanes::limit (
                zero, one, _mm_div_ps (_mm_sub_ps (_mm_set1_ps (0.4f), steadiness), _mm_set1_ps (0.4f)));
            const auto early = _mm_mul_ps (earlySpan, _mm_set1_ps (0.2f));
            _mm_store_ps (a.earlyBend.data() + i, _mm_and_ps (_mm_cmplt_ps (steadiness, _mm_set1_ps (0.4f)), early));

            // Crest lowers the attack coefficient by up to 25 % and the fast release by up to 40
            // %; crest 0.5 gives 0.875 and 0.8 of the block's values.
            _mm_store_ps (a.attackTarget.data() + i,
                          _mm_mul_ps (_mm_sub_ps (one, _mm_mul_ps (_mm_set1_ps (0.25f), crest)),
                                      _mm_set1_ps (timing.attackCoeff)));
            _mm_store_ps (a.fastTarget.data() + i,
                          _mm_mul_ps (_mm_sub_ps (one, _mm_mul_ps (_mm_set1_ps (0.4f), crest)),
                                      _mm_set1_ps (timing.fastReleaseCoeff)));
        }
    }

    // The envelope, sample by sample, with the blends' smoothing beside it.
    const auto& timing = releaseTiming[linkedUnit];
    // Three smoothed blends per unit, attack, fast and slow, carried across runs.
    auto* blendValues = releaseBlend.data() + linkedUnit * 3;
    auto attack = blendValues[0], fast = blendValues[1], slow = blendValues[2];
    const auto slowTarget = timing.slowReleaseCoeff, k = blendSmoothingCoeff;
    auto e = linkedEnvelope;
    for (int i = 0; i < numSamples; ++i)
    {
        // Each blend moves towards its target by the 10 ms coefficient every sample, so a block's
        // new timing is approached gradually.
        attack = a.attackTarget[(size_t) i] + (attack - a.attackTarget[(size_t) i]) * k;
        fast = a.fastTarget[(size_t) i] + (fast - a.fastTarget[(size_t) i]) * k;
        slow = slowTarget + (slow - slowTarget) * k;
        stages.stage1Fraction[0] = a.fraction1[(size_t) i];
        stages.stage2Fraction[0] = a.fraction2[(size_t) i];
        // The early bend pulls the fast release towards 0.001, and the late bend pulls the slow
        // release towards 1.
        const Bend bend { attack,
                          fast + (0.001f - fast) * a.earlyBend[(size_t) i],
                          slow + (1.0f - slow) * a.lateBend[(size_t) i] };
        // The floor release comes from the release parameter, limited to 10..1500 ms.
        const auto floorCoefficient = floorRelease.get (sampleRate, juce::jlimit (10.0f, 1500.0f, releaseMs[i]));
        updateEnvelope (0,
                        a.level[(size_t) i],
                        e,
                        bend,
                        timing.holdSamples,
                        a.steadiness[(size_t) i],
                        releaseMs[i],
                        floorCoefficient,
                        stages);
        envelope[i] = e;
    }
    blendValues[0] = attack;
    blendValues[1] = fast;
    blendValues[2] = slow;
    linkedEnvelope = e;
    // After the run every entry of the stage fractions holds the last sample's values; an empty
    // run leaves them unchanged.
    if (numSamples > 0)
    {
        stages.stage1Fraction.fill (a.fraction1[(size_t) numSamples - 1]);
        stages.stage2Fraction.fill (a.fraction2[(size_t) numSamples - 1]);
    }
}
#endif
