#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/EditorLayout.h"

namespace
{
bool isTextField (const juce::Component& component)
{
    return dynamic_cast<const juce::TextEditor*> (&component) != nullptr
           || component.findParentComponentOfClass<juce::TextEditor>() != nullptr;
}
} // namespace

void LUMOAudioProcessorEditor::refreshZOrder()
{
    // From the back: the compressor-type backgrounds (purple at the very back), the release cover, the bypass veil,
    // the panels with the meters just behind an open one, the top bar, the callouts, and an open dialog over all. The
    // developer panel sits among the panels, below the about panel's click catcher, so that whatever opens over the
    // panels stays over it.
    for (auto& background : modeBackgrounds)
        background.toBack();

    if (releaseCover.isVisible())
        releaseCover.toFront (false);

    bypassOverlay.setBounds (EditorLayout::bypassOverlay (getWidth(), getHeight()));
    bypassOverlay.toFront (false);

    if (infoPanel.isVisible())
        bringToFrontKeepingFocus (infoPanel);

    if (developerPanel.isVisible())
        developerPanel.toFront (false);

    if (dismissOverlay.isVisible())
        dismissOverlay.toFront (false);

    if (aboutPanel.isVisible())
        aboutPanel.toFront (false);

    if (auto* panel = infoPanel.isVisible() ? &infoPanel : aboutPanel.isVisible() ? &aboutPanel : nullptr)
    {
        grMeter.toBehind (panel);
        vuMeter.toBehind (panel);
    }

    for (auto* button : topBarButtons())
        button->toFront (false);

    presetFlashOverlay.toFront (false);

    for (auto* box : { presetCallout.getComponent(), stateMenuCallout.getComponent() })
        if (box != nullptr && box->isVisible() && box->getParentComponent() != nullptr
            && box->getParentComponent()->isShowing())
            box->toFront (false);

    if (auto* dialog = currentDialog.getComponent())
    {
        dialog->setBounds (getLocalBounds());
        bringToFrontKeepingFocus (*dialog);
    }
}

void LUMOAudioProcessorEditor::bringToFrontKeepingFocus (juce::Component& target)
{
    // This runs on every parameter change the window shows. Taking the focus from a component inside the target, from
    // a text field being typed into, or from another window (the host's included) would drop what the user is doing
    // and send their next keys elsewhere: a letter typed for a preset name would run a window command. So the target
    // takes the focus only from somewhere else inside this window.
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto focusIsInThisWindow = focused != nullptr && (focused == this || isParentOf (focused));
    const auto focusIsInTarget = focused != nullptr && (focused == &target || target.isParentOf (focused));
    const auto takeFocus = focusIsInThisWindow && ! focusIsInTarget && ! isTextField (*focused);

    target.toFront (takeFocus);
}

void LUMOAudioProcessorEditor::focusGained (FocusChangeType)
{
    // An open dialog owns the keys. A part that held the keyboard and then hid (a menu's box going after the dialog
    // opened, handed the keyboard back by a late focus event on a slow machine) passes it to its parent, this window,
    // where Return and Escape would do nothing and the dialog would wait for a click: it goes on to the dialog.
    if (isClosing.load())
        return;

    if (auto* dialog = currentDialog.getComponent(); dialog != nullptr && dialog->isShowing())
        dialog->grabKeyboardFocus();
}

void LUMOAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    if (isClosing.load() || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    topBarHoverRefresh.callAfter (1); // once the box has settled where it ends up
}

void LUMOAudioProcessorEditor::componentBeingDeleted (juce::Component&)
{
    if (isClosing.load())
        return;

    // A box reports its deletion from the base destructor, when it is a CallOutBox no more: a pointer to it then
    // reads null already, while still holding its address. So a pointer that reads null is the box being deleted
    // (or one gone before), and a box that still reads as itself is alive and stays ours.
    if (presetCallout.getComponent() == nullptr)
        presetCallout = nullptr;

    if (stateMenuCallout.getComponent() == nullptr)
        stateMenuCallout = nullptr;

    refreshTopBarHover();
}

void LUMOAudioProcessorEditor::refreshTopBarHover()
{
    // While the preset callout shows, the three buttons it hangs from stay lit. Read once: a box on its way out
    // is no longer a CallOutBox, and asking it anything would reach a destroyed object.
    if (auto* box = presetCallout.getComponent(); box != nullptr && box->isShowing())
        return;

    for (auto* button : { &previousPresetButton, &presetDisplay, &nextPresetButton })
        button->setHoverLock (false);
}
