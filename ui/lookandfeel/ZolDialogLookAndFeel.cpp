/*
 * Paints the dialog text fields as rounded rectangles with 12-pixel corners: the field's own
 * background colour fills it, and a 2-pixel white outline is stroked only while the field or one
 * of its children has the keyboard focus.
 */
#include "ui/lookandfeel/ZolDialogLookAndFeel.h"

namespace
{
constexpr float fieldCornerSize = 12.0f;
}

void ZolDialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g,
                                                     int width,
                                                     int height,
                                                     juce::TextEditor& textEditor)
{
    g.setColour (textEditor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, fieldCornerSize);
}

void ZolDialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g,
                                                  int width,
                                                  int height,
                                                  juce::TextEditor& textEditor)
{
    // Passing true also counts focus held by a child of the field.
    if (! textEditor.hasKeyboardFocus (true))
        return;

    juce::Path outline;
    // The rectangle is inset by half a pixel and made one pixel smaller, so its edges lie on pixel
    // centres within the field.
    outline.addRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, fieldCornerSize);
    g.setColour (juce::Colours::white);
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
