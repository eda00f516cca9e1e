#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** What the window's slider and button attachments share: one control bound to one parameter, with the gestures a
    host needs around the control's changes. Unlike JUCE's parameter attachments it never posts a message from the
    thread that changes the parameter. A change made on the thread the attachment was made on, the message thread,
    shows at once; a change made on any other thread, the host's audio thread among them, only stores that it happened,
    and the control's owner shows it from a timer of its own through showPendingChange. Whatever thread changes the
    parameter thus does no more here than two atomic stores, while JUCE holds the parameter's listener lock. */
class ParameterAttachment : private juce::AudioProcessorParameter::Listener
{
public:
    /** Message thread. showValue gets the parameter's value in its own units, on the message thread only. */
    ParameterAttachment (juce::RangedAudioParameter& parameterToFollow, std::function<void (float)> showValue);
    ~ParameterAttachment() override;

    /** Shows the parameter's value as it is now. */
    void sendInitialUpdate();

    /** Message thread: shows the parameter's value when another thread has changed it since the last call. */
    void showPendingChange();

    /** The control's own changes, in the parameter's units; a value equal to the parameter's is not sent. */
    void setValueAsCompleteGesture (float newValue);
    void beginGesture();
    void setValueAsPartOfGesture (float newValue);
    void endGesture();

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void show (float normalisedValue);

    juce::RangedAudioParameter& parameter;
    std::function<void (float)> setValue;
    // The message thread, told apart without the lock JUCE's own test takes
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    std::atomic<bool> changePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterAttachment)
};
