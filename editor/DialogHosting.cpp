// The window's side of the embedded dialogs: it owns the open dialog hosts, stacks them over everything and gives the
// newest the keyboard focus.
#include "editor/LUMOAudioProcessorEditor.h"

#include "ui/dialogs/EmbeddedDialogHost.h"

#include <algorithm>

juce::Component* LUMOAudioProcessorEditor::presentDialogHost (std::unique_ptr<juce::Component> host)
{
    if (host == nullptr || isClosing.load())
        return nullptr;

    // A dialog covers everything: no menu stays open under it.
    closePresetCallout();
    closeStateMenu();

    auto* shown = host.get();
    dialogHosts.push_back (std::move (host));
    addAndMakeVisible (shown);
    shown->setBounds (getLocalBounds());
    currentDialog = shown;
    ++openDialogCount;

    refreshZOrder();
    shown->grabKeyboardFocus();
    return shown;
}

void LUMOAudioProcessorEditor::dismissDialogHost (juce::Component* host)
{
    const auto found = std::find_if (
        dialogHosts.begin(), dialogHosts.end(), [host] (const auto& owned) { return owned.get() == host; });

    if (host == nullptr || found == dialogHosts.end())
        return;

    host->setLookAndFeel (nullptr);

    if (auto* embedded = dynamic_cast<ZolDialog::EmbeddedDialogHost*> (host))
        embedded->setResultCallback ({}); // no result can arrive after this

    removeChildComponent (host);
    auto owned = std::move (*found);
    dialogHosts.erase (found);

    // Dismissed from inside one of its own button or text-field handlers, which must return before it goes.
    ZolDialog::deleteAfterCurrentEvent (std::move (owned));

    openDialogCount = openDialogCount.load() <= 1 ? 0 : openDialogCount.load() - 1;
    currentDialog = dialogHosts.empty() ? nullptr : dialogHosts.back().get();
    refreshZOrder();
}
