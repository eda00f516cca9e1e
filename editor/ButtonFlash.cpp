/*
 * Lays one shared overlay over the target, inside the target's parent, and restarts its white
 * flash on a timer.
 */
#include "editor/ButtonFlash.h"

void flashOverlayOver (EphemeralOverlay& overlay,
                       juce::Component& target,
                       juce::Component& window,
                       const std::array<float, 4>& cornerRadii,
                       float opacity,
                       int repeatCount)
{
    overlay.setFillColour (juce::Colours::white);
    overlay.setCornerRadii (cornerRadii[0], cornerRadii[1], cornerRadii[2], cornerRadii[3]);

    auto* parent = target.getParentComponent() != nullptr ? target.getParentComponent() : &window;

    // The overlay is moved only when the parent changes, and it is taken out of its previous
    // parent first.
    if (overlay.getParentComponent() != parent)
    {
        if (auto* previous = overlay.getParentComponent())
            previous->removeChildComponent (&overlay);

        parent->addAndMakeVisible (overlay);
    }

    // The target's bounds are in its parent's coordinates, so they line up only because the
    // overlay now shares that parent.
    overlay.setBounds (target.getBounds());
    overlay.toFront (false);

    overlay.fadeMode = EphemeralOverlay::Mode::flash;
    overlay.fadeInMs = 60;
    overlay.fadeOutMs = 260;
    overlay.targetOpacity = juce::jlimit (0.0f, 1.0f, opacity);
    overlay.repeatCount = repeatCount;
    // Clearing the elapsed time, the fade-out flag and the alpha restarts a flash that is still
    // running from zero.
    overlay.elapsedSeconds = 0.0f;
    overlay.fadingOut = false;
    overlay.startOpacity = 0.0f;
    overlay.setAlpha (0.0f);
    overlay.setVisible (true);
    overlay.toFront (false);
    overlay.startTimer (EphemeralOverlay::timerIntervalMs);
}
