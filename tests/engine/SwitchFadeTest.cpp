/*
 * Tests the switch fade's gain, which stays at 1 while idle. begin() dips the gain to silence and
 * back up over about 10 ms each way. A begin() during the dip turns the gain down again from its
 * current value, and snap() ends the fade at once.
 */
#include "engine/SwitchFade.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Collects the per-sample gains that next() returns.
std::vector<float> run (SwitchFade& fade, int samples)
{
    std::vector<float> values;
    for (int i = 0; i < samples; ++i)
        values.push_back (fade.next());
    return values;
}
} // namespace

TEST (SwitchFade, DipsToSilenceAndBackInAboutTenMillisecondsEach)
{
    SwitchFade fade;
    fade.prepare (48000.0);
    EXPECT_EQ (run (fade, 10), std::vector<float> (10, 1.0f)); // open while idle

    fade.begin();
    const auto values = run (fade, 2000);
    const auto lowest = std::min_element (values.begin(), values.end());
    EXPECT_LE (*lowest, 0.001f);
    // 480 samples is 10 ms at 48 kHz.
    EXPECT_NEAR (std::distance (values.begin(), lowest), 480, 5); // 10 ms down
    const auto reopened = std::find (values.begin(), values.end(), 1.0f);
    ASSERT_NE (reopened, values.end());
    EXPECT_NEAR (std::distance (lowest, reopened), 480, 10); // 10 ms up, then exactly open
    EXPECT_TRUE (std::all_of (reopened, values.end(), [] (float v) { return v == 1.0f; }));
    EXPECT_FALSE (fade.isFading());
}

TEST (SwitchFade, ASwitchDuringTheDipRestartsFromTheCurrentValue)
{
    SwitchFade fade;
    fade.prepare (48000.0);
    fade.begin();
    // 480 samples down plus 240 of the 480 samples back up puts the gain about half way.
    const auto rising = run (fade, 480 + 240).back(); // half way back up
    EXPECT_NEAR (rising, 0.5f, 0.02f);

    fade.begin();
    const auto after = run (fade, 2000);
    EXPECT_LT (after.front(), rising);         // turns down at once
    EXPECT_GT (after.front(), rising - 0.01f); // without a jump
    const auto lowest = std::min_element (after.begin(), after.end());
    EXPECT_LE (*lowest, 0.001f);
    EXPECT_EQ (after.back(), 1.0f);
}

TEST (SwitchFade, SnapOpensAtOnce)
{
    SwitchFade fade;
    fade.prepare (44100.0);
    fade.begin();
    run (fade, 100);
    fade.snap();
    EXPECT_FALSE (fade.isFading());
    EXPECT_EQ (fade.next(), 1.0f);
}
