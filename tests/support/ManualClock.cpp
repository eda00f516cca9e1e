/*
 * Swaps UiClock's time source for one shared atomic counter that tests set and advance by hand.
 * The constructor installs the counter and the destructor removes it, so only one ManualClock may
 * be alive at a time.
 */
#include "tests/support/ManualClock.h"

#include <atomic>

namespace lumo::test
{
namespace
{
std::atomic<juce::uint32> manualNow { 0 };

juce::uint32 readManualNow() noexcept { return manualNow.load(); }
} // namespace

ManualClock::ManualClock (juce::uint32 startMs)
{
    manualNow = startMs;
    UiClock::setSource (&readManualNow);
}

ManualClock::~ManualClock() { UiClock::setSource (nullptr); }

void ManualClock::advance (juce::uint32 milliseconds) noexcept
{
    manualNow += milliseconds; // wraps like the real counter
}

void ManualClock::set (juce::uint32 nowMs) noexcept { manualNow = nowMs; }

juce::uint32 ManualClock::now() const noexcept { return manualNow.load(); }
} // namespace lumo::test
