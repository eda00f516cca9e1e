#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class LUMOAudioProcessorEditor;

namespace ZolDialog
{
/** Turns the window's shortcut keys into editor commands; attached to the editor, so it hears the keys that reach
    the editor or any of its children. Message thread. */
class InfoKeyListener : public juce::KeyListener
{
public:
    explicit InfoKeyListener (LUMOAudioProcessorEditor& editor);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    juce::Component::SafePointer<LUMOAudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoKeyListener)
};
} // namespace ZolDialog
