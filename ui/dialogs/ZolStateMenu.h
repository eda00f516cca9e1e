#pragma once

#include "ui/controls/BarButton.h"

#include <functional>

namespace ZolDialog
{
/** The A/B slot menu: four stacked rows (copy onto the other slot, copy state, paste state, reset to default).
    It knows nothing of slots: the caller gives the first row's caption, whether pasting is possible, the four
    actions and what closes the menu, which runs after any row's action. Message thread. */
class ZolStateMenu : public juce::Component
{
public:
    ZolStateMenu (const juce::String& firstCaption,
                  bool pasteEnabled,
                  std::function<void()> onCopyToOther,
                  std::function<void()> onCopy,
                  std::function<void()> onPaste,
                  std::function<void()> onReset,
                  std::function<void()> onDismiss);
    ~ZolStateMenu() override;

    void paint (juce::Graphics&) override {} // the rows cover the menu
    void resized() override;

    BarButton copyToOtherButton, copyButton, pasteButton, resetButton;
    std::function<void()> onDismiss;

private:
    /** Which corners of a row are rounded. */
    struct RoundedCorners
    {
        bool topLeft = false, topRight = false, bottomRight = false, bottomLeft = false;
    };

    void configureMenuButton (BarButton& button, std::function<void()> action, RoundedCorners corners);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZolStateMenu)
};
} // namespace ZolDialog
