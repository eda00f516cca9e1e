#include "editor/LUMOAudioProcessorEditor.h"

#include "engine/FilterValues.h"
#include "engine/ParameterIds.h"

#include <cmath>

namespace
{
// A switch whose parameter is missing reads as off.
bool rawSwitchIsOn (juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    const auto* raw = apvts.getRawParameterValue (id);
    return raw != nullptr && raw->load() > 0.5f;
}
} // namespace

//==============================================================================
// Any thread, the audio thread under host automation: flags and atomics only, then the request for one update that
// does the component work on the message thread.
void LUMOAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (isClosing.load())
        return;

    auto recorded = true;

    if (parameterID == ParamIds::bypassOn)
    {
        bypassValue = newValue;
        pendingUpdates.bypass = true;
    }
    else if (parameterID == ParamIds::safeMode)
        pendingUpdates.safeMode = true;
    else if (parameterID == ParamIds::dualMono)
        pendingUpdates.dualMono = true;
    else if (parameterID == ParamIds::trafoOn)
    {
        trafoValue = newValue;
        pendingUpdates.trafo = true;
    }
    else if (parameterID == ParamIds::detectorPeak)
        pendingUpdates.detector = true;
    else if (parameterID == ParamIds::kneeHard)
        pendingUpdates.knee = true;
    else if (parameterID == ParamIds::mode)
        pendingUpdates.mode = true;
    else if (parameterID == ParamIds::autoRelease)
        pendingUpdates.autoRelease = true;
    else
        recorded = false;

    // The change mark is not read here: the processor's listener, which judges the slot, may not have run yet (the
    // tree calls the last listener added first). The processor tells the window once the flag has changed.

    // While a slot or preset is being applied, only the switches whose captions and overlays must follow its many
    // changes are refreshed.
    if (slotSwitchGuardMs.isActive() && ! recorded)
        return;

    requestUpdate();
}

// On the message thread the update is posted as before. Another thread must not post: a post takes the message queue's
// lock, which a busy or descheduled message thread can hold for long, so it only stores the request for the tick.
void LUMOAudioProcessorEditor::requestUpdate() noexcept
{
    if (juce::Thread::getCurrentThreadId() == messageThread)
        triggerAsyncUpdate();
    else
        updateRequested.store (true);
}

// Message thread, on every tick of the level meter: what other threads changed since the last tick, shown as their own
// posts would have shown it: the controls, the change mark and a restored state, then the switches and overlays.
void LUMOAudioProcessorEditor::followOtherThreads()
{
    if (isClosing.load())
        return;

    for (auto* attachment : sliderAttachments())
        if (*attachment != nullptr)
            (*attachment)->showPendingChange();

    for (auto* attachment : buttonAttachments())
        if (*attachment != nullptr)
            (*attachment)->showPendingChange();

    audioProcessor.deliverChangeFlagNotices();

    if (updateRequested.exchange (false))
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
}

// Message thread, after the thread that changed a parameter has stored the flag: what is read here is the flag as it
// stands, whichever slot is live now, so no slot switch or preset load in between can leave a stale mark behind.
void LUMOAudioProcessorEditor::changeFlagChanged()
{
    if (isClosing.load())
        return;

    const auto slot = liveSlot();
    const auto isDirty = audioProcessor.isSlotDirty (slot);

    if (slotDirtyCopy[(size_t) slot].exchange (isDirty) != isDirty)
        refreshPresetDisplay();
}

// Message thread, after a host's restore has stored everything. It may have changed which slot is live and both slots'
// names and flags, none of which reach the window through a parameter; the parameters themselves have been heard.
void LUMOAudioProcessorEditor::stateRestored()
{
    if (isClosing.load())
        return;

    const auto live = liveSlot();
    lightLiveSlotButton (live);
    refreshSlot (1 - live);
    refreshSlot (live); // last, so the display shows the live slot as it now is
    refreshShortcutsButton();

    // An open preset list ticks the preset that was live and offers to delete it: when another one is live now, the
    // list goes. A state menu stays: its rows name a slot, and act on what that slot holds when one is chosen.
    if (presetCallout != nullptr && slotNameCopy[(size_t) live] != presetCalloutCurrent)
        closePresetCallout();
}

