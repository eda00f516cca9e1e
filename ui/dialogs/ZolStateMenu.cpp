/*
 * Builds the four-row state menu. Each row is a bar button styled as a dark, left-aligned item
 * with light text. Only the first row's top corners and the last row's bottom corners are rounded,
 * so the stack reads as one panel. A click runs the row's action and then the menu's dismiss
 * callback, reached through a safe pointer in case the action deleted the menu. resized stacks the
 * rows from the top.
 */
#include "ui/dialogs/ZolStateMenu.h"

#include "ui/Typefaces.h"

namespace ZolDialog
{
namespace
{
constexpr float rowFontHeight = 18.0f;
constexpr float cornerRadius = 12.0f;
constexpr int rowHeight = 32;
constexpr int textPadding = 16;
} // namespace

ZolStateMenu::ZolStateMenu (const juce::String& firstCaption,
                            bool pasteEnabled,
                            std::function<void()> onCopyToOther,
                            std::function<void()> onCopy,
                            std::function<void()> onPaste,
                            std::function<void()> onReset,
                            std::function<void()> dismiss)
    : copyToOtherButton (firstCaption, getMontserratMediumFont (rowFontHeight)),
      copyButton ("Copy state", getMontserratMediumFont (rowFontHeight)),
      pasteButton ("Paste state", getMontserratMediumFont (rowFontHeight)),
      resetButton ("Reset to default", getMontserratMediumFont (rowFontHeight)), onDismiss (std::move (dismiss))
{
    setOpaque (false);
    configureMenuButton (copyToOtherButton, std::move (onCopyToOther), { true, true, false, false });
    configureMenuButton (copyButton, std::move (onCopy), {});
    configureMenuButton (pasteButton, std::move (onPaste), {});
    configureMenuButton (resetButton, std::move (onReset), { false, false, true, true });
    // When the caller says pasting is impossible, that row is disabled, so it cannot be clicked
    // and its action cannot run.
    pasteButton.setEnabled (pasteEnabled);
}

ZolStateMenu::~ZolStateMenu() { onDismiss = nullptr; }

void ZolStateMenu::configureMenuButton (BarButton& button, std::function<void()> action, RoundedCorners corners)
{
    addAndMakeVisible (button);
    button.hideOutline();
    button.justification = juce::Justification::centredLeft;
    button.textPadding = textPadding;
    button.lightText = true;
    button.darkFill = true;
    button.setCornerRadii (corners.topLeft ? cornerRadius : 0.0f,
                           corners.topRight ? cornerRadius : 0.0f,
                           corners.bottomRight ? cornerRadius : 0.0f,
                           corners.bottomLeft ? cornerRadius : 0.0f);
    button.repaint();

    // The safe pointer becomes null once the menu is deleted, and the lambda owns the action, so
    // neither depends on the menu still existing.
    button.onClick = [safeThis = juce::Component::SafePointer<ZolStateMenu> (this), action = std::move (action)] {
        // Copies first: the action may delete the menu, and with it this very function.
        const auto menu = safeThis;
        const auto run = action;

        if (run != nullptr)
            run();

        // If the action deleted the menu, dismiss is skipped; otherwise the callback is copied
        // before it runs, so it can clear onDismiss or delete the menu while running.
        if (menu != nullptr)
        {
            const auto dismiss = menu->onDismiss;

            if (dismiss != nullptr)
                dismiss();
        }
    };

    // The bar button draws a disabled menu row in the menu's own colours.
    button.getProperties().set ("zolStateMenuButton", true);
}

void ZolStateMenu::resized()
{
    auto area = getLocalBounds();

    // Each row takes 32 px from the top, or whatever height is left; a 100 px menu gives rows of
    // 32, 32, 32 and 4.
    for (auto* row : { &copyToOtherButton, &copyButton, &pasteButton, &resetButton })
        row->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), rowHeight)));
}
} // namespace ZolDialog
