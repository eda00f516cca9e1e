#pragma once

#include "ui/controls/ParameterAttachment.h"

#include <memory>

/** Binds a toggling button to a switch of the tree as JUCE's button attachment does: a click sets the parameter in a
    gesture of its own, and the button's toggle state follows the parameter (on from 0.5), telling the button's
    listeners as a click would. It never posts from the thread that changes the parameter: changes made elsewhere than
    on the message thread reach the button through showPendingChange, which its owner calls from a timer. Message
    thread. */
class ButtonAttachment : private juce::Button::Listener
{
public:
    /** Leaves the button unbound when the tree has no parameter with this id. */
    ButtonAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, juce::Button& button);
    ~ButtonAttachment() override;

    /** Sets the button to the parameter when another thread has changed it since the last call. */
    void showPendingChange();

private:
    void setValue (float newValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    std::unique_ptr<ParameterAttachment> attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonAttachment)
};
