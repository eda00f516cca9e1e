#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** What the engine publishes for the meters at the end of every block: written on the audio thread, read by
    the meters' timers on the message thread without a lock. */
struct MeterReadings
{
    std::array<std::atomic<float>, 2> outputLevelDb { { -100.0f, -100.0f } }; // output peak, -100 when silent
    std::array<std::atomic<float>, 2> gainReductionDb { { 0.0f, 0.0f } };     // 0 or below
    std::atomic<int> meterUpdateCount { 0 };

    /** Four relaxed stores, then the counter with release order, so a reader that sees the new count with an
        acquire load also sees the four values that belong to it. */
    void publish (float leftLevelDb, float rightLevelDb, float leftReductionDb, float rightReductionDb) noexcept
    {
        outputLevelDb[0].store (leftLevelDb, std::memory_order_relaxed);
        outputLevelDb[1].store (rightLevelDb, std::memory_order_relaxed);
        gainReductionDb[0].store (leftReductionDb, std::memory_order_relaxed);
        gainReductionDb[1].store (rightReductionDb, std::memory_order_relaxed);
        meterUpdateCount.fetch_add (1, std::memory_order_release);
    }

    /** One last change that reads as silence, so watching meters fall quiet when playback stops. */
    void publishSilence() noexcept { publish (-100.0f, -100.0f, 0.0f, 0.0f); }
};

/** The automatic gain's state as the developer panel shows it: each value a relaxed atomic, since the panel
    reads them on the message thread while the audio thread writes them. */
struct AutoGainReadings
{
    std::array<std::atomic<float>, 2> gain { { 1.0f, 1.0f } };
    std::array<std::atomic<float>, 2> target { { 1.0f, 1.0f } };
    std::array<std::atomic<float>, 2> inputCompDb { { 0.0f, 0.0f } };
    std::atomic<int> fastHold { 0 };

    void store (const std::array<float, 2>& gains,
                const std::array<float, 2>& targets,
                const std::array<float, 2>& compensationsDb,
                int fastHoldSamples) noexcept
    {
        for (size_t c = 0; c < 2; ++c)
        {
            gain[c].store (gains[c], std::memory_order_relaxed);
            target[c].store (targets[c], std::memory_order_relaxed);
            inputCompDb[c].store (compensationsDb[c], std::memory_order_relaxed);
        }
        fastHold.store (fastHoldSamples, std::memory_order_relaxed);
    }

    void reset() noexcept { store ({ 1.0f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f }, 0); }

    /** Built fresh on each call, on the message thread (allocates). */
    juce::String toDebugText() const
    {
        const auto show = [] (const std::atomic<float>& v, int decimals) {
            return juce::String (v.load (std::memory_order_relaxed), decimals);
        };
        return "AG dbg\n" + juce::String ("gain L/R ") + show (gain[0], 3) + " / " + show (gain[1], 3) + "\n"
               + "target L/R " + show (target[0], 3) + " / " + show (target[1], 3) + "\n" + "input comp L/R "
               + show (inputCompDb[0], 2) + " / " + show (inputCompDb[1], 2) + " dB\n" + "fast "
               + juce::String (fastHold.load (std::memory_order_relaxed));
    }
};
