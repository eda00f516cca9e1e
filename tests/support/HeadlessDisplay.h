#pragma once

#include <juce_core/juce_core.h>

namespace lumo::test
{
/** A private Xvfb server for one test process: started by the constructor, which points DISPLAY at it and interns
    the window-manager atoms a bare server lacks (JUCE's X11 code fails on them otherwise), stopped by the
    destructor. Each window test runs in a process of its own, so each gets a clean screen, focus and clipboard. */
class HeadlessDisplay
{
public:
    HeadlessDisplay();
    ~HeadlessDisplay();

    bool isRunning() const noexcept { return serverPid > 0 && displayName.isNotEmpty(); }
    juce::String getDisplayName() const { return displayName; }

private:
    void tryStart (int number);

    int serverPid = -1;
    juce::String displayName;

    JUCE_DECLARE_NON_COPYABLE (HeadlessDisplay)
};
} // namespace lumo::test
