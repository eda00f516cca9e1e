// The info panel keeps a picture of itself and its controls, so that what moves beneath it (the meters) repaints
// without painting the panel again: it must look as the panel painted directly does, and show its controls' changes.
#include "ui/overlays/InfoPanel.h"

#include <gtest/gtest.h>

namespace
{
/** Something beneath the panel that changes on every tick, as the meters do. */
struct Ticker : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour::fromHSV ((float) tick / 10.0f, 0.7f, 0.9f, 1.0f));
        g.setColour (juce::Colours::white);
        g.fillEllipse (getLocalBounds().reduced (tick * 3).toFloat());
    }

    int tick = 0;
};

/** A control on the panel whose look changes. */
struct Control : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
        g.setColour (juce::Colours::white);
        g.drawText (text, getLocalBounds(), juce::Justification::centred);
    }

    juce::Colour colour { 0xff4cb3ab };
    juce::String text { "SAFE" };
};

struct Window : juce::Component
{
    /** With keepsPicture false, the panel is painted directly, as a reference. */
    explicit Window (bool keepsPicture)
    {
        panel.setBufferedToImage (keepsPicture);
        setOpaque (true);
        addAndMakeVisible (ticker);
        addAndMakeVisible (panel);
        panel.addAndMakeVisible (control);
        setBounds (0, 0, 320, 260);
        ticker.setBounds (150, 40, 120, 180);
        panel.setBounds (110, 20, 180, 220);
        control.setBounds (30, 30, 120, 32);
    }

    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient (
            juce::Colour (0xff2b3a40), 0.0f, 0.0f, juce::Colour (0xff101416), 0.0f, 260.0f, false));
        g.fillAll();
    }

    juce::Image picture (float scale = 1.0f) { return createComponentSnapshot (getLocalBounds(), true, scale); }

    Ticker ticker;
    InfoPanel panel;
    Control control;
};

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = juce::jmax (largest,
                                  std::abs (p.getRed() - q.getRed()),
                                  std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()));
        }

    return largest;
}

// Blending the panel's picture once instead of each of its layers in turn rounds a little differently.
constexpr int roundingTolerance = 4;
} // namespace

TEST (InfoPanel, LooksAsPaintedDirectlyWhileWhatIsBeneathItChanges)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Window window (true), reference (false);
    ASSERT_NE (window.panel.getCachedComponentImage(), nullptr);

    for (const auto scale : { 1.0f, 2.0f })
    {
        for (int tick = 0; tick < 4; ++tick)
        {
            SCOPED_TRACE (testing::Message() << "scale " << scale << ", tick " << tick);

            for (auto* w : { &window, &reference })
            {
                w->ticker.tick = tick;
                w->ticker.repaint();
            }

            EXPECT_LE (largestDifference (window.picture (scale), reference.picture (scale)), roundingTolerance);
        }
    }
}

TEST (InfoPanel, ShowsEachChangeOfItsControls)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Window window (true), reference (false);
    const auto before = window.picture();

    for (auto* w : { &window, &reference })
    {
        w->control.colour = juce::Colour (0xff2d2d2d);
        w->control.text = "OFF";
        w->control.repaint();
    }

    const auto after = window.picture();
    EXPECT_GT (largestDifference (after, before), 40) << "the change shows";
    EXPECT_LE (largestDifference (after, reference.picture()), roundingTolerance);
}
