/*
 * Tests the fading overlay by calling its timer callback by hand, so each alpha is checked at a
 * known tick. The fixture holds one overlay, sets it up for a flash by writing its public fields,
 * and has helpers that tick a given number of times or until the timer stops. The tests cover the
 * start state, flash timing and repeats, show and hide fades and their interruption, the clamping
 * of the target, the corner shapes and panel look, and a saved scene snapshot.
 */
#include "ui/overlays/EphemeralOverlay.h"

#include "tests/support/Snapshots.h"
#include "ui/Palette.h"
#include "ui/Typefaces.h"
#include "ui/controls/BarButton.h"

#include <gtest/gtest.h>

// The fade clock counts one sixtieth of a second per tick, so these tests tick the overlay by hand.
namespace
{
bool isSolid (juce::Colour c) { return c.getAlpha() > 0xf0; } // an edge pixel of a path is not quite opaque

struct Overlays : ::testing::Test
{
    /** What the editor does to flash a button after an action. */
    static void startFlash (EphemeralOverlay& overlay, float opacity, int inMs, int outMs, int repeats)
    {
        // Each field a flash reads is reset here, with alpha and the elapsed time at zero, so a
        // second call on the same overlay restarts cleanly; the repeat test reuses one overlay for
        // all its cases and relies on this.
        overlay.fadeMode = EphemeralOverlay::Mode::flash;
        overlay.fadeInMs = inMs;
        overlay.fadeOutMs = outMs;
        overlay.targetOpacity = opacity;
        overlay.repeatCount = repeats;
        overlay.elapsedSeconds = 0.0f;
        overlay.fadingOut = false;
        overlay.startOpacity = 0.0f;
        overlay.setAlpha (0.0f);
        overlay.setVisible (true);
        overlay.toFront (false);
        overlay.startTimer (EphemeralOverlay::timerIntervalMs);
    }

    /** Ticks until the timer stops (at most `limit` ticks); returns how many ran. */
    static int tickUntilIdle (EphemeralOverlay& overlay, int limit = 200)
    {
        int ticks = 0;

        // The limit stops a fade that never ends its timer from hanging the test; the count
        // includes the tick that stopped it.
        while (overlay.isTimerRunning() && ticks < limit)
        {
            overlay.timerCallback();
            ++ticks;
        }

        return ticks;
    }

    static void tick (EphemeralOverlay& overlay, int count)
    {
        for (int i = 0; i < count; ++i)
            overlay.timerCallback();
    }

    // Declared before the overlay, so JUCE's GUI state exists before the overlay is built and
    // outlives it.
    juce::ScopedJuceInitialiser_GUI juce;
    EphemeralOverlay overlay;
};

juce::Colour centreOf (const juce::Image& image)
{
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}
} // namespace

TEST_F (Overlays, StartsHiddenTransparentAndDeafToTheMouse)
{
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);

    bool selfClicks = true, childClicks = true;
    overlay.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_FALSE (childClicks);
}

TEST_F (Overlays, AnAcknowledgementFlashPeaksOnTickFourAndRunsItsRepeats)
{
    struct Case
    {
        int repeats, ticksUntilHidden;
    };
    // Repeat counts 0 and 1 both give one 20-tick flash, 4 ticks up and 16 down; 2 gives two
    // flashes, 40 ticks.
    const Case cases[] = { { 0, 20 }, { 1, 20 }, { 2, 40 } }; // 60 ms in (4 ticks), 260 ms out (16 ticks)

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "repeat count " << c.repeats);
        startFlash (overlay, 0.4f, 60, 260, c.repeats);

        tick (overlay, 3);
        EXPECT_LT (overlay.getAlpha(), 0.4f);
        tick (overlay, 1);
        // The tolerance is half of one 8-bit alpha step, so the peak must round to the same alpha
        // as 0.4.
        EXPECT_NEAR (overlay.getAlpha(), 0.4f, 0.5f / 255.0f);

        // After 4 + 15 ticks this is tick 19: one fade-out tick is still to come, so the overlay
        // is faint but shown.
        tick (overlay, 16 - 1);
        EXPECT_GT (overlay.getAlpha(), 0.0f);
        EXPECT_TRUE (overlay.isVisible());

        if (c.ticksUntilHidden > 20)
        {
            tick (overlay, 1); // end of the first flash: the second starts from 0
            EXPECT_TRUE (overlay.isVisible());
            EXPECT_EQ (overlay.getAlpha(), 0.0f);
            tick (overlay, 4);
            EXPECT_NEAR (overlay.getAlpha(), 0.4f, 0.5f / 255.0f) << "each flash rises to the target again";
            // These are ticks 25 to 39; as in the first flash, one fade-out tick remains.
            tick (overlay, 15);
            EXPECT_TRUE (overlay.isVisible());
        }

        // The timer still runs one tick before the end, so the overlay hides on exactly tick 20 or
        // 40.
        EXPECT_TRUE (overlay.isTimerRunning());
        tick (overlay, 1);
        EXPECT_FALSE (overlay.isVisible()) << "hidden after tick " << c.ticksUntilHidden;
        EXPECT_FALSE (overlay.isTimerRunning());
        EXPECT_EQ (overlay.getAlpha(), 0.0f);
    }
}

TEST_F (Overlays, ShowFadesUpInAboutNineTicksAndStays)
{
    overlay.show (0.4f);
    EXPECT_TRUE (overlay.isVisible());

    const auto ticks = tickUntilIdle (overlay);
    // One tick of slack around the expected fade-in length.
    EXPECT_GE (ticks, 9);
    EXPECT_LE (ticks, 10);
    EXPECT_NEAR (overlay.getAlpha(), 0.4f, 0.5f / 255.0f);
    EXPECT_TRUE (overlay.isVisible());

    overlay.show (7.0f); // clamped
    tickUntilIdle (overlay);
    EXPECT_EQ (overlay.getAlpha(), 1.0f);
}

