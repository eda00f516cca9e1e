#pragma once

#include "ui/UiClock.h"

namespace lumo::test
{
/** Takes over UiClock for its lifetime: time stands still until the test moves it. */
class ManualClock
{
public:
    explicit ManualClock (juce::uint32 startMs = 1000000);
    ~ManualClock();

    void advance (juce::uint32 milliseconds) noexcept;
    void set (juce::uint32 nowMs) noexcept;
    juce::uint32 now() const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (ManualClock)
};
} // namespace lumo::test
