// The info, about and developer panels, and the about panel's links.
#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/LinkOpener.h"

namespace
{
constexpr int panelFadeMs = 150;
// The dismiss overlay outlives the about panel's fade a little, so that a hurried second click outside the panel
// lands on nothing instead of on the control under it.
constexpr int aboutCloseSwallowMs = 210;

/** A panel closes by a fade of a stand-in while the panel itself waits hidden, at full opacity, for the fade's end,
    which then hides it for good. Opened again before that end, the panel would show for a moment and vanish while its
    button says it is open: the fade goes first, and the panel shows at once, in full. */
void cancelRunningFadeOut (juce::Component& panel, juce::ComponentAnimator& animator)
{
    if (! animator.isAnimating (&panel))
        return;

    animator.cancelAnimation (&panel, false);
    panel.setAlpha (1.0f);
}
} // namespace

void LUMOAudioProcessorEditor::infoPanelToggled()
{
    const auto isOpen = infoButton.getToggleState();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    infoButton.setButtonText (isOpen ? "-" : "+");

    if (isOpen)
    {
        cancelRunningFadeOut (infoPanel, animator);
        bypassOverlay.toFront (false);
        infoPanel.setVisible (true);
        bringToFrontKeepingFocus (infoPanel);
        animator.fadeIn (&infoPanel, panelFadeMs);
    }
    else
    {
        if (infoPanel.isShowing())
            animator.animateComponent (&infoPanel, infoPanel.getBounds(), 0.0f, panelFadeMs, true, 1.0, 1.0);

        infoPanel.setVisible (false);
        bypassOverlay.toFront (false);
    }

    // Kept in the state, so the host's project reopens the window as the user left it.
    audioProcessor.apvts.state.setProperty ("uiInfoPanelVisible", isOpen, nullptr);
    refreshZOrder();
}

void LUMOAudioProcessorEditor::showInfoPanelAsStored()
{
    // The flag lives in the live state, which a slot switch, a preset, a reset, a paste or the host's restore may
    // replace: the panel follows it at once, so that what the host saves is what the window shows, and the button says
    // what the panel shows however it was opened. The caller puts the stacking order right afterwards.
    const auto isOpen = (bool) audioProcessor.apvts.state.getProperty ("uiInfoPanelVisible", false);
    infoButton.setToggleState (isOpen, juce::dontSendNotification);
    infoButton.setButtonText (isOpen ? "-" : "+");

    // A panel closed with a fade ends at alpha 0, and a fade still running would hide it again when it ends.
    if (isOpen)
    {
        juce::Desktop::getInstance().getAnimator().cancelAnimation (&infoPanel, false);
        infoPanel.setAlpha (1.0f);
    }

    infoPanel.setVisible (isOpen);

    if (isOpen)
    {
        bypassOverlay.toFront (false);
        bringToFrontKeepingFocus (infoPanel);
    }
}

void LUMOAudioProcessorEditor::toggleAboutPanel()
{
    if (aboutPanel.isVisible())
    {
        if (aboutPanel.isShowing())
            panelAnimator.animateComponent (&aboutPanel, aboutPanel.getBounds(), 0.0f, panelFadeMs, true, 1.0, 1.0);

        aboutPanel.setVisible (false);

        juce::Timer::callAfterDelay (aboutCloseSwallowMs, [safeThis = SafePointer<LUMOAudioProcessorEditor> (this)] {
            if (safeThis != nullptr)
                safeThis->finishAboutPanelClose();
        });
    }
    else
    {
        dismissOverlay.setBounds (getLocalBounds());
        dismissOverlay.setVisible (true);
        dismissOverlay.toFront (false);
        cancelRunningFadeOut (aboutPanel, panelAnimator);
        aboutPanel.toFront (false);
        aboutPanel.setVisible (true);
        panelAnimator.fadeIn (&aboutPanel, panelFadeMs);
    }

    if (openDialogCount.load() > 0 && currentDialog != nullptr)
        bringToFrontKeepingFocus (*currentDialog);

    refreshZOrder();
}

void LUMOAudioProcessorEditor::finishAboutPanelClose()
{
    if (! (aboutPanel.isVisible() && aboutPanel.getAlpha() > 0.01f))
        dismissOverlay.setVisible (false);

    refreshZOrder();
}

void LUMOAudioProcessorEditor::applyDeveloperPanelVisibility()
{
    developerPanel.setVisible (developerPanelVisible);
    refreshZOrder();
}

void LUMOAudioProcessorEditor::refreshV3Button()
{
    const auto isOn = audioProcessor.isV3Enabled();
    v3Button.setButtonText (isOn ? "v3 ON" : "v3 OFF");
    v3Button.setToggleState (isOn, juce::dontSendNotification);
    v3Button.setLitOverride (isOn);
}

void LUMOAudioProcessorEditor::openManualPage() { LinkOpener::open (juce::URL (LinkOpener::manualsPageAddress)); }

void LUMOAudioProcessorEditor::openWebsitePage() { LinkOpener::open (juce::URL (LinkOpener::homePageAddress)); }
