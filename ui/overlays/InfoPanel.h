#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain container painted as a dark panel with 12 px corners; the whole rectangle takes the mouse, its
    transparent corners included, so clicks never fall through to the controls beneath. Message thread. */
class InfoPanel : public juce::Component
{
public:
    InfoPanel() = default;

    void paint (juce::Graphics& g) override;
    bool hitTest (int, int) override { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
