#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain container painted as a dark panel with 12 px corners; the whole rectangle takes the mouse, its
    transparent corners included, so clicks never fall through to the controls beneath. It keeps a picture of itself
    and its controls, drawn again only where they change: the panel is translucent and sits over the meters, whose
    every tick would otherwise paint its shadows, knobs and buttons again. Message thread. */
class InfoPanel : public juce::Component
{
public:
    InfoPanel() { setBufferedToImage (true); }

    void paint (juce::Graphics& g) override;
    bool hitTest (int, int) override { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
