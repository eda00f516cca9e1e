/*
 * Binds a slider to a tree parameter through ParameterAttachment. The constructor copies the
 * parameter's range, value texts and default onto the slider. Parameter changes come in through
 * setValue with ignoreCallbacks raised, so they are not echoed back to the parameter. The slider's
 * own moves go out through sliderValueChanged, inside the gesture that the drag start and drag end
 * open and close.
 */
#include "ui/controls/SliderAttachment.h"

namespace
{
/** The parameter's range as the slider's, whatever start and end the slider may give it. */
juce::NormalisableRange<double> sliderRange (const juce::NormalisableRange<float>& parameterRange)
{
    // Each lambda works on its own copy of the parameter range, with the slider's start and end
    // put in place. The parameter's mapping then applies to whatever bounds the slider passes;
    // mutable allows writing to that copy.
    auto from0To1 = [r = parameterRange] (double start, double end, double proportion) mutable {
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.convertFrom0to1 ((float) proportion);
    };
    auto to0To1 = [r = parameterRange] (double start, double end, double value) mutable {
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.convertTo0to1 ((float) value);
    };
    auto snap = [r = parameterRange] (double start, double end, double value) mutable {
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.snapToLegalValue ((float) value);
    };

    juce::NormalisableRange<double> range { (double) parameterRange.start,
                                            (double) parameterRange.end,
                                            std::move (from0To1),
                                            std::move (to0To1),
                                            std::move (snap) };
    range.interval = parameterRange.interval;
    range.skew = parameterRange.skew;
    range.symmetricSkew = parameterRange.symmetricSkew;
    return range;
}
} // namespace

SliderAttachment::SliderAttachment (juce::AudioProcessorValueTreeState& tree,
                                    const juce::String& parameterId,
                                    juce::Slider& sliderToBind)
    : slider (sliderToBind)
{
    auto* parameter = tree.getParameter (parameterId);

    // With no parameter, attachment stays null and the listener is never added. So the slider
    // callbacks below never run unbound, and only showPendingChange and the destructor need the
    // check.
    if (parameter == nullptr)
        return;

    attachment = std::make_unique<ParameterAttachment> (*parameter, [this] (float value) { setValue (value); });

    slider.valueFromTextFunction = [parameter] (const juce::String& text) {
        return (double) parameter->convertFrom0to1 (parameter->getValueForText (text));
    };
    slider.textFromValueFunction = [parameter] (double value) {
        return parameter->getText (parameter->convertTo0to1 ((float) value), 0);
    };
    slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    // The range is set before the initial update, so the parameter's value is not clamped to the
    // slider's previous range.
    slider.setNormalisableRange (sliderRange (parameter->getNormalisableRange()));

    attachment->sendInitialUpdate();
    // setValue notifies only when the value changes, so calling valueChanged directly lets the
    // slider react to the bound value even when it already held it.
    slider.valueChanged();
    // The listener is added last, so the initial update cannot send a value back to the parameter.
    slider.addListener (this);
}

SliderAttachment::~SliderAttachment()
{
    if (attachment != nullptr)
        slider.removeListener (this);
}

void SliderAttachment::showPendingChange()
{
    if (attachment != nullptr)
        attachment->showPendingChange();
}

void SliderAttachment::setValue (float newValue)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    // Synchronous notification runs sliderValueChanged while the flag is still raised. An
    // asynchronous one would arrive after the setter had reset it, and would be sent back as a
    // change.
    slider.setValue (newValue, juce::sendNotificationSync);
}

void SliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (! ignoreCallbacks)
        attachment->setValueAsPartOfGesture ((float) slider.getValue());
}

void SliderAttachment::sliderDragStarted (juce::Slider*) { attachment->beginGesture(); }

void SliderAttachment::sliderDragEnded (juce::Slider*) { attachment->endGesture(); }
