#pragma once

#include "ui/controls/ParameterAttachment.h"

#include <memory>

/** Binds a slider to a parameter of the tree as JUCE's slider attachment does: the parameter's range, step and
    skew, its value texts and its default for the slider's return-to-default click, a gesture from the start of a drag
    to its end, and the slider following every change of the parameter. It never posts from the thread that changes the
    parameter: changes made elsewhere than on the message thread reach the slider through showPendingChange, which its
    owner calls from a timer. Message thread. */
class SliderAttachment : private juce::Slider::Listener
{
public:
    /** Leaves the slider unbound when the tree has no parameter with this id. */
    SliderAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, juce::Slider& slider);
    ~SliderAttachment() override;

    /** Moves the slider to the parameter when another thread has changed it since the last call. */
    void showPendingChange();

private:
    void setValue (float newValue);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    std::unique_ptr<ParameterAttachment> attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderAttachment)
};
