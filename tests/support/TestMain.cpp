#include "tests/support/ScopedHome.h"

#include <gtest/gtest.h>

// Our own main: every processor creates its preset folders under HOME, so the whole run gets a fresh home.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    lumo::test::ScopedHome home;
    return RUN_ALL_TESTS();
}
