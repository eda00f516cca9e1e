#pragma once

#include <juce_core/juce_core.h>

namespace lumo::test
{
/** Points HOME at a fresh temporary folder for its lifetime, then restores HOME and removes the folder. */
class ScopedHome
{
public:
    ScopedHome();
    ~ScopedHome();

    juce::File getHome() const { return home; }

private:
    juce::File home;
    juce::String previousHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};
} // namespace lumo::test
