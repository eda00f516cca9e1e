/*
 * Shows a slider's value for a while after each touch, and lets a number be typed over it. When
 * liveLabel gives a label, the label's text is swapped: timerCallback steps displayPhase through
 * name fade-out, value fade-in, hold, value fade-out and name fade-in, each timed from
 * phaseStartMs on 16 ms ticks. With no label, the value is painted over the slider, and one timer
 * shot after the hold starts a 500 ms fade of valueAlpha. A double-click opens either the label's
 * own editor or an InlineEditLabel owned by the slider; closing that field commits through
 * commitInlineEdit and deletes it asynchronously. Shift switches the drag sensitivity mid-drag by
 * restarting the drag from the last mouse position.
 */
#include "ui/controls/InteractiveSlider.h"

#include "ui/Typefaces.h"
#include "ui/TypographicMinus.h"
#include "ui/UiClock.h"
#include "ui/controls/InlineEditLabel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace
{
// Tick period of the label-mode phase animation.
constexpr int animationIntervalMs = 16;
// Hold used when no holdOverrideMs property is set, and the self-drawn hold after a mouse-up or a
// commit.
constexpr int defaultHoldMs = 2500;
// Floor for a label's holdOverrideMs, so a zero or negative override still gives a short hold.
constexpr int minimumLabelHoldMs = 10;
constexpr int flashHoldMs = 1000;
constexpr int selfDrawnFadeIntervalMs = 33;
// The self-drawn fade takes about fifteen 33 ms ticks to go from full to nothing.
constexpr int selfDrawnFadeMs = 500;

/** The text as a plain decimal number with '.' as its point, or nothing when it is not one. */
std::optional<std::string> normaliseNumberText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return std::nullopt;

    auto number = trimmed.toStdString();
    int dots = 0, commas = 0;

    // Accepts digits, at most one '.', at most one ',' and a sign only in front. For example
    // "-1,5" passes and becomes "-1.5", while "1.2.3", "1-2" and "1e3" are refused.
    for (size_t i = 0; i < number.size(); ++i)
    {
        const auto c = number[i];

        if (c >= '0' && c <= '9')
            continue;

        if (c == '.' && ++dots == 1)
            continue;

        if (c == ',' && ++commas == 1)
            continue;

        if ((c == '+' || c == '-') && i == 0)
            continue;

        return std::nullopt;
    }

    // Both marks together, as in "1,000.5", are refused rather than read as a thousands separator.
    if (dots > 0 && commas > 0)
        return std::nullopt;

    std::replace (number.begin(), number.end(), ',', '.');
    return number;
}

/** Converts with std::from_chars, which reads '.' as the point whatever the process locale says (a host running
    in a comma locale would make strtod stop at the '.'). */
std::optional<double> convertNumberText (std::string number)
{
    // from_chars takes no leading '+', so it is dropped; a lone "+" then leaves an empty string,
    // which from_chars refuses.
    if (! number.empty() && number.front() == '+')
        number.erase (0, 1);

    double value = 0.0;
    const auto* const end = number.data() + number.size();
    const auto [stop, error] = std::from_chars (number.data(), end, value);

    // A lone sign or point, an out-of-range number, or an infinite result all give nothing.
    if (error != std::errc() || stop != end || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

/** Cuts the digits after the second decimal place off the text itself, so that "2.3" stays 2.3 rather than
    becoming 2.29 through the binary double. */
std::string truncatedToHundredths (std::string number)
{
    // For example, "2.345" has its point at index 1 and a size above 4, so it is cut to "2.34";
    // "2.3" is left as it is.
    if (const auto point = number.find ('.'); point != std::string::npos && number.size() > point + 3)
        number.resize (point + 3);

    return number;
}

// Only this exact text is mapped, so a value that formats to two decimals as "-0.00" shows as
// "0.00".
juce::String withoutNegativeZero (const juce::String& text) { return text == "-0.00" ? juce::String ("0.00") : text; }
} // namespace

// The slider never draws the text box; the value shows either through a label or in paint.
InteractiveSlider::InteractiveSlider() { setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0); }

