#pragma once

#include "ui/overlays/EphemeralOverlay.h"

#include <array>

/** Lays the overlay over the target, inside the target's parent (the window when it has none), rounded like the
    target, and starts a white flash: 60 ms in and 260 ms out, as many times as asked. One overlay serves many
    buttons, so each flash moves it away from the one flashed before. Message thread. */
void flashOverlayOver (EphemeralOverlay& overlay,
                       juce::Component& target,
                       juce::Component& window,
                       const std::array<float, 4>& cornerRadii,
                       float opacity,
                       int repeatCount);
