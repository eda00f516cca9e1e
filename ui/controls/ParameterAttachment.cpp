#include "ui/controls/ParameterAttachment.h"

ParameterAttachment::ParameterAttachment (juce::RangedAudioParameter& parameterToFollow,
                                          std::function<void (float)> showValue)
    : parameter (parameterToFollow), setValue (std::move (showValue))
{
    parameter.addListener (this);
}

ParameterAttachment::~ParameterAttachment() { parameter.removeListener (this); }

void ParameterAttachment::sendInitialUpdate()
{
    changePending = false;
    show (parameter.getValue());
}

void ParameterAttachment::showPendingChange()
{
    // Taken before the value is read: a change that lands while it is shown is shown on the next call.
    if (changePending.exchange (false))
        show (parameter.getValue());
}

void ParameterAttachment::setValueAsCompleteGesture (float newValue)
{
    const auto normalised = parameter.convertTo0to1 (newValue);

    if (parameter.getValue() == normalised)
        return;

    beginGesture();
    parameter.setValueNotifyingHost (normalised);
    endGesture();
}

void ParameterAttachment::beginGesture() { parameter.beginChangeGesture(); }

void ParameterAttachment::setValueAsPartOfGesture (float newValue)
{
    const auto normalised = parameter.convertTo0to1 (newValue);

    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void ParameterAttachment::endGesture() { parameter.endChangeGesture(); }

// Any thread, with JUCE's listener lock of the parameter held: on the message thread the control follows at once,
// anywhere else only the flag is stored. The flag is left as it is on the message thread, so a change another thread
// makes meanwhile is still shown, with the value the parameter then holds.
void ParameterAttachment::parameterValueChanged (int, float newValue)
{
    if (juce::Thread::getCurrentThreadId() == messageThread)
        show (newValue);
    else
        changePending.store (true);
}

void ParameterAttachment::show (float normalisedValue)
{
    if (setValue != nullptr)
        setValue (parameter.convertFrom0to1 (normalisedValue));
}
