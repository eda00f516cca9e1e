/*
 * Checks that each stage's stereo step gives exactly the same sample bits as running its
 * one-channel step on the left and right channels separately. Each case builds two identically
 * prepared copies of a stage and wraps them in a pair of frame functions: the first runs the
 * stereo step on one copy, the second runs the per-channel steps on the other. The test feeds both
 * functions the same bursty noise, one frame at a time, and compares the results bit by bit. Some
 * cases share a counter or selector between the two functions, which relies on the stereo function
 * being called first for every frame.
 */
#include "engine/stages/Drive.h"
#include "engine/stages/LevelDetector.h"
#include "engine/stages/Limiter.h"
#include "engine/stages/OutputFilters.h"
#include "engine/stages/ToneEqualiser.h"
#include "engine/stages/Transformer.h"
#include "engine/stages/dsp/Biquad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#if LUMO_STEREO_SSE

namespace
{
// The single sample rate at which every stage in these cases is prepared.
constexpr double rate = 48000.0;

using Frame = std::array<float, 2>;
using FrameFunction = std::function<Frame (Frame)>;

/** One stage twice over: a stereo step on one copy, the one-channel steps on the other. */
struct StereoCase
{
    const char* name;
    // Each call builds fresh stages and returns them as (stereo, per-channel); the lambdas keep
    // the stages alive through captured shared pointers, so filter and ramp state carries over
    // from one frame to the next.
    std::function<std::pair<FrameFunction, FrameFunction>()> make;
};

Frame unpack (__m128 v) { return { { StereoLanes::left (v), StereoLanes::right (v) } }; }

bool isSameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

/** Independent noise per channel in bursts: quiet, loud enough to clip, silent, and a loud one-sided stretch. */
Frame testFrame (juce::Random& random, int i)
{
    const float levels[] = { 0.05f, 1.6f, 0.0f, 0.7f };
    // The level changes every 700 frames and cycles through all four levels every 2800. For
    // example, i = 1500 gives 1500 / 700 = 2, which selects silence.
    const auto level = levels[(i / 700) % 4];
    // Left is spread over [-level, level). Right is never negative, and it is scaled by 0.3 in the
    // first 700 frames of every 1400; for example, i = 1500 gives 1500 % 1400 = 100, so the 0.3
    // factor applies.
    return { { level * (2.0f * random.nextFloat() - 1.0f),
               level * (i % 1400 < 700 ? 0.3f : 1.0f) * random.nextFloat() } };
}

template <typename Stage>
std::pair<std::shared_ptr<Stage>, std::shared_ptr<Stage>> twoOf (const std::function<void (Stage&)>& prepare)
{
    // Both copies go through the same prepare call, so they start in identical state and any later
    // difference comes from the processing path alone.
    auto a = std::make_shared<Stage>(), b = std::make_shared<Stage>();
    prepare (*a);
    prepare (*b);
    return { a, b };
}

/** The stereo step against the two one-channel steps of a stage that advances its ramps once per frame. */
template <typename Stage>
std::pair<FrameFunction, FrameFunction> advancingStage (const std::function<void (Stage&)>& prepare)
{
    // The copies are bound to new names in the capture lists because a C++17 lambda cannot capture
    // a structured binding directly.
    auto [a, b] = twoOf<Stage> (prepare);
    return std::make_pair (FrameFunction ([a = a] (Frame x) {
                               // Both sides call advance before processing, so each copy's ramps
                               // move exactly once per frame and the two stay in lockstep.
                               a->advance();
                               return unpack (a->processStereo (StereoLanes::load (x[0], x[1])));
                           }),
                           FrameFunction ([b = b] (Frame x) {
                               b->advance();
                               return Frame { { b->processSample (0, x[0]), b->processSample (1, x[1]) } };
                           }));
}

const StereoCase stereoCases[] = {
    { "biquad",
      [] {
          // A single filter design shared by both copies: a peak at 3 kHz, Q 0.7, gain 2.
          const auto design = juce::IIRCoefficients::makePeakFilter (rate, 3000.0, 0.7, 2.0f);
          auto [a, b] = twoOf<StereoBiquad> ([&design] (StereoBiquad& f) { f.setCoefficients (design); });
          return std::make_pair (
              FrameFunction ([a = a] (Frame x) { return unpack (a->processStereo (StereoLanes::load (x[0], x[1]))); }),
              FrameFunction ([b = b] (Frame x) {
                  return Frame { { b->processSample (0, x[0]), b->processSample (1, x[1]) } };
              }));
      } },
    { "transformer shape",
      [] {
          // Only the static shaping functions are called here, so this case holds no state between
          // frames.
          return std::make_pair (FrameFunction ([] (Frame x) {
                                     return unpack (
                                         Transformer::transformerShapeStereo (StereoLanes::load (x[0], x[1]), 0.85f));
                                 }),
                                 FrameFunction ([] (Frame x) {
                                     return Frame { { Transformer::transformerShape (x[0], 0.85f),
                                                      Transformer::transformerShape (x[1], 0.85f) } };
                                 }));
      } },
    { "drive",
      [] {
          auto [a, b] = twoOf<Drive> ([] (Drive& d) {
              d.prepare (rate);
              d.setTypeWeights (1.07f, 1.06f);
              d.snap (0.8f);
          });
          return std::make_pair (
              FrameFunction ([a = a] (Frame x) {
                  a->advance();
                  // The second argument gives each lane a different value (1.001 left, 0.999
                  // right), matching the third argument of the per-channel calls. A lane swapped
                  // inside the stereo step would show up as a mismatch.
                  return unpack (a->processStereo (StereoLanes::load (x[0], x[1]), StereoLanes::load (1.001f, 0.999f)));
              }),
              FrameFunction ([b = b] (Frame x) {
                  b->advance();
                  return Frame { { b->processSample (0, x[0], 1.001f), b->processSample (1, x[1], 0.999f) } };
              }));
      } },
    { "limiter",
      [] {
          return advancingStage<Limiter> ([] (Limiter& l) {
              l.prepare (rate, Limiter::aggro);
              l.prepareBlock();
          });
      } },
    { "output filters",
      [] {
          return advancingStage<OutputFilters> ([] (OutputFilters& f) {
              f.prepare (rate);
              f.snap (30.0f, 16000.0f);
              f.resetFilters();
          });
      } },
    { "tone equaliser with a crossfade",
      [] {
          auto [a, b] = twoOf<ToneEqualiser> ([] (ToneEqualiser& t) {
              t.prepare (rate);
              t.resetBanks (-2.0f, 4.0f, 3.0f);
          });
          // A frame counter shared by both functions but advanced only on the stereo side.
          auto count = std::make_shared<int> (0);
          return std::make_pair (FrameFunction ([a = a, b = b, count] (Frame x) {
                                     // the stereo side runs first: it starts the same crossfade in both copies
                                     if (++*count == 1400)
                                         for (auto* t : { a.get(), b.get() })
                                             t->update (3.0f, -1.0f, 0.0f);
                                     a->advance();
                                     // The frame returned is x itself after processStereo has been
                                     // given its two elements.
                                     a->processStereo (x[0], x[1]);
                                     return x;
                                 }),
                                 FrameFunction ([b = b] (Frame x) {
                                     b->advance();
                                     return Frame { { b->processSample (0, x[0]), b->processSample (1, x[1]) } };
                                 }));
      } },
    { "level detector",
      [] {
          auto [a, b] = twoOf<LevelDetector> ([] (LevelDetector& d) {
              d.prepare (rate, 3, false);
              d.setBlockTarget (true); // the peak/RMS blend ramps
          });
          // Builds a frame from one field of each channel's result: 0 picks rectified, 1 picks
          // rms, anything else picks level.
          const auto pack = [] (const LevelDetector::ChannelLevel& l, const LevelDetector::ChannelLevel& r, int which) {
              const auto pick = [which] (const LevelDetector::ChannelLevel& c) {
                  return which == 0 ? c.rectified : which == 1 ? c.rms : c.level;
              };
              return Frame { { pick (l), pick (r) } };
          };
          // The stereo side advances this selector first and the per-channel side only reads it,
          // so both compare the same field for a given frame. The sequence runs 1, 2, 0, 1, …,
          // which means the first frame compares rms.
          auto field = std::make_shared<int> (0);
          return std::make_pair (FrameFunction ([a = a, pack, field] (Frame x) {
                                     a->advance();
                                     const auto levels = a->processStereo (
                                         StereoLanes::load (x[0], x[1]), StereoLanes::load (1.0f, 0.998f), true, true);
                                     *field = (*field + 1) % 3; // each field is compared in turn
                                     return pack (levels[0], levels[1], *field);
                                 }),
                                 FrameFunction ([b = b, pack, field] (Frame x) {
                                     b->advance();
                                     // The per-channel values 1.0 and 0.998 match the two lanes
                                     // loaded on the stereo side.
                                     const auto left = b->processChannel (0, x[0], 1.0f, true, true);
                                     const auto right = b->processChannel (1, x[1], 0.998f, true, true);
                                     return pack (left, right, *field);
                                 }));
      } },
};
} // namespace

// The stereo steps promise the same samples as the one-channel steps, to the bit: any change in the order of an
// operation in one lane shows up here long before anyone could hear it.
TEST (StereoLanes, StereoStepsMatchTheOneChannelStepsBitForBit)
{
    // Every case gets new stages and the same seed of 11, so all cases see the same input
    // sequence.
    for (const auto& stereoCase : stereoCases)
    {
        SCOPED_TRACE (stereoCase.name);
        auto [stereo, perChannel] = stereoCase.make();
        juce::Random random (11);
        auto mismatches = 0;
        // 5600 frames cover the four-level cycle twice and pass the crossfade started at frame
        // 1400.
        for (int i = 0; i < 5600; ++i)
        {
            const auto x = testFrame (random, i);
            const auto s = stereo (x);
            const auto p = perChannel (x);
            for (size_t c = 0; c < 2; ++c)
                if (! isSameBits (s[c], p[c]) && mismatches++ < 3)
                    ADD_FAILURE() << "sample " << i << ", channel " << c << ": " << s[c] << " vs " << p[c];
        }
        // Fails whenever any mismatch occurred, including ones beyond the three that were printed.
        EXPECT_EQ (mismatches, 0);
    }
}

#endif
