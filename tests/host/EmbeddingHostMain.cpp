#include "EmbeddingHost.h"

#include "tests/support/HeadlessDisplay.h"
#include "tests/support/ScopedHome.h"

#include <gtest/gtest.h>

#include <cstring>

#include <X11/Xlib.h> // last: its macros clash with the names above

// The embedding host's tests: a private X server and a fresh HOME for each process, X made thread-safe as a GTK host
// makes it, and the host's X error handler, which ends the process on any error, installed before any plug-in loads.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS(); // listing needs no screen

    XInitThreads();
    const lumo::test::HeadlessDisplay display;

    if (! display.isRunning())
    {
        fprintf (stderr, "could not start Xvfb for the embedding host (setup.sh installs it)\n");
        return 1;
    }

    const lumo::test::ScopedHome home;
    lumo::host::installFatalXErrorHandler();
    return RUN_ALL_TESTS();
}
