#include "tests/support/ScopedHome.h"

#include <cstdlib>

namespace lumo::test
{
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
    home.deleteRecursively();
}
} // namespace lumo::test
