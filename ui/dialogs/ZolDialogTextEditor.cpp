#include "ui/dialogs/ZolDialogTextEditor.h"

namespace ZolDialog
{
void ZolDialogTextEditor::returnPressed()
{
    if (returnHandler == nullptr)
    {
        juce::TextEditor::returnPressed();
        return;
    }

    const auto handler = returnHandler; // the handler may close the dialog that holds this field
    handler();
}

void ZolDialogTextEditor::escapePressed()
{
    if (escapeHandler == nullptr)
    {
        juce::TextEditor::escapePressed();
        return;
    }

    const auto handler = escapeHandler;
    handler();
}
} // namespace ZolDialog
