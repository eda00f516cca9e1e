#include "editor/MillisecondGuard.h"

#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

namespace
{
TEST (MillisecondGuard, IsActiveForItsLengthAfterTheArmAcrossTheCounterWrap)
{
    struct Case
    {
        juce::uint32 armedAt, now;
        bool active;
    };
    constexpr juce::uint32 top = 0xffffffffu;
    const Case cases[] = {
        { 1000, 1000, true },      { 1000, 1249, true }, { 1000, 1250, false }, // over after exactly its length
        { top - 100, top, true },                                               // armed just before the wrap
        { top - 100, 148, true },                                               // 249 ms later, the counter has wrapped
        { top - 100, 149, false }, { top, 0, true },     { 5, top, false },     // long over, not a time before the arm
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "armed at " << c.armedAt << ", now " << c.now);
        MillisecondGuard guard;
        guard.armAt (c.armedAt, 250);
        EXPECT_EQ (guard.isActiveAt (c.now), c.active);
    }
}

TEST (MillisecondGuard, StartsDisarmedAndCanBeDisarmed)
{
    lumo::test::ManualClock clock (100);
    MillisecondGuard guard;
    EXPECT_FALSE (guard.isActive()); // even right after the counter started

    guard.arm (250);
    EXPECT_TRUE (guard.isActive());
    guard.disarm();
    EXPECT_FALSE (guard.isActive());

    guard.arm (250);
    clock.advance (249);
    EXPECT_TRUE (guard.isActive());
    clock.advance (1);
    EXPECT_FALSE (guard.isActive());
}
} // namespace
