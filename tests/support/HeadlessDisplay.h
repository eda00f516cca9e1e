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

/** A plain window of another program on the current screen (the host's own window, say), made without JUCE on a
    connection of its own: when it takes the keyboard focus, this process's windows lose it the way they do when the
    user clicks into the host. Message thread; gone with the object. */
class ForeignWindow
{
public:
    ForeignWindow();
    ~ForeignWindow();

    /** Maps the window and gives it the keyboard focus; false when the screen refused. */
    bool takeFocus();

private:
    void* display = nullptr; // Xlib's Display, kept opaque: its header's macros clash with JUCE's names
    unsigned long window = 0;

    JUCE_DECLARE_NON_COPYABLE (ForeignWindow)
};
} // namespace lumo::test
