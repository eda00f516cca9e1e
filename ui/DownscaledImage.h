#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws artwork over a whole area. The artwork is made at twice the window's size so that dense screens get every
    pixel of it; on a plain screen, scaling it down with high quality on every repaint took most of the message
    thread while the meters and automation repaint sixty times a second. There it is scaled once, kept, and copied.
    Message thread. */
class DownscaledImage
{
public:
    void setImage (const juce::Image& newImage);
    const juce::Image& getImage() const noexcept { return image; }

    void draw (juce::Graphics& g, juce::Rectangle<int> area);

private:
    juce::Image image;
    juce::Image scaled; // image at the area's size, made on the first paint at scale 1
};
