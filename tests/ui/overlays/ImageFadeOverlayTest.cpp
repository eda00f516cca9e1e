/*
 * Tests the image overlay's opacity fade against a manual clock, so each timer callback sees an
 * exact elapsed time: the curve, a fade to the current value, instant show and hide, a counter
 * wrap, and painting.
 */
#include "ui/overlays/ImageFadeOverlay.h"

#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

namespace
{
struct ImageFades : ::testing::Test
{
    // A 4 by 4 red image on a 20 by 10 overlay, so painting must stretch it.
    ImageFades()
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        image.clear (image.getBounds(), juce::Colours::red);
        overlay.setImage (image);
        overlay.setBounds (0, 0, 20, 10);
        overlay.setVisible (true);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    lumo::test::ManualClock clock;
    ImageFadeOverlay overlay;
};
} // namespace

TEST_F (ImageFades, FadeFollowsASmoothstepOverOneHundredFiftyMilliseconds)
{
    overlay.fadeTo (1.0f);
    EXPECT_TRUE (overlay.isTimerRunning());

    clock.advance (75);
    overlay.timerCallback();
    // Halfway through the 150 ms, smoothstep gives exactly 0.5.
    EXPECT_NEAR (overlay.getOpacity(), 0.5f, 1.0e-6f);

    clock.advance (30); // t 0.7
    overlay.timerCallback();
    // With t = 0.7, 3t² − 2t³ = 1.47 − 0.686 = 0.784.
    EXPECT_NEAR (overlay.getOpacity(), 0.784f, 1.0e-4f);

    clock.advance (45);
    overlay.timerCallback();
    EXPECT_EQ (overlay.getOpacity(), 1.0f);
    EXPECT_FALSE (overlay.isTimerRunning());

    overlay.fadeTo (-3.0f); // clamped: back down to 0
    clock.advance (200);
    overlay.timerCallback();
    EXPECT_EQ (overlay.getOpacity(), 0.0f);
}

TEST_F (ImageFades, FadingToTheCurrentOpacityRunsWithoutChange)
{
    overlay.showNow();
    overlay.fadeTo (1.0f);
    EXPECT_TRUE (overlay.isTimerRunning());

    // Ten 16 ms steps reach 160 ms, past the 150 ms fade, so the timer must stop even though the
    // opacity never moved.
    for (int ms = 16; ms <= 160; ms += 16)
    {
        clock.advance (16);
        overlay.timerCallback();
        EXPECT_EQ (overlay.getOpacity(), 1.0f);
    }

    EXPECT_FALSE (overlay.isTimerRunning());
}

TEST_F (ImageFades, ShowNowAndHideNowStopARunningFade)
{
    overlay.fadeTo (1.0f);
    clock.advance (50);
    overlay.timerCallback();

    overlay.showNow();
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getOpacity(), 1.0f);

    overlay.fadeTo (0.0f);
    overlay.hideNow();
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getOpacity(), 0.0f);
}

TEST_F (ImageFades, AFadeAcrossTheCounterWrapStillTakesOneHundredFiftyMilliseconds)
{
    // 41 ms short of the top of the 32-bit range, so the 75 ms step wraps the counter.
    clock.set (0xffffffffu - 40u);
    overlay.fadeTo (1.0f);
    clock.advance (75); // wraps past 0
    overlay.timerCallback();
    EXPECT_NEAR (overlay.getOpacity(), 0.5f, 1.0e-6f);
}

TEST_F (ImageFades, PaintsTheImageOverTheWholeBoundsAtItsOpacity)
{
    overlay.hideNow();
    auto image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (10, 5).getAlpha(), 0);

    overlay.showNow();
    image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (10, 5), juce::Colours::red);
    EXPECT_GT (image.getPixelAt (0, 0).getAlpha(), 0xf0) << "stretched to the corners";
    EXPECT_GT (image.getPixelAt (19, 9).getAlpha(), 0xf0);

    overlay.fadeTo (0.0f);
    clock.advance (75);
    overlay.timerCallback();
    image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    // At 75 ms, a fade from 1 to 0 is at 0.5, so alpha is near 127.5.
    EXPECT_NEAR (image.getPixelAt (10, 5).getAlpha(), 128, 2);
    EXPECT_TRUE (overlay.isVisible()) << "it never hides itself";
}
