#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A plain container painted as a dark panel with 12 px corners; the whole rectangle takes the mouse, its
    transparent corners included, so clicks never fall through to the controls beneath. Message thread. */
class InfoPanel : public juce::Component
{
public:
    InfoPanel() = default;

    /** A word painted on the panel, set flush right in the area, for a control whose texts name only its states
        (the limiter's "OFF", "SAFE" and "AGGRO"). */
    void addCaption (const juce::String& text, juce::Rectangle<int> area);

    void paint (juce::Graphics& g) override;
    bool hitTest (int, int) override { return true; }

private:
    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> area;
    };
    std::vector<Caption> captions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
