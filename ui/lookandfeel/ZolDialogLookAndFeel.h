#pragma once

#include "ui/lookandfeel/ZolGlobalLNF.h"

/** The look of the in-window dialogs' text fields: a rounded field, outlined in white only while it has the
    keyboard focus, and no window frame or title bar. Message thread. */
class ZolDialogLookAndFeel : public ZolGlobalLNF
{
public:
    ZolDialogLookAndFeel() = default;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;

    void
    drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&) override
    {
    }

    void drawDocumentWindowTitleBar (
        juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*, bool) override
    {
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZolDialogLookAndFeel)
};