InteractiveSlider::~InteractiveSlider()
{
    // The timer stops before the inline field is torn down, so no tick runs during teardown.
    stopTimer();
    cancelValueDisplay();
}

InteractiveSlider::InlineEditLabel* InteractiveSlider::getInlineEditor() const noexcept
{
    return inlineEditor.getComponent();
}

//==============================================================================
std::optional<double> InteractiveSlider::parseNumber (const juce::String& text)
{
    // Unlike getValueFromText, this neither cuts to hundredths nor clamps, and gives nothing for
    // bad text instead of the current value.
    if (const auto number = normaliseNumberText (text))
        return convertNumberText (*number);

    return std::nullopt;
}

double InteractiveSlider::getValueFromText (const juce::String& text)
{
    const auto number = normaliseNumberText (text);

    // Unreadable text leaves the slider where it is, because the current value comes back.
    if (! number)
        return getValue();

    const auto value = convertNumberText (truncatedToHundredths (*number));

    if (! value)
        return getValue();

    // Clamped to the range; adding 0.0 turns -0.0 into +0.0.
    return juce::jlimit (getMinimum(), getMaximum(), *value + 0.0); // + 0.0: no negative zero
}

juce::String InteractiveSlider::getTextFromValue (double value)
{
    // A textFromValue function set on the slider takes priority over both built-in formats.
    if (textFromValue != nullptr)
        return textFromValue (value);

    // The integerDisplay property shows whole numbers, e.g. 2.5 shows as 3.
    if ((bool) getProperties()["integerDisplay"])
        return juce::String (juce::roundToInt (value));

    return withoutNegativeZero (juce::String (value, 2));
}

juce::String InteractiveSlider::valueText() const
{
    // getTextFromValue is a non-const override, so a const caller needs the cast.
    return const_cast<InteractiveSlider*> (this)->getTextFromValue (getValue());
}

juce::Font InteractiveSlider::getValueFont() const
{
    if (getProperties()["knob_type"].toString() == "blueBig")
        return getJostFont (valueFontHeight); // Jost comes only in Black: it is as bold as it gets

    // Bold is the embedded Bold face: a synthesised style would drop the embedded typeface.
    return valueFontBold ? getMontserratBoldFont (valueFontHeight) : getMontserratMediumFont (valueFontHeight);
}

//==============================================================================
void InteractiveSlider::attachValueLabel (juce::Label* label)
{
    // The name is stored only while none is saved, so re-attaching while the label shows a value
    // keeps the real name.
    valueLabel = label;

    if (label != nullptr && savedLabelName.isEmpty())
        savedLabelName = label->getText();
}

void InteractiveSlider::showValue()
{
    if (auto* label = liveLabel())
    {
        // In label mode the hold comes from the label's own property, at least 10 ms; the count
        // itself starts in phase 3 of tickLabelMode.
        holdMs = juce::jmax (minimumLabelHoldMs,
                             (int) label->getProperties().getWithDefault ("holdOverrideMs", defaultHoldMs));
        beginValueDisplay();
        return;
    }

    // Self-drawn mode reads the override from the slider, unclamped; the single timer shot after
    // it is what starts tickSelfDrawn's fade.
    const int hold = getProperties().getWithDefault ("holdOverrideMs", defaultHoldMs);
    showValueTextNow();
    startTimer (hold);
}

void InteractiveSlider::flashValue()
{
    if (auto* label = liveLabel())
    {
        // A flash only refreshes a value that is already showing or fading, and never brings a
        // hidden one back.
        if (displayPhase == 0 && valueAlpha <= 0.001f && label->getAlpha() <= 0.001f)
            return;

        // Jumping straight to phase 3 with the hold already counting shows the value for one
        // second, then fades it, with no cross-fade in.
        holdStarted = true;
        holdMs = flashHoldMs; // kept until the next showValue
        displayPhase = 3;
        phaseStartMs = UiClock::nowMs();
        valueAlpha = 1.0f;
        label->setText (valueText(), juce::dontSendNotification);
        label->setAlpha (1.0f);
        label->setVisible (true);
        startTimer (animationIntervalMs);
        repaint();
        return;
    }

    // In self-drawn mode a flash needs either a visible value or a pending hold or fade timer.
    if (valueAlpha <= 0.001f && ! isTimerRunning())
        return;

    // Clearing fadeStarted makes the shot 1000 ms from now begin a fresh fade from full alpha.
    stopTimer();
    fadeStarted = false;
    valueAlpha = 1.0f;
    startTimer (flashHoldMs);
    repaint();
}

