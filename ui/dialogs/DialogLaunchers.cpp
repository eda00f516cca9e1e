/*
 * Connects dialog contents to their hosts and routes each dialog's result to its caller before the
 * dialog is dismissed. The two public launchers hand showEmbeddedDialog three things: a factory
 * for the content, a wiring function and an adapter that turns the content and result into the
 * caller's arguments. The wiring binds the content's buttons, and for the name prompt the field's
 * Return and Escape, to the host's result function. That function is built by
 * makeHostResultFunction. It checks that the editor and host still exist, claims the host's single
 * result, calls the caller and then asks the presenter to dismiss the host.
 */
#include "ui/dialogs/DialogLaunchers.h"

namespace ZolDialog
{
namespace
{
// The host draws itself and its children with the content's look-and-feel; the host's destructor
// clears it before the content that owns it goes.
void adoptContentLookAndFeel (ZolModalContent& content, EmbeddedDialogHost& host)
{
    if (&host.getLookAndFeel() != &content.dialogLookAndFeel)
        host.setLookAndFeel (&content.dialogLookAndFeel);
}
} // namespace

ResultFunction
makeHostResultFunction (DialogPresenter& presenter, EmbeddedDialogHost& host, std::function<void (int)> deliverToCaller)
{
    // Only the presenter's component is watched, because it lives exactly as long as the
    // presenter; the raw presenter pointer is used only after this SafePointer is checked.
    const juce::Component::SafePointer<juce::Component> safeEditor (&presenter.getPresenterComponent());
    const juce::Component::SafePointer<EmbeddedDialogHost> safeHost (&host);
    auto* const presenterPtr = &presenter;

    return [safeEditor, safeHost, presenterPtr, deliverToCaller] (int result) {
        if (safeEditor == nullptr || safeHost == nullptr)
            return;

        // A second click or key arriving before the host is deleted finds the result already
        // claimed and is dropped, so the caller hears exactly one result.
        if (! safeHost->claimResult())
            return;

        // Copies: this function lives in the content's buttons, which the caller's callback may take away.
        const auto editor = safeEditor;
        const auto hostToDismiss = safeHost;
        auto* const window = presenterPtr;
        const auto toCaller = deliverToCaller;

        if (toCaller != nullptr)
            toCaller (result);

        // The caller's callback may have closed the editor or the host, which turns these
        // SafePointer copies null; dismissal is then skipped.
        if (editor != nullptr && hostToDismiss != nullptr)
            window->dismissDialogHost (hostToDismiss.getComponent());
    };
}

void showConfirmDialog (DialogPresenter* presenter,
                        const juce::String& title,
                        const juce::String& message,
                        const juce::String& okText,
                        const juce::String& cancelText,
                        std::function<void (int)> onResult)
{
    showEmbeddedDialog<ConfirmContent> (
        presenter,
        [title, message, okText, cancelText] { return makeConfirmContent (title, message, okText, cancelText); },
        wireConfirmDialog,
        [onResult] (ConfirmContent*, int result) {
            if (onResult != nullptr)
                onResult (result);
        });
}

void showPresetNameDialog (DialogPresenter* presenter,
                           const juce::String& title,
                           const juce::String& message,
                           const juce::String& initialText,
                           std::function<void (int, const juce::String&)> onResult)
{
    showEmbeddedDialog<PresetNameContent> (
        presenter,
        [title, message, initialText] { return makePresetNameContent (title, message, initialText); },
        wirePresetNameDialog,
        [onResult] (PresetNameContent* content, int result) {
            // The text is read here, before dismissal, while the field still exists; a missing
            // content gives an empty name.
            if (onResult != nullptr)
                onResult (result, content != nullptr ? content->textEditor.getText() : juce::String());
        });
}

void wireConfirmDialog (ConfirmContent* content, EmbeddedDialogHost* host, const ResultFunction& result)
{
    if (content == nullptr || host == nullptr)
        return;

    // Both buttons share one result function, so whichever is pressed first decides and later
    // presses are dropped by claimResult.
    content->okButton.onClick = [result] { result (1); };
    content->cancelButton.onClick = [result] { result (0); };
    adoptContentLookAndFeel (*content, *host);
}

void wirePresetNameDialog (PresetNameContent* content, EmbeddedDialogHost* host, const ResultFunction& result)
{
    if (content == nullptr || host == nullptr)
        return;

    content->confirmButton.onClick = [result] { result (1); };
    content->cancelButton.onClick = [result] { result (0); };
    adoptContentLookAndFeel (*content, *host);

    auto& field = content->textEditor;
    // Focus goes to the field after the host is presented, so keys reach the field rather than the
    // host.
    field.grabKeyboardFocus();
    field.setCaretPosition (0);
    field.selectAll();

    // Return is handled by the field's submit hook, so it confirms without depending on the host's
    // Return handling.
    content->onSubmit = [result] { result (1); };

    // The field consumes Escape before the host could see it, so the field itself cancels.
    field.escapeHandler = [result] { result (0); };
}
} // namespace ZolDialog
