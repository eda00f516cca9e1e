#pragma once

#include "ui/controls/BarButton.h"
#include "ui/dialogs/ZolModalContent.h"

namespace ZolDialog
{
/** A yes/no question or a one-button message: brand, title, message, OK and an optional cancel button, 480 by 180.
    The launcher wires the buttons. Message thread. */
class ConfirmContent : public ZolModalContent
{
public:
    /** Empty captions give "OK" and "CANCEL"; captions show upper-cased. An empty cancel text leaves the OK button
        alone, centred. */
    ConfirmContent (const juce::String& title,
                    const juce::String& message,
                    const juce::String& okText,
                    const juce::String& cancelText);

    void resized() override;

    juce::Label brandLabel, titleLabel, messageLabel;
    BarButton okButton, cancelButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
};

/** A new confirmation, for the launchers. */
std::unique_ptr<ConfirmContent> makeConfirmContent (const juce::String& title,
                                                    const juce::String& message,
                                                    const juce::String& okText,
                                                    const juce::String& cancelText);
} // namespace ZolDialog