void InteractiveSlider::beginValueDisplay()
{
    auto* label = liveLabel();

    if (label == nullptr)
        return;

    if (displayPhase == 3 && label->getAlpha() >= 0.99f && valueAlpha >= 0.99f)
    {
        // Already fully shown: only the hold starts again, with no cross-fade through the name.
        holdStarted = false;
        phaseStartMs = UiClock::nowMs();
        return;
    }

    // The name goes back first, so phase 1 fades out the name even when the label still holds a
    // stale value.
    if (savedLabelName.isNotEmpty())
        label->setText (savedLabelName, juce::dontSendNotification);

    label->setAlpha (1.0f);
    valueAlpha = 0.0f;
    holdStarted = false;
    displayPhase = 1;
    phaseStartMs = UiClock::nowMs();
    startTimer (animationIntervalMs);
}

void InteractiveSlider::showValueTextNow()
{
    // Cancels any running fade and shows the value at full alpha; callers start a hold timer
    // themselves when they want one.
    stopTimer();
    fadeStarted = false;
    valueAlpha = 1.0f;

    if (auto* label = liveLabel())
    {
        label->setText (valueText(), juce::dontSendNotification);
        label->setAlpha (1.0f);
        label->setVisible (true);
    }

    repaint();
}

void InteractiveSlider::restoreLabelName()
{
    // With valueAlpha at 0, paint draws no value and valueChanged stops writing the value into the
    // label.
    valueAlpha = 0.0f;

    if (auto* label = liveLabel())
    {
        if (savedLabelName.isNotEmpty())
            label->setText (savedLabelName, juce::dontSendNotification);

        label->setAlpha (1.0f);
        label->setVisible (true);
    }

    repaint();
}

void InteractiveSlider::cancelValueDisplay()
{
    if (auto* editor = inlineEditor.getComponent())
    {
        // Clearing onEditorHide before hideEditor keeps the close from running commitInlineEdit;
        // the field is retired rather than deleted here.
        editor->onEditorHide = nullptr; // close without taking the text
        editor->setEditable (false, false, false);
        editor->hideEditor (true);
        retire (*editor);
        inlineEditor = nullptr;
    }

    // An edit that was still open hands the display back: the name in label mode, the value in
    // self-drawn mode.
    if (inlineEditActive)
    {
        inlineEditActive = false;

        if (liveLabel() != nullptr)
            restoreLabelName();
        else
            showValueTextNow();
    }

    stopTimer();
    fadeStarted = false;
    repaint();
}

//==============================================================================
void InteractiveSlider::timerCallback()
{
    // One timer serves both modes; whether a live label exists when it fires decides which tick
    // runs.
    if (auto* label = liveLabel())
        tickLabelMode (*label);
    else
        tickSelfDrawn();
}

