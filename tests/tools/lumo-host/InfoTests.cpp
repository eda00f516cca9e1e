// --info shows each parameter as the plug-in shows it, with its unit, and what --set takes for it.

#include "LumoHostToolTest.h"

namespace lumo::test
{
namespace
{
TEST_F (LumoHostToolTest, InfoShowsDefaultsAndCurrentValuesWithUnitsAndWhatEachTakes)
{
    const auto result = run ({ "--set", "threshold=-24", "--set", "mode=1B", "--set", "outputHpf=80", "--info" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    // id, name, group, default, current, what --set takes
    for (const auto* row :
         { "releaseMs     Release            Compressor  100.00 ms  100.00 ms  a number from 10.00 to 1500.00 ms\n",
           "threshold     Threshold          Compressor  -18.00 dB  -24.00 dB  a number from -40.00 to 0.00 dB\n",
           "kneeHard      Soft Knee          Compressor  Off        Off        on or off\n",
           "mix           Global Mix         Advanced    1.000      1.000      a number from 0.000 to 1.000\n",
           "outputHpf     Output HPF         Advanced    OFF        80 Hz      OFF, or a number from 10 to 20000 Hz\n",
           "mode          Compressor Type    Advanced    3A         1B         3A, 2A, 1B or 0C\n",
           "safeMode      Limiter Mode       Advanced    Safe       Safe       Off, Safe or Aggro\n",
           "scHpf         Sidechain HPF      Advanced    Off        Off        Off, or a number from 10 to 250 Hz\n" })
        EXPECT_TRUE (result.out.contains (row)) << row << "missing from\n" << result.out;
}
} // namespace
} // namespace lumo::test
