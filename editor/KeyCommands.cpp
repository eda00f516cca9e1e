// The window's two roads for commands: shortcut keys, turned into editor commands by the key listener, and the
// clicks of its bar buttons. Both end in the slot, panel and preset flows or in parameter changes made inside a
// change gesture, as a host would record them.
#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/ButtonFlash.h"
#include "editor/EditorCommand.h"
#include "editor/ShortcutKeys.h"
#include "engine/ParameterIds.h"

namespace
{
constexpr float clickFlashOpacity = 0.4f;

/** Typing into a dialog's field or an inline value editor must never run a window command. */
bool isTypingIntoATextField()
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr
           && (dynamic_cast<const juce::TextEditor*> (focused) != nullptr
               || focused->findParentComponentOfClass<juce::TextEditor>() != nullptr);
}

/** Sets a parameter as one user gesture, so the host records it as one change. */
void setInOneGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

/** Moves a choice parameter on to its next choice, from the last back to the first; returns the new index, or -1
    when the tree has no such choice parameter. */
int stepChoice (juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (id));

    if (choice == nullptr)
        return -1;

    const auto count = choice->choices.size();
    const auto next = count > 0 ? (choice->getIndex() + 1) % count : 0;
    setInOneGesture (*choice, count < 2 ? 0.0f : (float) next / (float) (count - 1));
    return next;
}
} // namespace

ZolDialog::InfoKeyListener::InfoKeyListener (LUMOAudioProcessorEditor& e) : editor (&e) {}

bool ZolDialog::InfoKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* window = editor.getComponent();

    if (window == nullptr || isTypingIntoATextField() || ! window->audioProcessor.areUiShortcutsEnabled())
        return false;

    const auto command = commandForShortcutKey (key);

    if (! command.has_value())
        return false;

    // Taken even when the command cannot act just now (D in a mono layout): the key was meant for this window.
    window->handleCommandMessage ((int) *command);
    return true;
}

void LUMOAudioProcessorEditor::handleCommandMessage (int commandId)
{
    if (isClosing.load())
        return;

    auto& apvts = audioProcessor.apvts;

    switch ((EditorCommand) commandId)
    {
        case EditorCommand::toggleInfoPanel:
            // Exactly as a click: the flash, the panel and the stored visibility all come from buttonClicked.
            infoButton.setToggleState (! infoButton.getToggleState(), juce::sendNotificationSync);
            break;

        case EditorCommand::swapSlots:
            selectSlot (1 - liveSlot());
            break;

        case EditorCommand::toggleBypass:
            if (auto* bypass = apvts.getParameter (ParamIds::bypassOn))
                setInOneGesture (*bypass, bypass->getValue() < 0.5f ? 1.0f : 0.0f);
            break;

        case EditorCommand::copySlotToOther:
            copySlotToOther();
            break;

        case EditorCommand::nextCompressorType:
            stepChoice (apvts, ParamIds::mode);
            break;

        case EditorCommand::toggleDualMono:
            if (auto* dualMono = apvts.getParameter (ParamIds::dualMono); dualMono != nullptr && isStereoLayout())
            {
                setInOneGesture (*dualMono, dualMono->getValue() > 0.5f ? 0.0f : 1.0f);
                flashButton (dualMonoButton, clickFlashOpacity);
            }
            break;

        case EditorCommand::togglePresetList:
            togglePresetCallout();
            break;

        case EditorCommand::nextPreset:
            buttonClicked (&nextPresetButton);
            break;

        case EditorCommand::previousPreset:
            buttonClicked (&previousPresetButton);
            break;

        case EditorCommand::toggleDeveloperPanel:
            developerPanelVisible = ! developerPanelVisible;
            applyDeveloperPanelVisibility();
            break;

        default:
            break;
    }
}

void LUMOAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (isClosing.load() || button == nullptr)
        return;

    // The preset display answers with its own flash once a preset has loaded.
    if (auto* bar = dynamic_cast<BarButton*> (button);
        bar != nullptr && ! (bool) bar->getProperties()["isPresetDisplay"])
        flashButton (*bar, clickFlashOpacity);

    auto& apvts = audioProcessor.apvts;

    if (button == &infoButton)
    {
        infoPanelToggled();
    }
    else if (button == &safeButton)
    {
        if (const auto index = stepChoice (apvts, ParamIds::safeMode); index >= 0)
            showLimiterMode (index);
    }
    else if (button == &trafoButton)
    {
        if (auto* trafo = apvts.getParameter (ParamIds::trafoOn))
            setInOneGesture (*trafo, trafo->getValue() > 0.5f ? 0.0f : 1.0f);
    }
    else if (button == &v3Button)
    {
        audioProcessor.setV3Enabled (! audioProcessor.isV3Enabled());
        refreshV3Button();
    }
    else if (button == &slotAButton)
    {
        selectSlot (0);
    }
    else if (button == &slotBButton)
    {
        selectSlot (1);
    }
    else if (button == &previousPresetButton)
    {
        stepPreset (-1);
    }
    else if (button == &nextPresetButton)
    {
        stepPreset (1);
    }
    else if (button == &presetDisplay)
    {
        if (! presetLoading)
            togglePresetCallout();
    }
    else if (button == &shortcutsButton)
    {
        audioProcessor.setUiShortcutsEnabled (! audioProcessor.areUiShortcutsEnabled());
        refreshShortcutsButton();
    }
    // The bypass, dual mono and auto gain buttons act through their parameter attachments, the manual and website
    // buttons through their own click callbacks: here they only flash.
}

void LUMOAudioProcessorEditor::flashButton (juce::Button& button, float opacity)
{
    const auto* bar = dynamic_cast<const BarButton*> (&button);
    const auto radii = bar != nullptr ? bar->getCornerRadii() : std::array<float, 4> { 12.0f, 12.0f, 12.0f, 12.0f };
    flashOverlayOver (buttonFlashOverlay, button, *this, radii, opacity, 1);

    // A parameter attachment reports the host's automation as a click too; an open dialog stays over its flash.
    if (currentDialog != nullptr)
        bringToFrontKeepingFocus (*currentDialog);
}

void LUMOAudioProcessorEditor::refreshShortcutsButton()
{
    shortcutsButton.setToggleState (audioProcessor.areUiShortcutsEnabled(), juce::dontSendNotification);
    shortcutsButton.repaint();
}
