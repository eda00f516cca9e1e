#pragma once

#include "ui/dialogs/DialogPresenter.h"
#include "ui/dialogs/EmbeddedDialogHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace lumo::test
{
/** The editor's side of the embedded dialogs, for the dialog tests until the editor window exists: it owns and
    stacks the hosts, gives the newest the focus, and deletes a dismissed host once the event that dismissed it has
    been handled. An 832 by 480 window-sized backdrop, so snapshots show a dialog as it sits in the window. */
class StandInEditor : public juce::Component, public ZolDialog::DialogPresenter
{
public:
    StandInEditor()
    {
        setWantsKeyboardFocus (true);
        setSize (832, 480);
    }

    juce::Component& getPresenterComponent() noexcept override { return *this; }

    juce::Component* presentDialogHost (std::unique_ptr<juce::Component> host) override
    {
        if (host == nullptr)
            return nullptr;

        ++calloutClosings; // the editor closes its preset callout and state menu here; there are none to close
        auto* raw = host.get();
        dialogHosts.push_back (std::move (host));
        addAndMakeVisible (raw);
        raw->setBounds (getLocalBounds());
        currentDialog = raw;
        ++openDialogCount;
        refreshZOrder();
        raw->grabKeyboardFocus();
        return raw;
    }

    void dismissDialogHost (juce::Component* host) override
    {
        const auto found = std::find_if (
            dialogHosts.begin(), dialogHosts.end(), [host] (const auto& owned) { return owned.get() == host; });

        if (host == nullptr || found == dialogHosts.end())
            return;

        host->setLookAndFeel (nullptr);

        if (auto* embedded = dynamic_cast<ZolDialog::EmbeddedDialogHost*> (host))
            embedded->setResultCallback ({});

        removeChildComponent (host);
        auto owned = std::move (*found);
        dialogHosts.erase (found);
        ZolDialog::deleteAfterCurrentEvent (std::move (owned));

        openDialogCount = openDialogCount <= 1 ? 0 : openDialogCount - 1;
        currentDialog = dialogHosts.empty() ? nullptr : dialogHosts.back().get();
        refreshZOrder();
    }

    void paint (juce::Graphics& g) override
    {
        // Something window-like to dim: a dark body, a top bar and a few knob-sized discs.
        g.fillAll (juce::Colour (0xff20262b));
        g.setColour (juce::Colour (0xff2d353c));
        g.fillRect (0, 0, getWidth(), 64);
        g.setColour (juce::Colour (0xff4cb3ab));

        for (int i = 0; i < 6; ++i)
            g.fillEllipse (70.0f + (float) i * 125.0f, 200.0f, 70.0f, 70.0f);
    }

    ZolDialog::EmbeddedDialogHost* currentHost() const
    {
        return dynamic_cast<ZolDialog::EmbeddedDialogHost*> (currentDialog.getComponent());
    }

    std::vector<std::unique_ptr<juce::Component>> dialogHosts;
    juce::Component::SafePointer<juce::Component> currentDialog;
    int openDialogCount = 0;
    int calloutClosings = 0;

private:
    void refreshZOrder()
    {
        if (currentDialog == nullptr)
            return;

        currentDialog->setBounds (getLocalBounds());
        currentDialog->toFront (false);

        // Never pull the focus out of the dialog's own text field.
        if (! currentDialog->hasKeyboardFocus (true))
            currentDialog->grabKeyboardFocus();
    }
};
} // namespace lumo::test
