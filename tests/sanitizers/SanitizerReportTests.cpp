// A sanitizer's report in a child process fails the test that ran it, even when the child first printed everything
// the test looks for: the output of a run that did its work, or the message of an expected failure with its status.
// The sanitized child exits with a status of its own instead (the test presets and runTool both set it), which no
// check of a success or of an expected failure accepts. Built in the sanitizer builds only.
#include "tests/tools/lumo-host/ToolProcess.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace lumo::test
{
namespace
{
struct Fault
{
    const char* name;   // the child's argument
    const char* report; // what the sanitizer prints
};

void PrintTo (const Fault& fault, std::ostream* os) { *os << fault.name; }

#if defined(__SANITIZE_THREAD__)
const Fault faults[] = { { "race", "WARNING: ThreadSanitizer: data race" } };
#else
const Fault faults[] = {
    { "leak", "ERROR: LeakSanitizer: detected memory leaks" },
    { "divide-by-zero", "runtime error: division by zero" },
    { "float-to-int", "is outside the range of representable values of type 'int'" },
};
#endif

/** What the lumo-host tests check of a run that succeeds, and of one that fails as expected. */
void expectSuccess (const ToolResult& result)
{
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.out.contains ("done")) << result.out;
}

void expectFailure (const ToolResult& result)
{
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.err.contains ("cannot read input.wav")) << result.err;
}

class SanitizerReport : public ::testing::TestWithParam<Fault>
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override { folder.deleteRecursively(); }

    ToolResult runChild (const juce::StringArray& args) const
    {
        return runTool (LUMO_FAULTY_CHILD_PATH, args, { folder, folder });
    }

    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lumo-faulty-", "", false);
};

TEST_P (SanitizerReport, FailsTheTestOfARunThatDidItsWork)
{
    const auto result = runChild ({ GetParam().name });

    EXPECT_TRUE (result.err.contains (GetParam().report)) << result.err;
    EXPECT_EQ (result.exitCode, sanitizerExitCode);
    EXPECT_NONFATAL_FAILURE (expectSuccess (result), "result.exitCode"); // the output alone would have passed
}

TEST_P (SanitizerReport, FailsTheTestOfAnExpectedFailureAfterItsMessage)
{
    const auto result = runChild ({ GetParam().name, "--fail" });
    const auto message = result.err.indexOf ("cannot read input.wav"), report = result.err.indexOf (GetParam().report);

    EXPECT_GE (message, 0) << result.err;
    EXPECT_GT (report, message) << "the report comes after the expected message\n" << result.err;
    EXPECT_EQ (result.exitCode, sanitizerExitCode);
    EXPECT_NONFATAL_FAILURE (expectFailure (result), "result.exitCode"); // the message alone would have passed
}

INSTANTIATE_TEST_SUITE_P (Child, SanitizerReport, ::testing::ValuesIn (faults), [] (const auto& info) {
    return juce::String (info.param.name).removeCharacters ("-").toStdString();
});
} // namespace
} // namespace lumo::test