void LUMOAudioProcessorEditor::handleAsyncUpdate()
{
    if (isClosing.load())
        return;

    if (pendingUpdates.bypass.exchange (false))
    {
        refreshZOrder();

        if (bypassValue.load() > 0.5f)
            bypassOverlay.show (0.8f);
        else
            bypassOverlay.hide();
    }

    if (pendingUpdates.safeMode.exchange (false))
        showLimiterMode (limiterModeIndex());

    if (pendingUpdates.dualMono.exchange (false))
        refreshDualMonoButton();

    if (pendingUpdates.trafo.exchange (false))
        trafoButton.setToggleState (trafoValue.load() > 0.5f, juce::dontSendNotification);

    if (pendingUpdates.mode.exchange (false))
    {
        refreshCompressorTypeButton();
        showCompressorTypeBackground (compressorTypeIndex(), true);
    }

    if (pendingUpdates.detector.exchange (false))
        refreshDetectorButton();

    if (pendingUpdates.knee.exchange (false))
        refreshKneeButton();

    if (pendingUpdates.autoRelease.exchange (false))
    {
        const auto isAuto = rawSwitchIsOn (audioProcessor.apvts, ParamIds::autoRelease);

        if (autoReleaseGuardMs.isActive() && isAuto == expectedAutoRelease)
        {
            // The echo of the user's own click: the button already shows it and the cover is fading.
            releaseModeButton.setToggleState (isAuto, juce::dontSendNotification);
            releaseModeButton.setButtonText (isAuto ? "auto" : "man");
            releaseModeButton.repaint();
        }
        else
        {
            refreshReleaseModeButton();
        }
    }

    refreshZOrder();
}

//==============================================================================
void LUMOAudioProcessorEditor::refreshKneeButton()
{
    // The parameter is the "Soft Knee" switch: on means the soft knee.
    const auto* raw = audioProcessor.apvts.getRawParameterValue (ParamIds::kneeHard);
    const auto isSoft = raw == nullptr || raw->load() > 0.5f;
    kneeButton.setButtonText (isSoft ? "soft" : "hard");
}

void LUMOAudioProcessorEditor::refreshDetectorButton()
{
    const auto* raw = audioProcessor.apvts.getRawParameterValue (ParamIds::detectorPeak);
    const auto isPeak = raw == nullptr || raw->load() > 0.5f;
    detectorButton.setButtonText (isPeak ? "peak" : "rms");
}

void LUMOAudioProcessorEditor::refreshCompressorTypeButton()
{
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (audioProcessor.apvts.getParameter (ParamIds::mode));

    if (mode == nullptr)
        return;

    static const char* const names[] = { "three", "two", "one", "zero" };
    const auto index = mode->getIndex();
    compressorTypeButton.setButtonText (juce::isPositiveAndBelow (index, 4) ? names[index] : "ERR");
}

void LUMOAudioProcessorEditor::refreshReleaseModeButton()
{
    const auto isAuto = rawSwitchIsOn (audioProcessor.apvts, ParamIds::autoRelease);
    releaseModeButton.setToggleState (isAuto, juce::dontSendNotification);
    releaseModeButton.setButtonText (isAuto ? "auto" : "man");
    setReleaseKnobCovered (isAuto, false);
    releaseModeButton.repaint();
}

void LUMOAudioProcessorEditor::setReleaseKnobCovered (bool covered, bool animate)
{
    if (covered)
    {
        releaseKnob.cancelValueDisplay();

        // A drag in progress is ignored from here on and the knob disables itself when the mouse lets go.
        const auto dragging = releaseKnob.isMouseHeld();
        releaseKnob.inputBlocked = dragging;
        releaseKnob.disableOnMouseUp = dragging;

        if (! dragging)
            releaseKnob.setEnabled (false);

        releaseKnob.repaint();

        if (animate)
        {
            releaseKnob.flashValue();
            releaseCover.show (0.4f);
        }
        else
        {
            releaseCover.stopTimer();
            releaseCover.fadeMode = EphemeralOverlay::Mode::show;
            releaseCover.elapsedSeconds = 0.0f;
            releaseCover.fadingOut = false;
            releaseCover.targetOpacity = 0.4f;
            releaseCover.startOpacity = 0.4f;
            releaseCover.setAlpha (0.4f);
            releaseCover.setVisible (true);
            releaseCover.repaint();
        }
    }
    else
    {
        releaseKnob.inputBlocked = false;
        releaseKnob.disableOnMouseUp = false;
        releaseKnob.setEnabled (true);
        releaseKnob.repaint();

        if (animate)
        {
            releaseCover.hide();
        }
        else
        {
            releaseCover.stopTimer();
            releaseCover.fadeMode = EphemeralOverlay::Mode::hide;
            releaseCover.elapsedSeconds = 0.0f;
            releaseCover.fadingOut = false;
            releaseCover.targetOpacity = 0.0f;
            releaseCover.startOpacity = 0.0f;
            releaseCover.setAlpha (0.0f);
            releaseCover.setVisible (false);
            releaseCover.repaint();
        }
    }

    releaseKnob.repaint();
    releaseCover.repaint();
    releaseCover.toFront (false);

    if (bypassOverlay.getParentComponent() == this)
        refreshZOrder();
}

