// The suite never runs with the HOME of whoever runs it: the preset store writes below HOME, and a test's presets
// and reinstalled factory files must not land in a real user's preset folder.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace
{
/** HOME as this process was started with it, before any test main pointed it elsewhere. */
juce::String startingHome()
{
    // Read as a stream: the file reports a size of 0.
    std::ifstream stream ("/proc/self/environ", std::ios::binary);
    std::string variable;
    while (std::getline (stream, variable, '\0'))
        if (variable.rfind ("HOME=", 0) == 0)
            return juce::String (juce::CharPointer_UTF8 (variable.c_str() + 5));
    return {};
}

juce::String realPath (const juce::String& path)
{
    char resolved[PATH_MAX];
    return ::realpath (path.toRawUTF8(), resolved) != nullptr ? juce::String (juce::CharPointer_UTF8 (resolved)) : path;
}
} // namespace

TEST (SuiteHome, IsAFolderOfItsOwnNotTheUsersHome)
{
    const auto home = startingHome();
    ASSERT_TRUE (home.isNotEmpty()) << "the suite runs without HOME";

    const auto* account = ::getpwuid (::getuid());
    ASSERT_NE (account, nullptr);
    EXPECT_NE (realPath (home), realPath (account->pw_dir)) << "the suite runs with the user's own HOME (" << home
                                                            << "): run it through ctest, which sets a HOME of its own";
}
