#pragma once

#include "ui/dialogs/ConfirmContent.h"
#include "ui/dialogs/DialogPresenter.h"
#include "ui/dialogs/EmbeddedDialogHost.h"
#include "ui/dialogs/TextInputContent.h"

#include <functional>
#include <memory>

/** Showing a dialog inside the editor's window and handing its result to the caller. The caller's callback runs
    while the dialog still exists, then the presenter dismisses it. Message thread. */
namespace ZolDialog
{
/** The host's result function: drops the result once the presenter or the host is gone, delivers at most one
    result per host, calls the caller's part and then asks the presenter to dismiss the host. */
ResultFunction makeHostResultFunction (DialogPresenter& presenter,
                                       EmbeddedDialogHost& host,
                                       std::function<void (int)> deliverToCaller);

/** Builds a content with the factory, puts it in a new host that the presenter shows, then lets the wiring connect
    the content's buttons and keys to the host's result. onResult gets the content (still alive) and the result. */
template <typename ContentType>
void showEmbeddedDialog (DialogPresenter* presenter,
                         const std::function<std::unique_ptr<ContentType>()>& factory,
                         const std::function<void (ContentType*, EmbeddedDialogHost*, const ResultFunction&)>& wiring,
                         const std::function<void (ContentType*, int)>& onResult)
{
    if (presenter == nullptr || factory == nullptr)
        return;

    auto content = factory();

    if (content == nullptr)
        return;

    const juce::Component::SafePointer<ContentType> safeContent (content.get());
    auto host = makeDialogHost (std::move (content));
    const juce::Component::SafePointer<EmbeddedDialogHost> safeHost (host.get());

    host->setResultCallback (makeHostResultFunction (*presenter, *host, [safeContent, onResult] (int result) {
        if (onResult != nullptr && safeContent != nullptr)
            onResult (safeContent.getComponent(), result);
    }));

    presenter->presentDialogHost (std::move (host));

    // The presenter may have refused the host and deleted it.
    if (wiring != nullptr && safeHost != nullptr && safeContent != nullptr)
        wiring (safeContent.getComponent(), safeHost.getComponent(), safeHost->getResultCallback());
}

/** A yes/no question, or a one-button message when cancelText is empty. */
void showConfirmDialog (DialogPresenter* presenter,
                        const juce::String& title,
                        const juce::String& message,
                        const juce::String& okText,
                        const juce::String& cancelText,
                        std::function<void (int)> onResult);

/** The preset-name prompt; onResult also gets the text of the field. */
void showPresetNameDialog (DialogPresenter* presenter,
                           const juce::String& title,
                           const juce::String& message,
                           const juce::String& initialText,
                           std::function<void (int, const juce::String&)> onResult);

/** OK gives 1, cancel 0; the host wears the content's look-and-feel. */
void wireConfirmDialog (ConfirmContent* content, EmbeddedDialogHost* host, const ResultFunction& result);

/** SAVE and Return in the field give 1, CANCEL and Escape in the field 0; the field takes the focus with its
    whole text selected, so typing replaces the proposed name. */
void wirePresetNameDialog (PresetNameContent* content, EmbeddedDialogHost* host, const ResultFunction& result);
} // namespace ZolDialog