void InteractiveSlider::tickLabelMode (juce::Label& label)
{
    const auto now = UiClock::nowMs();
    // Every phase is timed from phaseStartMs, which each phase change resets to now.
    const auto elapsedMs = (int) (now - phaseStartMs);
    // Fraction of the phase done, from 0 to 1; for example, 45 ms into a 150 ms fade gives 0.3,
    // and a zero length ends the phase on the first tick.
    const auto progress = [elapsedMs] (int lengthMs) {
        return lengthMs <= 0 ? 1.0f : juce::jlimit (0.0f, 1.0f, (float) elapsedMs / (float) lengthMs);
    };

    switch (displayPhase)
    {
        // Phase 1 fades the name out, then swaps in the value text while the label is invisible.
        case 1:
        {
            const auto t = progress (nameFadeOutMs);
            valueAlpha = 0.0f;
            label.setAlpha (1.0f - t);

            if (t >= 1.0f)
            {
                label.setText (valueText(), juce::dontSendNotification);
                label.setAlpha (0.0f);
                displayPhase = 2;
                phaseStartMs = now;
            }
            break;
        }
        // Phase 2 fades the value in, in the label and in valueAlpha alike.
        case 2:
        {
            const auto t = progress (valueFadeInMs);
            valueAlpha = t;
            label.setAlpha (t);

            if (t >= 1.0f)
            {
                displayPhase = 3;
                phaseStartMs = now;
            }
            break;
        }
        // Phase 3 holds the value; the hold clock starts on the first tick with the mouse up, so a
        // dragged value stays up until release plus holdMs.
        case 3:
            valueAlpha = 1.0f;
            label.setAlpha (1.0f);

            if (! holdStarted)
            {
                if (! mouseHeld) // the hold counts from the release
                {
                    holdStarted = true;
                    phaseStartMs = now;
                }
            }
            else if (elapsedMs >= holdMs)
            {
                displayPhase = 4;
                phaseStartMs = now;
            }
            break;
        // Phase 4 fades the value out.
        case 4:
        {
            const auto t = progress (valueFadeOutMs);
            valueAlpha = 1.0f - t;
            label.setAlpha (1.0f - t);

            if (t >= 1.0f)
            {
                // The name goes back in at alpha 0, so that phase 5 can fade it up.
                if (savedLabelName.isNotEmpty())
                    label.setText (savedLabelName, juce::dontSendNotification);

                label.setAlpha (0.0f);
                valueAlpha = 0.0f;
                displayPhase = 5;
                phaseStartMs = now;
            }
            break;
        }
        // Phase 5 fades the name in, then idles in phase 0.
        case 5:
        {
            const auto t = progress (nameFadeInMs);
            label.setAlpha (t);

            if (t >= 1.0f)
                displayPhase = 0;
            break;
        }
        // The tick after phase 5 ends lands here and stops the timer.
        default:
            stopTimer();
            break;
    }

    repaint();
}

void InteractiveSlider::tickSelfDrawn()
{
    // The first shot marks the end of the hold set by showValue, mouseUp, flashValue or
    // commitInlineEdit; it switches the timer to 33 ms fade ticks.
    if (! fadeStarted)
    {
        fadeStarted = true;
        fadeStartMs = UiClock::nowMs();
        startTimer (selfDrawnFadeIntervalMs);
        return;
    }

    const auto elapsedMs = (int) (UiClock::nowMs() - fadeStartMs);
    // For example, 200 ms into the fade gives an alpha of 1 - 200/500 = 0.6.
    valueAlpha = juce::jlimit (0.0f, 1.0f, 1.0f - (float) elapsedMs / (float) selfDrawnFadeMs);
    repaint();

    // At the end the painted value is hidden and any label name comes back.
    if (elapsedMs >= selfDrawnFadeMs)
    {
        stopTimer();
        restoreLabelName();
    }
}

//==============================================================================
void InteractiveSlider::followShift (const juce::MouseEvent& e)
{
    // Shift selects the fine sensitivity; otherwise the normal one is used.
    const auto wanted = e.mods.isShiftDown() ? fineDragPixels : dragPixels;

    if (wanted == getMouseDragSensitivity())
        return;

    // The slider measures a drag from where it started, so a new sensitivity alone would rescale the whole drag
    // and make the value jump. Start the drag afresh from the last place the old sensitivity reached.
    if (mouseHeld && lastMouseEvent)
    {
        const auto lastEvent = *lastMouseEvent;
        juce::Slider::mouseUp (lastEvent);
        setMouseDragSensitivity (wanted);
        juce::Slider::mouseDown (lastEvent);
        return;
    }

    setMouseDragSensitivity (wanted);
}

void InteractiveSlider::rememberMouseEvent (const juce::MouseEvent& e)
{
    lastMouseEvent.reset(); // a MouseEvent cannot be assigned, only made anew
    lastMouseEvent.emplace (e);
}

