/*
 * Checks that the bypass crossfades over about 20 ms from the processed sample, the second
 * argument, to the dry input, the first, and back again, and that the output is exact at each end.
 */
#include "engine/stages/BypassFade.h"

#include <gtest/gtest.h>

TEST (BypassFade, CrossfadesToTheDryInputAndIsExactOnceDone)
{
    BypassFade bypass;
    bypass.prepare (48000.0);
    bypass.snap (false);
    bypass.setBlockTarget (true);

    bypass.advance();
    const auto first = bypass.process (0.1f, 0.9f);
    EXPECT_GT (first, 0.85f); // a fade, not a jump

    // 960 samples is 20 ms at 48 kHz.
    for (int i = 1; i < 960; ++i) // 20 ms
        bypass.advance();
    EXPECT_EQ (bypass.process (0.123456f, 0.9f), 0.123456f);

    bypass.setBlockTarget (false);
    for (int i = 0; i < 960; ++i)
        bypass.advance();
    EXPECT_EQ (bypass.process (0.1f, 0.9f), 0.9f);
}
