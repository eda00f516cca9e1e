// The editor's list of preset files and the preset callout that drops down from the top bar.
#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/PresetCalloutRows.h"
#include "editor/PresetListing.h"
#include "state/PresetManager.h"
#include "ui/dialogs/PresetCalloutContent.h"

namespace
{
constexpr int calloutGapBelowDisplay = 6;
constexpr int calloutMaxListHeight = 392; // 14 rows of 28: longer lists scroll
constexpr int calloutPadding = 8;         // the list's inset of 4 at the top and the bottom
constexpr juce::uint32 calloutReopenDelayMs = 220;
constexpr int calloutFadeInMs = 150;

// JUCE places a new call-out box itself and may move it again as its content settles; these put it back where it
// belongs, right after the launch and once more when the first layout has run.
constexpr int calloutBoundsReassertDelaysMs[] = { 1, 30 };
} // namespace

void LUMOAudioProcessorEditor::rebuildPresetList()
{
    if (presetManager == nullptr)
        return;

    auto scan = PresetListing::scanPresetList (presetManager->getPresetRoot());
    presetList = std::move (scan.items);
    presetListCut = scan.cut;
    presetListBuilt = true;
}

PresetScanCut LUMOAudioProcessorEditor::scanPresetFolder (const juce::File& folder,
                                                          const juce::File& root,
                                                          std::vector<juce::String>& out)
{
    return PresetListing::scanPresetFolder (folder, root, out);
}

bool LUMOAudioProcessorEditor::isFactoryPresetReference (const juce::String& reference)
{
    return PresetListing::isFactoryPresetReference (reference);
}

bool LUMOAudioProcessorEditor::splitPresetReference (const juce::String& reference,
                                                     juce::String& folder,
                                                     juce::String& leaf)
{
    return PresetListing::splitPresetReference (reference, folder, leaf);
}

PresetGroups LUMOAudioProcessorEditor::groupPresetsByFolder() const
{
    return PresetListing::groupPresetsByFolder (presetList);
}

void LUMOAudioProcessorEditor::showPresetCallout()
{
    closeStateMenu();

    if (isClosing.load() || presetLoading)
        return;

    if (! presetListBuilt)
        rebuildPresetList();

    if (presetManager == nullptr)
        return;

    if (presetCallout != nullptr)
    {
        closePresetCallout();
        armCalloutReopenGuard();
        return;
    }

    const auto current = slotNameCopy[(size_t) liveSlot()];
    auto rows = PresetCalloutRows::build (groupPresetsByFolder(), current, presetListCut);
    const auto visibleRows = PresetCalloutRows::countVisible (rows, folderExpanded);
    // Offered for what the store can delete; an empty name is reported when Delete is chosen.
    const auto canDelete = current.isEmpty() || presetManager->namesUserPreset (current);

    const auto x = previousPresetButton.getX();
    const auto y = presetDisplay.getBottom() + calloutGapBelowDisplay;
    const auto w = nextPresetButton.getRight() - x;
    const auto h =
        juce::jmin (ZolDialog::PresetCalloutContent::rowHeight * visibleRows, calloutMaxListHeight) + calloutPadding;
    const juce::Rectangle<int> bounds (x, y, w, h);

    const juce::Component::SafePointer<LUMOAudioProcessorEditor> safeThis (this);
    auto content = std::make_unique<ZolDialog::PresetCalloutContent> (
        std::move (rows),
        [safeThis] (const juce::String& reference) {
            if (safeThis != nullptr)
                safeThis->loadPreset (reference);
        },
        [safeThis] {
            if (safeThis != nullptr)
                safeThis->requestSavePreset();
        },
        [safeThis] {
            if (safeThis != nullptr)
                safeThis->deleteCurrentPreset();
        },
        canDelete,
        &folderExpanded,
        [safeThis] {
            if (safeThis != nullptr)
                safeThis->closePresetCallout();
        });
    content->setSize (w, h);
    auto* contentInBox = content.get();

    // The three buttons the callout hangs from stay lit while it shows.
    for (auto* button : { &previousPresetButton, &presetDisplay, &nextPresetButton })
        button->setHoverLock (true);

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), bounds.withHeight (1), this);

    // The arrow goes before the look-and-feel changes the border: the box re-places itself below its target when its
    // border changes, and the fade-in below would otherwise end by moving it back there.
    box.setArrowSize (0.0f);

    if (calloutLookAndFeel != nullptr)
        box.setLookAndFeel (calloutLookAndFeel.get());

    box.addComponentListener (this);
    box.setBounds (bounds);
    contentInBox->setAnchor (bounds.getPosition(), juce::jmax (1, w));

    for (const auto delayMs : calloutBoundsReassertDelaysMs)
        juce::Timer::callAfterDelay (delayMs,
                                     [safeBox = juce::Component::SafePointer<juce::CallOutBox> (&box), bounds] {
                                         if (safeBox != nullptr)
                                             safeBox->setBounds (bounds);
                                     });

    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, calloutFadeInMs);

    presetCallout = &box;
    presetCalloutCurrent = current;
    refreshZOrder();
}

void LUMOAudioProcessorEditor::closePresetCallout()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;

    if (! messageManager->isThisTheMessageThread())
    {
        if (! isClosing.load())
            juce::MessageManager::callAsync (
                [safeThis = juce::Component::SafePointer<LUMOAudioProcessorEditor> (this)] {
                    if (safeThis != nullptr)
                        safeThis->closePresetCallout();
                });
        return;
    }

    if (auto* box = presetCallout.getComponent())
    {
        juce::Desktop::getInstance().getAnimator().cancelAnimation (box, true);
        box->removeComponentListener (this);
        box->setLookAndFeel (nullptr);
        box->dismiss();
    }

    presetCallout = nullptr;

    if (isClosing.load())
    {
        for (auto* button : { &previousPresetButton, &presetDisplay, &nextPresetButton })
            button->repaint();
        return;
    }

    refreshTopBarHover();
}

void LUMOAudioProcessorEditor::togglePresetCallout()
{
    if (isClosing.load())
        return;

    if (presetCallout != nullptr)
    {
        closePresetCallout();
        armCalloutReopenGuard();
        return;
    }

    // The click that closed the callout by landing outside it may reach the display too: that one must not reopen it.
    if (! isCalloutReopenBlocked())
        showPresetCallout();
}

void LUMOAudioProcessorEditor::armCalloutReopenGuard() { calloutReopenGuardMs.arm (calloutReopenDelayMs); }

bool LUMOAudioProcessorEditor::isCalloutReopenBlocked() const { return calloutReopenGuardMs.isActive(); }

void LUMOAudioProcessorEditor::stepPreset (int direction)
{
    if (presetLoading || isClosing.load())
        return;

    if (! presetListBuilt)
        rebuildPresetList();

    const auto index = PresetListing::stepIndex (presetList, slotNameCopy[(size_t) liveSlot()], direction);
    if (index >= 0)
        loadPreset (presetList[(size_t) index].reference);
}