void InteractiveSlider::mouseDown (const juce::MouseEvent& e)
{
    // A refused press is ignored entirely, so mouseHeld stays false and mouseUp skips the slider's
    // own handling.
    if (! acceptsInput())
        return;

    mouseHeld = true;
    // Sensitivity is set before the slider's mouseDown, so the drag begins at the right scale for
    // the current Shift state.
    setMouseDragSensitivity (e.mods.isShiftDown() ? fineDragPixels : dragPixels);
    rememberMouseEvent (e);
    juce::Slider::mouseDown (e);

    if (liveLabel() != nullptr)
        beginValueDisplay();
    else
        showValueTextNow();
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! acceptsInput())
        return;

    followShift (e);
    juce::Slider::mouseDrag (e);
    // Stored after the slider has moved, so a later Shift change restarts from where the drag has
    // reached.
    rememberMouseEvent (e);
}

void InteractiveSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    if (mouseHeld && lastMouseEvent)
    {
        const auto& last = *lastMouseEvent;
        // A modifier change without a mouse move rebuilds the last event with the new modifiers,
        // so pressing or releasing Shift mid-drag takes effect at once.
        followShift (juce::MouseEvent (last.source,
                                       last.position,
                                       modifiers,
                                       last.pressure,
                                       last.orientation,
                                       last.rotation,
                                       last.tiltX,
                                       last.tiltY,
                                       last.eventComponent,
                                       last.originalComponent,
                                       last.eventTime,
                                       last.mouseDownPosition,
                                       last.mouseDownTime,
                                       last.getNumberOfClicks(),
                                       false));
    }

    juce::Slider::modifierKeysChanged (modifiers);
}

void InteractiveSlider::mouseUp (const juce::MouseEvent& e)
{
    const auto wasHeld = mouseHeld;
    // Cleared first, so that the label's phase 3 hold starts on its next tick.
    mouseHeld = false;
    lastMouseEvent.reset();

    // The slider's mouseUp runs only for a press that mouseDown passed on to it.
    if (wasHeld)
        juce::Slider::mouseUp (e);

    // A disable set while the press lasted takes effect only now, after the slider has finished
    // the gesture.
    if (disableOnMouseUp)
    {
        inputBlocked = false;
        disableOnMouseUp = false;
        setEnabled (false);
        repaint();
        return;
    }

    if (! acceptsInput() || liveLabel() != nullptr)
        return; // in label mode the held value starts its hold on the next tick

    showValueTextNow();
    fadeStarted = false;
    // Self-drawn mode shows the value in full now; after 2500 ms tickSelfDrawn begins the 500 ms
    // fade.
    startTimer (defaultHoldMs);
}

void InteractiveSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    // Nothing is painted when drawsValueText is off, under an open inline field, or once the value
    // has faded out.
    if (! drawsValueText || inlineEditActive || valueAlpha <= 0.0f)
        return;

    const auto colour = findColour (juce::Slider::textBoxTextColourId);
    // The fade scales the colour's own alpha, e.g. 0.8 × 0.5 gives 0.4.
    g.setColour (colour.withAlpha (juce::jmin (1.0f, colour.getFloatAlpha() * valueAlpha)));
    const auto font = getValueFont();
    g.setFont (font);

    // The text box is the font height plus 6 px, centred vertically across the full width, on one
    // line.
    const auto textHeight = juce::roundToInt (valueFontHeight + 6.0f);
    g.drawFittedText (withTypographicMinus (withoutNegativeZero (valueText()), font),
                      0,
                      (getHeight() - textHeight) / 2,
                      getWidth(),
                      textHeight,
                      juce::Justification::centred,
                      1);
}

void InteractiveSlider::valueChanged()
{
    repaint();

    // While visible, the label's value follows the slider live; once it has faded out, the label
    // keeps its name.
    if (auto* label = liveLabel(); label != nullptr && valueAlpha > 0.0f)
        label->setText (valueText(), juce::dontSendNotification);
}

//==============================================================================
void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! acceptsInput())
        return;

    // Label mode uses the label's own editor with the name restored; the slider's inline field
    // serves only self-drawn mode.
    if (auto* label = liveLabel())
    {
        restoreLabelName();
        label->showEditor(); // the label's owner takes the typed text
        return;
    }

    openInlineEditor();
}

