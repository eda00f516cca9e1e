#pragma once

#include "ui/UiClock.h"

#include <atomic>

/** A short guard of the window (slot switch, AUTO click, callout reopen): armed for a number of milliseconds and
    active until that much time has passed since the arm. It compares the time elapsed since the arm, never a
    deadline, so the 32-bit millisecond counter wrapping (every 49.7 days of uptime) neither ends a guard early nor
    leaves one stuck. Arm on the message thread; any thread may ask, a parameter listener on the audio thread too. */
class MillisecondGuard
{
public:
    MillisecondGuard() = default;

    void arm (juce::uint32 durationMs) noexcept { armAt (UiClock::nowMs(), durationMs); }
    bool isActive() const noexcept { return isActiveAt (UiClock::nowMs()); }
    void disarm() noexcept { state.store (0, std::memory_order_release); }

    void armAt (juce::uint32 nowMs, juce::uint32 durationMs) noexcept
    {
        state.store (armedFlag | ((juce::uint64) (durationMs & durationMask) << 32) | nowMs, std::memory_order_release);
    }

    bool isActiveAt (juce::uint32 nowMs) const noexcept
    {
        const auto s = state.load (std::memory_order_acquire);

        if ((s & armedFlag) == 0)
            return false;

        const auto armedAtMs = (juce::uint32) (s & 0xffffffffu);
        const auto durationMs = (juce::uint32) ((s >> 32) & durationMask);
        return (juce::uint32) (nowMs - armedAtMs) < durationMs; // unsigned difference: right across the wrap
    }

private:
    // One word, so a reader on another thread never sees the time of one arm with the length of another.
    static constexpr juce::uint64 armedFlag = (juce::uint64) 1 << 63;
    static constexpr juce::uint64 durationMask = 0x7fffffffu;
    std::atomic<juce::uint64> state { 0 };

    JUCE_DECLARE_NON_COPYABLE (MillisecondGuard)
};
