#include "engine/ParameterIds.h"
#include "plugin/LUMOAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <vector>

// The engine's sound, held against renders of a fixed set of settings made before the engine's speed work:
// every compressor type at its defaults, automatic release, every stage engaged, and silence. The speed work
// may reorder the arithmetic and replace a logarithm or a power by a close approximation, but the difference
// from these renders must stay at least 100 dB below each render's peak (90 dB with the tone stages engaged),
// and its RMS 100 dB below full scale.
//
// The renders are raw little-endian float32 files, the left channel followed by the right. After an intended
// change of the sound, run this test once with LUMO_WRITE_REFERENCE_RENDERS=1 to write them again.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numFrames = 14400; // 0.3 s, ending in a part block
constexpr float toleranceDb = -100.0f;
// The tone section's float shelves lift and cut rounding differences along with the signal: with them engaged the
// largest difference may come to 90 dB below the peak, where every render without them stays at least 120 dB below.
constexpr float toneStagesToleranceDb = -90.0f;
constexpr float rmsToleranceDb = -100.0f; // the difference's RMS against full scale, with or without them

/** A stereo test signal made of plain arithmetic only (no library sine), so it is the same on every machine:
    quiet detail under the threshold, a loud passage with clicks, a release into a moderate level, a part with
    transients, and a silent tail. */
juce::AudioBuffer<float> testSignal()
{
    juce::AudioBuffer<float> signal (2, numFrames);
    // two sine oscillators per channel by the recurrence y[n] = 2 cos(w) y[n-1] - y[n-2]
    struct Oscillator
    {
        double twoCos, previous, current;
        double next() noexcept
        {
            const auto value = twoCos * current - previous;
            previous = current;
            current = value;
            return value;
        }
    };
    // 2 cos (2 pi f / 48000) and sin (2 pi f / 48000) for 220, 3300, 330 and 2700 Hz, written out
    Oscillator oscillators[2][2] = {
        { { 1.9991707363874793, 0.0, 0.02879395236826347 }, { 1.8162863476501625, 0.0, 0.41865973753742813 } },
        { { 1.99813431805419, 0.0, 0.04318346620559032 }, { 1.8763826718449683, 0.0, 0.346117057077493 } },
    };
    std::uint32_t noiseState = 12345u;
    const auto noise = [&noiseState] {
        noiseState = noiseState * 1664525u + 1013904223u;
        return (double) (noiseState >> 8) / 16777216.0 - 0.5;
    };
    for (int i = 0; i < numFrames; ++i)
    {
        const auto level = i < 3000 ? 0.03 : i < 7000 ? 0.9 : i < 10000 ? 0.1 : i < 12500 ? 0.5 : 0.0;
        const auto click = (i % 2400) < 6 && i < 12500 ? 0.7 : 0.0;
        for (int c = 0; c < 2; ++c)
        {
            const auto tone = 0.6 * oscillators[c][0].next() + 0.3 * oscillators[c][1].next();
            signal.setSample (c, i, (float) (level * (tone + click) + (level > 0.0 ? 0.01 * noise() : 0.0)));
        }
    }
    return signal;
}

/** A drift that moves every block, so the drift factors take part; the processor's own drift is random. */
DriftSnapshot driftForBlock (int block)
{
    DriftSnapshot snapshot;
    for (size_t entry = 0; entry <= DriftSnapshot::releaseTime; ++entry)
        snapshot.values[entry] = 1.0f + 0.001f * (float) (((block * 7 + (int) entry * 3) % 11) - 5) / 5.0f;
    snapshot.values[DriftSnapshot::thresholdOffsetDb] = 0.02f * (float) ((block % 5) - 2) / 2.0f;
    return snapshot;
}

struct ReferenceCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    bool isOutputColourOn = false;
    bool hasDrift = false;
    bool hasToneStages = false;
};

std::vector<ReferenceCase> referenceCases()
{
    using namespace ParamIds;
    const std::vector<std::pair<const char*, float>> everyStage {
        { drive, 0.7f },      { trafoOn, 1.0f },       { depth, 3.0f },      { tilt, -2.0f },
        { clarity, 4.0f },    { detail, 5.0f },        { autoGainOn, 1.0f }, { autoRelease, 1.0f },
        { outputHpf, 30.0f }, { outputLpf, 16000.0f }, { safeMode, 2.0f },   { mix, 0.8f },
    };
    return {
        { "type0", { { mode, 0.0f } } },
        { "type1", { { mode, 1.0f } } },
        { "type2", { { mode, 2.0f } } },
        { "type3", { { mode, 3.0f } } },
        { "autoRelease", { { autoRelease, 1.0f } } },
        { "everyStage", everyStage, true, true, true },
    };
}