void InteractiveSlider::openInlineEditor()
{
    // Any running display and any older field are cleared first, so only one field is ever open.
    cancelValueDisplay();
    inlineEditActive = true;
    restoreLabelName(); // hides the painted value under the field

    ownedInlineEditor =
        std::make_unique<InlineEditLabel> (findColour (juce::Slider::textBoxTextColourId), getValueFont());
    auto& label = *ownedInlineEditor;
    addAndMakeVisible (label);

    // The field is the font height plus 2 px tall, centred vertically and never placed above the
    // top edge.
    const auto fieldHeight = juce::roundToInt (label.font.getHeight()) + 2;
    label.setBounds (0, juce::jmax (0, (getHeight() - fieldHeight) / 2), getWidth(), fieldHeight);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::textColourId, label.textColour);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (label.font);
    label.setText ({}, juce::dontSendNotification);
    label.setEditable (true, true, true);

    // The hold to use after the commit; commitInlineEdit sets it back to -1 once used.
    selfDrawnHoldMs = defaultHoldMs;
    inlineEditor = &label;

    // Return keeps the typed text, Escape and a lost focus discard it; either way the field closes and commits.
    label.onEditorHide = [safeThis = juce::Component::SafePointer<InteractiveSlider> (this),
                          safeLabel = juce::Component::SafePointer<InlineEditLabel> (&label)] {
        if (safeThis != nullptr && safeLabel != nullptr)
            safeThis->commitInlineEdit (*safeLabel);
    };

    // showEditor builds the TextEditor through InlineEditLabel::createEditorComponent, and the
    // editor is finished here and shown with a caret.
    label.showEditor();

    if (auto* editor = label.getCurrentTextEditor())
    {
        editor->setText ({}, false);
        editor->setMultiLine (false);
        editor->setReturnKeyStartsNewLine (false);
        editor->setCaretVisible (true);
        editor->setColour (juce::CaretComponent::caretColourId, label.textColour);
        editor->setBorder ({ 0, 0, 0, 0 });
        editor->setJustification (juce::Justification::centred);
        // The top indent centres the text in the field, e.g. a 20 px field with a 14 px font gives
        // 3 px.
        editor->setIndents (
            0, juce::jmax (0, juce::roundToInt (((float) label.getHeight() - editor->getFont().getHeight()) * 0.5f)));
        editor->grabKeyboardFocus();
    }
}

void InteractiveSlider::commitInlineEdit (InlineEditLabel& label)
{
    // Empty or unreadable text returns the current value, so nothing changes; otherwise the
    // clamped value, cut to hundredths, is set with an async notification.
    const auto value = getValueFromText (label.getText().trim());

    if (value != getValue())
        setValue (value, juce::sendNotificationAsync);

    inlineEditActive = false;

    if (liveLabel() != nullptr)
    {
        beginValueDisplay();
    }
    else
    {
        showValueTextNow();
        // A hold below 1 ms, such as the -1 left by an earlier commit, falls back to 2500 ms.
        startTimer (selfDrawnHoldMs < 1 ? defaultHoldMs : selfDrawnHoldMs);
        selfDrawnHoldMs = -1;
    }

    // Cleared only if it still points at this field and not at a newer one.
    if (inlineEditor == &label)
        inlineEditor = nullptr;

    retire (label);
}

void InteractiveSlider::retire (InlineEditLabel& label)
{
    // We may be inside the label's own editor-closing code: take it off the slider now, delete it afterwards.
    removeChildComponent (&label);

    // Ownership moves into retiredEditors only when this is the field the slider owns.
    if (ownedInlineEditor.get() == &label)
        retiredEditors.push_back (std::move (ownedInlineEditor));

    // The clear runs after the current message, once the label's closing code has left the stack;
    // it deletes every retired field and is skipped if the slider is gone.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<InteractiveSlider> (this)] {
        if (safeThis != nullptr)
            safeThis->retiredEditors.clear();
    });
}
