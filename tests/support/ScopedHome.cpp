#include "tests/support/ScopedHome.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>

namespace lumo::test
{
namespace
{
int removeEntry (const char* path, const struct stat*, int, struct FTW*)
{
    (void) std::remove (path);
    return 0; // on to the next, whatever this one did
}
} // namespace

ScopedHome::ScopedHome()
{
    if (const auto* current = std::getenv ("HOME"))
    {
        hadHome = true;
        previousHome = current;
    }
    home = juce::File::createTempFile ("lumo-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

ScopedHome::~ScopedHome()
{
    if (hadHome)
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");
    // By the bytes of each name: a test may leave names that are not UTF-8, which JUCE's own listing cannot read.
    (void) ::nftw (home.getFullPathName().toRawUTF8(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}
} // namespace lumo::test