TEST_F (Overlays, HideOfAnInvisibleOrTransparentOverlayIsImmediate)
{
    overlay.hide(); // hidden
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_FALSE (overlay.isVisible());

    // Visible, but alpha is still 0: the second case that needs no fade.
    overlay.setVisible (true); // visible, alpha 0
    overlay.hide();
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (Overlays, HideFadesOutThenHides)
{
    overlay.show (0.8f);
    tickUntilIdle (overlay);

    overlay.hide();
    EXPECT_TRUE (overlay.isTimerRunning());
    // Four ticks into the fade-out, the alpha lies strictly between the shown 0.8 and zero.
    tick (overlay, 4);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_LT (overlay.getAlpha(), 0.8f);
    EXPECT_GT (overlay.getAlpha(), 0.0f);

    tickUntilIdle (overlay);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);
}

TEST_F (Overlays, ShowDuringAHideRisesFromTheAlphaReachedSoFar)
{
    overlay.show (0.8f);
    tickUntilIdle (overlay);
    overlay.hide();
    tick (overlay, 4);
    const auto reached = overlay.getAlpha();

    overlay.show (0.8f);
    // The new fade must start from the alpha the interrupted hide reached, not from 0.
    EXPECT_EQ (overlay.startOpacity, reached);
    tick (overlay, 1);
    EXPECT_GT (overlay.getAlpha(), reached);
    EXPECT_LT (overlay.getAlpha(), 0.8f);
}

TEST_F (Overlays, ShapesFollowTheRadiiAndThePanelLookNeedsEqualRadii)
{
    overlay.setBounds (0, 0, 80, 40);
    overlay.setFillColour (juce::Colours::white);

    overlay.setCornerRadii (12.0f, 12.0f, 0.0f, 0.0f);
    auto image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    // A 12-pixel radius leaves the corner pixel fully clear; square corners need only pass
    // isSolid.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "top-left rounded";
    EXPECT_EQ (image.getPixelAt (79, 0).getAlpha(), 0) << "top-right rounded";
    EXPECT_TRUE (isSolid (image.getPixelAt (0, 39))) << "bottom-left square";
    EXPECT_TRUE (isSolid (image.getPixelAt (79, 39))) << "bottom-right square";

    // By this check, the third radius rounds the bottom-right corner.
    overlay.setCornerRadii (0.0f, 0.0f, 12.0f, 0.0f);
    image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (79, 39).getAlpha(), 0) << "bottom-right rounded";
    EXPECT_TRUE (isSolid (image.getPixelAt (0, 39)));
    EXPECT_TRUE (isSolid (image.getPixelAt (79, 0)));

    overlay.setCornerRadius (0.0f);
    image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    // With no radius, the corner pixel is exactly white, not just nearly opaque.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white);

    overlay.usePanelStyle = true;
    overlay.setCornerRadii (12.0f, 12.0f, 12.0f, 8.0f); // unequal: still the plain shape
    EXPECT_EQ (centreOf (overlay.createComponentSnapshot (overlay.getLocalBounds())), juce::Colours::white);

    overlay.setCornerRadius (12.0f); // equal: the dark panel
    // A centre brightness below 0.2 tells the dark panel apart from the white fill.
    EXPECT_LT (centreOf (overlay.createComponentSnapshot (overlay.getLocalBounds())).getBrightness(), 0.2f);
}

TEST_F (Overlays, SnapshotOfAFlashOverAButtonAndAPanelVeil)
{
    juce::Component scene;
    scene.setSize (360, 140);
    scene.setOpaque (true);

    struct Ground : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setGradientFill (juce::ColourGradient (
                juce::Colour (0xff2b3138), 0.0f, 0.0f, juce::Colour (0xff14171b), 360.0f, 140.0f, false));
            g.fillAll();
        }
    } ground;
    ground.setBounds (scene.getLocalBounds());
    scene.addAndMakeVisible (ground);

    BarButton button ("A", getMontserratMediumFont (18.0f));
    button.darkFill = true;
    button.highlightRing = false;
    button.lightText = true;
    button.setCornerRadius (12.0f);
    // The button covers x 30 to 150 and y 50 to 84, and the flash takes exactly its bounds.
    button.setBounds (30, 50, 120, 34);
    scene.addAndMakeVisible (button);

    EphemeralOverlay flash;
    flash.setFillColour (juce::Colours::white);
    flash.setCornerRadius (12.0f);
    flash.setBounds (button.getBounds());
    scene.addAndMakeVisible (flash);
    startFlash (flash, 0.4f, 60, 260, 1);
    tick (flash, 4); // at its peak

    EphemeralOverlay veil;
    veil.usePanelStyle = true;
    veil.setCornerRadius (12.0f);
    veil.setBounds (190, 20, 140, 100);
    scene.addAndMakeVisible (veil);
    veil.show (1.0f);
    // The veil fades in to full target before the snapshot.
    tickUntilIdle (veil);

    const auto image = scene.createComponentSnapshot (scene.getLocalBounds());
    // (90, 55) lies on the button under the flash, and (90, 20) lies above it on the bare ground,
    // so the peak flash must make the button's pixel brighter.
    EXPECT_GT (image.getPixelAt (90, 55).getBrightness(), image.getPixelAt (90, 20).getBrightness());
    EXPECT_TRUE (lumo::test::saveSnapshot (image, "overlay-flash-and-panel-veil"));
    // After 4 of its 20 ticks the flash's timer is still running, so it is stopped before the
    // scene goes out of scope.
    flash.stopTimer();
}
