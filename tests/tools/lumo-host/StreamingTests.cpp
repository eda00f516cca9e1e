// A render streams: memory stays the same whatever the length, a terminal shows progress, and every render ends
// with one summary line.

#include "LumoHostToolTest.h"

namespace lumo::test
{
namespace
{
// Two minutes of stereo at 48 kHz is a 46 MB file: a render that held it would grow by that much at least.
TEST_F (LumoHostToolTest, MemoryStaysFlatWhateverTheLength)
{
    const auto brief = run ({ "--out", "brief.wav", "--seconds", "1" });
    const auto generated = run ({ "--out", "long.wav", "--seconds", "120" });
    const auto fromFile = run ({ "--in", "long.wav", "--out", "again.wav" });
    ASSERT_EQ (brief.exitCode, 0) << brief.err;
    ASSERT_EQ (generated.exitCode, 0) << generated.err;
    ASSERT_EQ (fromFile.exitCode, 0) << fromFile.err;

    const auto fileKb = file ("long.wav").getSize() / 1024;
    ASSERT_GT (fileKb, 40000);
    EXPECT_LT (generated.peakMemoryKb, brief.peakMemoryKb + fileKb / 4) << "a 120 s render held too much";
    EXPECT_LT (fromFile.peakMemoryKb, brief.peakMemoryKb + fileKb / 4) << "a 120 s file was held while rendering";
    EXPECT_EQ (file ("again.wav").getSize(), file ("long.wav").getSize());
}

TEST_F (LumoHostToolTest, ShowsProgressOnATerminal)
{
    const auto result = run ({ "--out", "out.wav", "--seconds", "5" }, true);

    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.err.contains ("\rrendering   0%")) << result.err;
    EXPECT_TRUE (result.err.contains ("\rrendering 100%")) << result.err;
    EXPECT_TRUE (result.err.contains ("x real time")) << result.err;
    EXPECT_TRUE (result.err.endsWith ("\r\033[K")) << "the progress line is not cleared at the end";
    EXPECT_TRUE (result.out.contains ("rendered 5.000 s")) << result.out;
}

TEST_F (LumoHostToolTest, EndsEveryRenderWithOneSummaryLineAndNoProgressInALog)
{
    const auto result = run ({ "--out", "out.wav", "--channels", "1", "--block", "333" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.err.isEmpty()) << result.err;

    const auto lines = juce::StringArray::fromLines (result.out.trimEnd());
    ASSERT_EQ (lines.size(), 1) << result.out;
    const auto& summary = lines[0];
    EXPECT_TRUE (summary.startsWith ("rendered 2.000 s (96000 frames x 1 channel at 48000 Hz, blocks of 333) in "))
        << summary;
    EXPECT_TRUE (summary.contains ("x real time, peak -")) << summary;
    EXPECT_TRUE (summary.endsWith (" dBFS: " + file ("out.wav").getFullPathName())) << summary;
}
} // namespace
} // namespace lumo::test
