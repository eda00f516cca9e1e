#pragma once

#include "ui/lookandfeel/ZolDialogLookAndFeel.h"

namespace ZolDialog
{
/** The base of every dialog content: a rounded dark panel that owns the dialog look-and-feel. The content does not
    wear that look-and-feel itself; its host adopts it while the dialog is shown. Message thread. */
class ZolModalContent : public juce::Component
{
public:
    ZolModalContent();
    ~ZolModalContent() override;

    void paint (juce::Graphics& g) override;

    /** Whether a plain Return may confirm the dialog (the host asks; Ctrl+Return always may). */
    virtual bool acceptsReturnKey() const { return true; }

    // Declared before the derived contents' children, so it outlives every one of them.
    ZolDialogLookAndFeel dialogLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZolModalContent)
};
} // namespace ZolDialog
