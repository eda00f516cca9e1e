/*
 * Ties a button's toggle state to one tree parameter both ways through a ParameterAttachment:
 * parameter changes arrive in setValue, clicks arrive in buttonClicked, and ignoreCallbacks stops
 * each side from echoing back into the other.
 */
#include "ui/controls/ButtonAttachment.h"

ButtonAttachment::ButtonAttachment (juce::AudioProcessorValueTreeState& tree,
                                    const juce::String& parameterId,
                                    juce::Button& buttonToBind)
    : button (buttonToBind)
{
    auto* parameter = tree.getParameter (parameterId);

    // With no such parameter, attachment stays null and no listener is added, which the destructor
    // and showPendingChange both check.
    if (parameter == nullptr)
        return;

    attachment = std::make_unique<ParameterAttachment> (*parameter, [this] (float value) { setValue (value); });
    attachment->sendInitialUpdate();
    button.addListener (this);
}

ButtonAttachment::~ButtonAttachment()
{
    if (attachment != nullptr)
        button.removeListener (this);
}

void ButtonAttachment::showPendingChange()
{
    if (attachment != nullptr)
        attachment->showPendingChange();
}

void ButtonAttachment::setValue (float newValue)
{
    // The synchronous notification calls buttonClicked, and the flag keeps that call from writing
    // the value back as a new gesture.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    button.setToggleState (newValue >= 0.5f, juce::sendNotificationSync);
}

void ButtonAttachment::buttonClicked (juce::Button*)
{
    if (! ignoreCallbacks)
        attachment->setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
