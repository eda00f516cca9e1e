/*
 * Lays out a confirmation dialog's content: a brand and title header, a message below it, and an
 * OK button with an optional cancel button centred near the bottom. The constructor styles each
 * child with the shared dialog helpers and sets the default size of 480 × 180. resized places
 * every child at fixed offsets from the edges.
 */
#include "ui/dialogs/ConfirmContent.h"

#include "ui/Typefaces.h"
#include "ui/dialogs/DialogStyling.h"

namespace ZolDialog
{
namespace
{
constexpr int defaultWidth = 480;
constexpr int defaultHeight = 180;
constexpr int headerBand = 40; // header row with its margins; the message starts below it
constexpr int buttonWidth = 128;
constexpr int buttonHeight = 32;
constexpr int buttonBottomGap = 54;  // from the button's top to the bottom edge
constexpr int buttonPairWidth = 276; // two buttons and the 20 px between them
constexpr int buttonStep = 148;
const juce::String brandText { "Zolvex  |" };

int max0 (int x) { return juce::jmax (0, x); }

juce::String captionOr (const juce::String& text, const char* fallback)
{
    // An empty caption falls back to the given text, and either one is shown upper-cased.
    return (text.isEmpty() ? juce::String (fallback) : text).toUpperCase();
}
} // namespace

ConfirmContent::ConfirmContent (const juce::String& title,
                                const juce::String& message,
                                const juce::String& okText,
                                const juce::String& cancelText)
    : okButton (captionOr (okText, "OK"), getMontserratMediumFont (16.0f)),
      cancelButton (captionOr (cancelText, "CANCEL"), getMontserratMediumFont (16.0f))
{
    styleBrandLabel (brandLabel, brandText);
    styleHeaderLabel (titleLabel, title, getMontserratMediumFont (16.0f));
    styleMessageLabel (messageLabel, message);
    styleDialogButton (okButton);
    styleDialogButton (cancelButton);

    for (auto* child :
         std::initializer_list<juce::Component*> { &brandLabel, &titleLabel, &messageLabel, &okButton, &cancelButton })
        addAndMakeVisible (child);

    // An empty cancelText hides the cancel button, although it still gets the fallback caption.
    // resized checks this visibility to decide whether OK is centred on its own.
    cancelButton.setVisible (cancelText.isNotEmpty());
    setSize (defaultWidth, defaultHeight);
}

void ConfirmContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto headerWidth = max0 (w - 24);
    const auto headerHeight = max0 (juce::jmin (h, headerBand) - 12);
    // The brand label is as wide as its text, clamped to the header, and the title takes the rest
    // of the row.
    const auto brandWidth = juce::jmin (headerWidth, measureTextWidth (brandLabel.getText(), brandLabel.getFont()));
    brandLabel.setBounds (12, 6, brandWidth, headerHeight);
    titleLabel.setBounds (12 + brandWidth, 6, headerWidth - brandWidth, headerHeight);

    const auto c = juce::jmin (h, headerBand);
    // At 180 px high, h − c = 140, so the message is 68 px high. At 100 px it gets 48 px, and at
    // 30 px the result is −12, which max0 turns into 0.
    const auto messageHeight = h - c < 80 ? h - c - 12 : 68;
    messageLabel.setBounds (14, c + 6, max0 (w - 28), max0 (messageHeight));

    // At 180 px high the buttons start at y = 126 and end at 158.
    const auto buttonY = h - buttonBottomGap;

    if (cancelButton.isVisible())
    {
        // At 480 px wide the pair starts at x = 102 and cancel at 250. That leaves 20 px between
        // OK's right edge at 230 and cancel.
        const auto x = (w - buttonPairWidth) / 2;
        okButton.setBounds (x, buttonY, buttonWidth, buttonHeight);
        cancelButton.setBounds (x + buttonStep, buttonY, buttonWidth, buttonHeight);
    }
    else
    {
        // A lone OK button is centred: at 480 px wide it starts at x = 176.
        okButton.setBounds ((w - buttonWidth) / 2, buttonY, buttonWidth, buttonHeight);
    }
}

std::unique_ptr<ConfirmContent> makeConfirmContent (const juce::String& title,
                                                    const juce::String& message,
                                                    const juce::String& okText,
                                                    const juce::String& cancelText)
{
    return std::make_unique<ConfirmContent> (title, message, okText, cancelText);
}
} // namespace ZolDialog
