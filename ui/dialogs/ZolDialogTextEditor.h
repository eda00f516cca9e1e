#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZolDialog
{
/** The text field of the dialogs. Return and Escape go to handlers of the dialog while it sets them; the field
    still consumes both keys, so neither reaches the dialog host a second time. Message thread. */
class ZolDialogTextEditor : public juce::TextEditor
{
public:
    ZolDialogTextEditor() = default;

    /** Return in the field; without it, JUCE's own handling (an asynchronous return-key message). */
    std::function<void()> returnHandler;

    /** Escape in the field; without it, JUCE's own handling. The field consumes Escape, so a dialog that wants
        Escape to cancel must hear it here. */
    std::function<void()> escapeHandler;

protected:
    void returnPressed() override;
    void escapePressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZolDialogTextEditor)
};
} // namespace ZolDialog
