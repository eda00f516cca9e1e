#include "tests/support/PreparedProcessor.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace
{
using OversizedBlock = lumo::test::PreparedProcessor;

// A VST3 host never sends more samples than it announced (JUCE's wrapper copies into buffers of that size), but
// a host of the processor itself may: such a block must still come out sound.
TEST_F (OversizedBlock, ComesOutFiniteAfterASmallerPrepare)
{
    processor.prepareToPlay (sampleRate, 256);
    const auto first = render (lumo::test::noise (1, 256), 256);
    const auto large = render (lumo::test::noise (2, 4096), 4096);
    const auto after = render (lumo::test::noise (3, 256), 256);

    EXPECT_TRUE (lumo::test::isFiniteAndNormal (first));
    EXPECT_TRUE (lumo::test::isFiniteAndNormal (large));
    EXPECT_TRUE (lumo::test::isFiniteAndNormal (after));
}
} // namespace
