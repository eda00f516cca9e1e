#pragma once

#include "ui/controls/BarButton.h"
#include "ui/dialogs/ZolDialogTextEditor.h"
#include "ui/dialogs/ZolModalContent.h"

namespace ZolDialog
{
/** A dialog that asks for one line of text: brand, title, message, the text field, a confirm and a cancel
    button. The derived content names the confirm button and lays it out. Message thread. */
class TextInputContent : public ZolModalContent
{
public:
    /** Return in the single-line field; set by the launcher. */
    std::function<void()> onSubmit;

    juce::Label brandLabel, titleLabel, messageLabel;
    ZolDialogTextEditor textEditor;
    BarButton confirmButton, cancelButton;

    bool acceptsReturnKey() const override { return true; }

protected:
    TextInputContent (const juce::String& title,
                      const juce::String& message,
                      const juce::String& initialText,
                      const juce::String& confirmCaption);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputContent)
};

/** The preset-name prompt: the confirm button reads "SAVE", 640 by 224. */
class PresetNameContent : public TextInputContent
{
public:
    PresetNameContent (const juce::String& title, const juce::String& message, const juce::String& initialText);

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameContent)
};

std::unique_ptr<PresetNameContent>
makePresetNameContent (const juce::String& title, const juce::String& message, const juce::String& initialText);
} // namespace ZolDialog
