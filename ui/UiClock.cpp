/*
 * Returns milliseconds from a process-wide replaceable function pointer, or from JUCE's counter
 * when none is set.
 */
#include "ui/UiClock.h"

#include <atomic>

namespace
{
std::atomic<UiClock::Source> clockSource { nullptr };
}

juce::uint32 UiClock::nowMs() noexcept
{
    if (const auto source = clockSource.load (std::memory_order_acquire))
        return source();

    return juce::Time::getMillisecondCounter();
}

void UiClock::setSource (Source source) noexcept { clockSource.store (source, std::memory_order_release); }
