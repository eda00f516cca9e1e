// The A/B slots from the window: switching, copying one slot onto the other, the state menu of a right click on A or
// B, and the state clipboard through which a slot travels to the other slot or to another LUMO window.
#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/ButtonFlash.h"
#include "editor/StateClipboard.h"
#include "state/AbSlots.h"
#include "ui/dialogs/ZolStateMenu.h"

#include <algorithm>

namespace
{
constexpr juce::uint32 slotSwitchGuardLengthMs = 250; // longer than a switch's burst of parameter changes
constexpr int menuFadeMs = 150;
constexpr int menuWidth = 160, menuHeight = 128; // four rows of 32
constexpr int menuLift = 12;                     // the menu overlaps the lower edge of the button it opens from

int clampSlot (int slot) { return juce::jlimit (0, 1, slot); }

/** Lets go of a menu box at once: it keeps no look-and-feel of ours, and JUCE deletes it on its next message. */
void dismissMenuBox (juce::CallOutBox& box)
{
    box.setLookAndFeel (nullptr);
    box.dismiss();
}
} // namespace

void LUMOAudioProcessorEditor::armSlotSwitchGuard() { slotSwitchGuardMs.arm (slotSwitchGuardLengthMs); }

void LUMOAudioProcessorEditor::selectSlot (int slot)
{
    slot = clampSlot (slot);
    armSlotSwitchGuard();

    if (slot == 0)
        audioProcessor.switchToSlotA();
    else
        audioProcessor.switchToSlotB();

    lightLiveSlotButton (slot);

    slotNameCopy[(size_t) slot] = audioProcessor.getSlotPresetName (slot);
    slotDirtyCopy[(size_t) slot].exchange (audioProcessor.isSlotDirty (slot));
    audioProcessor.ensureSlotBase (slot);

    refreshPresetDisplay();
    refreshReleaseModeButton();
    showInfoPanelAsStored(); // each slot keeps whether the panel is open
    refreshZOrder();
}

void LUMOAudioProcessorEditor::copySlotToOther()
{
    armSlotSwitchGuard();
    const auto other = 1 - liveSlot();

    if (! audioProcessor.copySlot (liveSlot(), other))
        return;

    refreshSlot (other);
    flashSlotButton (other);
}

void LUMOAudioProcessorEditor::showStateMenu (int slot, BarButton& anchor)
{
    if (isClosing.load())
        return;

    slot = clampSlot (slot);
    const auto other = 1 - slot;

    // Also a menu that JUCE has already hidden after a click outside it: until its deletion arrives it would still
    // report to this window, which may be gone by then.
    if (stateMenuCallout != nullptr)
        closeStateMenu();

    closePresetCallout();

    const auto clipboardBlob = getStateClipboard().readStateBlob();
    const auto canPaste = ! clipboardBlob.isEmpty() && audioProcessor.isValidStateBlob (clipboardBlob);

    // The rows run after the menu's box is gone from the screen, maybe after the window too.
    const SafePointer<LUMOAudioProcessorEditor> safeThis (this);

    auto menu = std::make_unique<ZolDialog::ZolStateMenu> (
        slot == 0 ? "Copy A to B" : "Copy B to A",
        canPaste,
        [safeThis, slot, other] {
            if (safeThis != nullptr && safeThis->audioProcessor.copySlot (slot, other))
            {
                safeThis->refreshSlot (other);
                safeThis->flashSlotButton (other);
            }
        },
        [safeThis, slot] {
            if (safeThis != nullptr && safeThis->copySlotToClipboard (slot))
                safeThis->flashSlotButton (slot);
        },
        [safeThis, slot] {
            if (safeThis != nullptr && safeThis->pasteClipboardIntoSlot (slot))
                safeThis->flashSlotButton (slot);
        },
        [safeThis, slot] {
            if (safeThis != nullptr && safeThis->resetSlot (slot))
                safeThis->flashSlotButton (slot);
        },
        [safeThis] {
            if (safeThis != nullptr)
                safeThis->closeStateMenu();
        });
    menu->setSize (menuWidth, menuHeight);

    const auto target = anchor.getBounds().translated (0, -menuLift);
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (menu), target, this);

    if (calloutLookAndFeel != nullptr)
        box.setLookAndFeel (calloutLookAndFeel.get());

    box.setArrowSize (0.0f);
    box.addComponentListener (this);
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, menuFadeMs);

    stateMenuCallout = &box;
    refreshZOrder();
}

