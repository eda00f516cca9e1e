#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** An invisible click catcher over the whole window: every press anywhere on it is reported, nothing is drawn.
    Message thread. */
class ClickDismissOverlay : public juce::Component
{
public:
    ClickDismissOverlay();

    void mouseDown (const juce::MouseEvent& e) override;
    bool hitTest (int, int) override { return true; }
    void paint (juce::Graphics&) override {}

    std::function<void (const juce::MouseEvent&)> onMouseDown;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickDismissOverlay)
};
