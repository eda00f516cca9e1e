/*
 * Tears the editor down in stages: first it stops the timer, the meter tick, queued updates and
 * every callback, then it drops the parameter attachments and listeners, then cancels the
 * animations running inside this window, and only then detaches the dialog hosts, ends modal
 * components, and releases the look-and-feels and the key listener. Flags set early, such as
 * isClosing, make the editor's other entry points return at once while this runs. The three
 * helpers below are called from the destructor.
 */
#include "editor/LUMOAudioProcessorEditor.h"

#include "ui/dialogs/EmbeddedDialogHost.h"

LUMOAudioProcessorEditor::~LUMOAudioProcessorEditor()
{
    // Order matters: first nothing may react any more, then nothing may still point at the parameters, and only then
    // do the overlays, dialogs, callouts and look-and-feels go.
    stopTimer();
    topBarHoverRefresh.cancel();
    // Set before anything else goes, so presentDialogHost, handleCommandMessage and buttonClicked,
    // which each check it first, do nothing from here on.
    isClosing = true;
    // Without this the meter's next tick would still call followOtherThreads, which the
    // constructor hooked up.
    vuMeter.onTick = nullptr;
    closeStateMenu();
    // Drops an update already queued, so it cannot be delivered while members are being taken
    // apart.
    cancelPendingUpdate();
    removeButtonCallbacks();
    // Comes before the parameter listeners go, so no control is still bound to a parameter when
    // the listeners' teardown starts.
    releaseAttachments();

    cancelOwnAnimations();
    // The false leaves each panel where its animation had got to instead of jumping it to the end
    // position.
    panelAnimator.cancelAllAnimations (false);

    // Does what dismissDialogHost does for one host, except that the hosts are not deferred with
    // deleteAfterCurrentEvent: clearing the list below destroys them at once.
    for (auto& host : dialogHosts)
    {
        host->setLookAndFeel (nullptr);

        if (auto* embedded = dynamic_cast<ZolDialog::EmbeddedDialogHost*> (host.get()))
            embedded->setResultCallback ({}); // no answer may arrive while the window goes

        removeChildComponent (host.get());
    }

    dialogHosts.clear();
    currentDialog = nullptr;
    // Reset along with the empty list, so count and list agree.
    openDialogCount = 0;

    closePresetCallout();
    dismissOverlay.setVisible (false);

    // The constructor linked each label to its slider with attachValueLabel; unlinking stops the
    // sliders from writing into them.
    detailSlider.attachValueLabel (nullptr);
    driveSlider.attachValueLabel (nullptr);

    // The label callbacks capture this, and the hide callback commits typed text, so a label
    // editor closing now would otherwise call back into the editor.
    for (auto* label : { &detailLabel, &driveLabel })
    {
        label->onEditorShow = nullptr;
        label->onEditorHide = nullptr;
    }

    for (auto* slider : { &thresholdKnob,
                          &releaseKnob,
                          &inputKnob,
                          &outputKnob,
                          &clarityKnob,
                          &detailSlider,
                          &toneKnob,
                          &depthKnob,
                          &hpfKnob,
                          &mixKnob,
                          &lpfKnob,
                          &driveSlider })
    {
        slider->setLookAndFeel (nullptr);
        slider->cancelValueDisplay();
    }

    // The same ids and the same null check as in the constructor, so every listener added there is
    // removed, and parameterChanged, which may run on any thread, gets no more calls.
    for (const auto& id : listenedParameterIds)
        if (audioProcessor.apvts.getParameter (id) != nullptr)
            audioProcessor.apvts.removeParameterListener (id, this);

    audioProcessor.removeChangeFlagListener (this);

    auto& modalManager = *juce::ModalComponentManager::getInstance();

    // Counting down keeps the indices still to visit valid if an exit shortens the manager's list;
    // only modal components inside this window are ended.
    for (int i = modalManager.getNumModalComponents(); --i >= 0;)
        if (auto* modal = modalManager.getModalComponent (i); modal != nullptr && isParentOf (modal))
            modal->exitModalState (0);

    // Dropped before calloutLookAndFeel is released.
    stateMenuCallout = nullptr;
    calloutLookAndFeel.reset();

    // The constructor gave logoHitBox this look-and-feel, so it is detached before
    // hitboxLookAndFeel is destroyed.
    logoHitBox.setLookAndFeel (nullptr);
    hitboxLookAndFeel.reset();
    // Detaches knobLookAndFeel, which the constructor set on the editor itself.
    setLookAndFeel (nullptr);

    // Removed from the editor before it is destroyed; the constructor added it near the end.
    removeKeyListener (keyListener.get());
    keyListener.reset();
}

// Clears the lambdas that capture this and detaches the editor as button listener, so no click or
// right click can reach a half-destroyed editor.
void LUMOAudioProcessorEditor::removeButtonCallbacks()
{
    slotAButton.onRightClick = nullptr;
    slotBButton.onRightClick = nullptr;

    for (auto* button : { &releaseModeButton, &detectorButton, &kneeButton, &compressorTypeButton })
        button->onClick = nullptr;

    dismissOverlay.onMouseDown = nullptr;
    logoHitBox.onClick = nullptr;

    for (juce::Button* button : std::initializer_list<juce::Button*> { &kneeButton,
                                                                       &detectorButton,
                                                                       &compressorTypeButton,
                                                                       &previousPresetButton,
                                                                       &nextPresetButton,
                                                                       &presetDisplay,
                                                                       &slotAButton,
                                                                       &slotBButton,
                                                                       &infoButton,
                                                                       &bypassButton,
                                                                       &safeButton,
                                                                       &trafoButton,
                                                                       &dualMonoButton,
                                                                       &autoGainButton,
                                                                       &v3Button,
                                                                       &manualButton,
                                                                       &websiteButton,
                                                                       &shortcutsButton })
        button->removeListener (this);
}

void LUMOAudioProcessorEditor::releaseAttachments()
{
    // In declaration order; every attachment is gone before the first control it binds.
    for (auto* attachment : sliderAttachments())
        attachment->reset();

    // Button attachments are reset after the slider attachments, each through its owning pointer,
    // so the member is left null.
    for (auto* attachment : buttonAttachments())
        attachment->reset();
}

void LUMOAudioProcessorEditor::cancelOwnAnimations()
{
    // The desktop's animator is shared by every window of the process: cancel only what moves inside this one, so
    // another open LUMO window keeps its fades. A fade with a proxy animates the component itself (hidden meanwhile)
    // and the proxy goes with the cancelled animation, so the list is taken before anything is cancelled.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Safe pointers, so a component deleted by an earlier cancel reads as null and is skipped, not
    // used.
    std::vector<juce::Component::SafePointer<juce::Component>> animating;

    // A depth-first walk over the editor and every descendant; only components the shared animator
    // is moving are collected.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& component) {
        if (animator.isAnimating (&component))
            animating.emplace_back (&component);

        for (auto* child : component.getChildren())
            collect (*child);
    };
    collect (*this);

    for (auto& component : animating)
        if (component != nullptr)
            animator.cancelAnimation (component.getComponent(), false);
}
