#include "ui/overlays/ClickDismissOverlay.h"

ClickDismissOverlay::ClickDismissOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
}

void ClickDismissOverlay::mouseDown (const juce::MouseEvent& e)
{
    // A copy: the callback may delete this overlay, and with it the function being run.
    if (const auto callback = onMouseDown)
        callback (e);
}