class ReferenceRender : public ::testing::Test
{
protected:
    /** The engine alone, prepared after the settings, with the test's drift in place of the processor's. */
    juce::AudioBuffer<float> render (const ReferenceCase& referenceCase, juce::AudioBuffer<float> audio)
    {
        LUMOAudioProcessor processor;
        for (const auto& [id, value] : referenceCase.settings)
        {
            auto* parameter = processor.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        processor.prepareToPlay (sampleRate, blockSize);
        auto& engine = *processor.getEngine();
        engine.v3Enabled.store (referenceCase.isOutputColourOn);

        juce::MidiBuffer midi;
        for (int start = 0, block = 0; start < audio.getNumSamples(); start += blockSize, ++block)
        {
            engine.driftSnapshot = referenceCase.hasDrift ? driftForBlock (block) : DriftSnapshot {};
            const auto length = std::min (blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, length);
            engine.process (part, midi);
        }
        return audio;
    }

    static juce::File fileFor (const ReferenceCase& referenceCase)
    {
        return juce::File (LUMO_REFERENCE_RENDER_DIR).getChildFile (juce::String (referenceCase.name) + ".f32");
    }

    static bool isWriting() { return std::getenv ("LUMO_WRITE_REFERENCE_RENDERS") != nullptr; }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

std::vector<float> planar (const juce::AudioBuffer<float>& audio)
{
    std::vector<float> samples;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        samples.insert (samples.end(), audio.getReadPointer (c), audio.getReadPointer (c) + audio.getNumSamples());
    return samples;
}

std::vector<float> readFloats (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return {};
    std::vector<float> samples (data.getSize() / sizeof (float));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + i * 4);
        std::memcpy (&samples[i], &bits, sizeof (float));
    }
    return samples;
}

void writeFloats (const juce::File& file, const std::vector<float>& samples)
{
    juce::MemoryOutputStream out;
    for (const auto sample : samples)
        out.writeFloat (sample); // little-endian
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize())) << file.getFullPathName();
}
} // namespace

TEST_F (ReferenceRender, EachSettingStaysWithin100DbOfItsReference)
{
    const auto in = testSignal();
    for (const auto& referenceCase : referenceCases())
    {
        SCOPED_TRACE (referenceCase.name);
        const auto rendered = planar (render (referenceCase, in));
        if (isWriting())
        {
            writeFloats (fileFor (referenceCase), rendered);
            continue;
        }

        const auto reference = readFloats (fileFor (referenceCase));
        ASSERT_EQ (reference.size(), rendered.size()) << fileFor (referenceCase).getFullPathName();
        auto peak = 0.0f, worst = 0.0f;
        auto sumOfSquares = 0.0;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (rendered[i])) << "sample " << i;
            peak = std::max (peak, std::abs (reference[i]));
            const auto difference = rendered[i] - reference[i];
            worst = std::max (worst, std::abs (difference));
            sumOfSquares += (double) difference * difference;
        }
        ASSERT_GT (peak, 0.1f); // the reference holds sound, not a failed render
        const auto differenceDb = worst > 0.0f ? 20.0f * std::log10 (worst / peak) : -400.0f;
        EXPECT_LE (differenceDb, referenceCase.hasToneStages ? toneStagesToleranceDb : toleranceDb);
        const auto rms = std::sqrt (sumOfSquares / (double) reference.size());
        const auto rmsDb = rms > 0.0 ? 20.0 * std::log10 (rms) : -400.0;
        EXPECT_LE (rmsDb, rmsToleranceDb);
        std::cout << "[ reference ] " << referenceCase.name << ": largest difference " << differenceDb
                  << " dB of the peak, RMS " << rmsDb << " dBFS\n";
    }
}

TEST_F (ReferenceRender, SilenceStaysExactlySilentWithEveryStageEngaged)
{
    auto everyStage = referenceCases().back();
    juce::AudioBuffer<float> silence (2, numFrames);
    silence.clear();
    const auto out = render (everyStage, silence);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numFrames; ++i)
            ASSERT_EQ (out.getSample (c, i), 0.0f) << "channel " << c << ", sample " << i;
}