void LUMOAudioProcessorEditor::closeStateMenu()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    if (! messageManager->isThisTheMessageThread())
    {
        if (isClosing.load())
            return;

        juce::MessageManager::callAsync ([safeThis = SafePointer<LUMOAudioProcessorEditor> (this)] {
            if (safeThis != nullptr)
                safeThis->closeStateMenu();
        });
        return;
    }

    if (isClosing.load())
    {
        // Menus closed earlier may still be fading out, and they use the look-and-feel that goes with this window.
        for (auto& closing : closingStateMenus)
            if (closing != nullptr)
                dismissMenuBox (*closing);

        closingStateMenus.clear();
    }

    if (auto* box = stateMenuCallout.getComponent())
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        animator.cancelAnimation (box, false);
        box->removeComponentListener (this);
        box->setInterceptsMouseClicks (false, false);

        if (isClosing.load())
        {
            dismissMenuBox (*box);
        }
        else
        {
            if (box->isShowing())
                animator.animateComponent (box, box->getBounds(), 0.0f, menuFadeMs, true, 1.0, 1.0);

            box->setVisible (false);

            const auto gone = [] (const SafePointer<juce::CallOutBox>& menu) { return menu == nullptr; };
            closingStateMenus.erase (std::remove_if (closingStateMenus.begin(), closingStateMenus.end(), gone),
                                     closingStateMenus.end());
            closingStateMenus.emplace_back (box);

            juce::Timer::callAfterDelay (menuFadeMs, [safeBox = SafePointer<juce::CallOutBox> (box)] {
                if (safeBox != nullptr)
                    dismissMenuBox (*safeBox);
            });
        }
    }

    stateMenuCallout = nullptr;
}

bool LUMOAudioProcessorEditor::copySlotToClipboard (int slot)
{
    slot = clampSlot (slot);
    StateClipboard::Contents contents;

    if (! audioProcessor.getSlotState (slot, contents.stateBlob))
        return false;

    contents.presetReference = audioProcessor.getSlotPresetName (slot);
    contents.dirty = audioProcessor.isSlotDirty (slot);
    contents.hasBase = audioProcessor.hasSlotBase (slot);
    audioProcessor.getSlotBaseValues (slot, contents.baseValues);

    getStateClipboard().store (std::move (contents));
    return true;
}

bool LUMOAudioProcessorEditor::pasteClipboardIntoSlot (int slot)
{
    slot = clampSlot (slot);
    const auto contents = getStateClipboard().read(); // parsed and applied after the clipboard's lock is released

    if (contents.stateBlob.isEmpty() || ! audioProcessor.isValidStateBlob (contents.stateBlob))
        return false;

    if (! audioProcessor.loadSlotState (slot, contents.stateBlob))
        return false;

    const auto name =
        contents.presetReference.isEmpty() ? juce::String (AbSlots::defaultPresetReference) : contents.presetReference;
    audioProcessor.setSlotInfo (slot, name, contents.dirty, contents.hasBase, contents.baseValues);
    refreshSlot (slot);
    return true;
}

bool LUMOAudioProcessorEditor::resetSlot (int slot)
{
    slot = clampSlot (slot);

    if (! audioProcessor.resetSlotToDefaults (slot))
        return false;

    refreshSlot (slot);
    return true;
}

void LUMOAudioProcessorEditor::refreshSlot (int slot)
{
    slot = clampSlot (slot);
    slotNameCopy[(size_t) slot] = audioProcessor.getSlotPresetName (slot);
    slotDirtyCopy[(size_t) slot].store (audioProcessor.isSlotDirty (slot));
    refreshPresetDisplay();

    // A copy, paste or reset into the live slot, or a restore, replaced the live state and with it the panel's flag.
    if (slot == liveSlot())
    {
        showInfoPanelAsStored();
        refreshZOrder();
    }
}

void LUMOAudioProcessorEditor::lightLiveSlotButton (int slot)
{
    slotAButton.setLitOverride (slot == 0);
    slotBButton.setLitOverride (slot == 1);
}

void LUMOAudioProcessorEditor::flashSlotButton (int slot)
{
    auto& target = clampSlot (slot) == 0 ? slotAButton : slotBButton;
    flashOverlayOver (slotFlashOverlay, target, *this, target.getCornerRadii(), 0.4f, 2);

    if (currentDialog != nullptr) // an open dialog stays over everything
        bringToFrontKeepingFocus (*currentDialog);
}

StateClipboard& LUMOAudioProcessorEditor::getStateClipboard()
{
    // One per loaded library: every LUMO window of the process copies to and pastes from the same record.
    static StateClipboard clipboard;
    return clipboard;
}