bool LUMOAudioProcessorEditor::isStereoLayout() const
{
    const auto* input = audioProcessor.getBus (true, 0);
    const auto* output = audioProcessor.getBus (false, 0);
    return input != nullptr && output != nullptr && input->getNumberOfChannels() == 2
           && output->getNumberOfChannels() == 2;
}

void LUMOAudioProcessorEditor::refreshDualMonoButton()
{
    if (isStereoLayout())
    {
        dualMonoButton.setEnabled (true);
        dualMonoButton.refreshHighlight();
        const auto isDual = rawSwitchIsOn (audioProcessor.apvts, ParamIds::dualMono);
        dualMonoButton.setToggleState (isDual, juce::dontSendNotification);
        const juce::String caption (isDual ? "DUAL MONO" : "STEREO");

        if (dualMonoButton.getButtonText() != caption)
            dualMonoButton.setButtonText (caption);

        return;
    }

    // One channel has nothing to link: the switch reads "MONO" and stays off, whatever the parameter holds.
    dualMonoButton.setEnabled (false);

    if (dualMonoButton.getButtonText() != "MONO")
        dualMonoButton.setButtonText ("MONO");

    if (dualMonoButton.getToggleState())
        dualMonoButton.setToggleState (false, juce::dontSendNotification);

    dualMonoButton.refreshHighlight();
}

int LUMOAudioProcessorEditor::limiterModeIndex() const
{
    auto* parameter = audioProcessor.apvts.getParameter (ParamIds::safeMode);

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return juce::jlimit (0, 2, choice->getIndex());

    const auto* raw = audioProcessor.apvts.getRawParameterValue (ParamIds::safeMode);

    if (raw == nullptr)
        return 0;

    auto value = raw->load();

    if (value >= 0.0f && value <= 1.001f) // a normalised value
        value *= 2.0f;

    return juce::jlimit (0, 2, juce::roundToInt (value));
}

int LUMOAudioProcessorEditor::compressorTypeIndex() const
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (audioProcessor.apvts.getParameter (ParamIds::mode)))
        return choice->getIndex();

    const auto* raw = audioProcessor.apvts.getRawParameterValue (ParamIds::mode);
    return raw == nullptr ? 0 : juce::jlimit (0, 3, juce::roundToInt (raw->load() * 3.0f));
}

void LUMOAudioProcessorEditor::showLimiterMode (int index)
{
    static const char* const captions[] = { "OFF", "SAFE", "AGGRO" };
    index = juce::jlimit (0, 2, index);
    safeButton.getProperties().set ("modeIndex", index);
    safeButton.setButtonText (captions[index]);
    safeButton.repaint();
}

void LUMOAudioProcessorEditor::showCompressorTypeBackground (int index, bool fade)
{
    // "3A" shows the plain background; "2A", "1B" and "0C" lay sky blue, blue or purple over it.
    for (int i = 0; i < (int) modeBackgrounds.size(); ++i)
    {
        auto& background = modeBackgrounds[(size_t) i];
        const auto isShown = index == i + 1;

        if (fade)
            background.fadeTo (isShown ? 1.0f : 0.0f);
        else if (isShown)
            background.showNow();
        else
            background.hideNow();
    }

    if (! fade)
        for (auto& background : modeBackgrounds)
            background.toBack();
}

//==============================================================================
void LUMOAudioProcessorEditor::timerCallback()
{
    if (isClosing.load() || ! developerPanel.isVisible())
        return;

    debugLabel.setText (audioProcessor.getAutoGainDebugText(), juce::dontSendNotification);
}

//==============================================================================
// The side-chain control works in hertz; the parameter holds an index: 0 off, 1 to 241 for 10 Hz to 250 Hz.

float LUMOAudioProcessorEditor::scHpfGetValue()
{
    const auto* raw = audioProcessor.apvts.getRawParameterValue (ParamIds::scHpf);

    if (raw == nullptr)
        return 0.0f;

    return scHpfIndexToHz (juce::roundToInt (raw->load()));
}

void LUMOAudioProcessorEditor::scHpfSetValue (float hertz)
{
    auto* parameter = audioProcessor.apvts.getParameter (ParamIds::scHpf);

    if (parameter == nullptr)
        return;

    const auto index = hertz < 10.0f ? 0 : juce::jlimit (1, 241, juce::roundToInt (hertz) - 9);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index)); // snaps to a legal value first
}

void LUMOAudioProcessorEditor::scHpfBeginGesture()
{
    if (auto* parameter = audioProcessor.apvts.getParameter (ParamIds::scHpf))
        parameter->beginChangeGesture();
}

void LUMOAudioProcessorEditor::scHpfEndGesture()
{
    if (auto* parameter = audioProcessor.apvts.getParameter (ParamIds::scHpf))
        parameter->endChangeGesture();
}
