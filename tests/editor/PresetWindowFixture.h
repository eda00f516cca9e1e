#pragma once

#include "state/PresetManager.h"
#include "tests/editor/EditorWindowFixture.h"
#include "tests/support/ScopedHome.h"
#include "ui/dialogs/ConfirmContent.h"
#include "ui/dialogs/EmbeddedDialogHost.h"
#include "ui/dialogs/PresetCalloutContent.h"
#include "ui/dialogs/TextInputContent.h"

#include <map>

namespace lumo::test
{
/** Each test's own HOME, made before the processor so that its preset folders start fresh. */
struct FreshPresetFolders
{
    ScopedHome home;
};

/** The editor on screen over a preset folder of the test's own, with the preset callout, the state menus and the
    dialogs within reach as a user sees them. Tests lay out files first, then open the window, which scans them. */
class PresetWindow : private FreshPresetFolders, public EditorOnScreen
{
protected:
    PresetManager& presets() { return *processor.getPresetManager(); }
    juce::File presetRoot() { return presets().getPresetRoot(); }
    juce::File userFolder() { return presets().getUserFolder(); }
    juce::File factoryFolder() { return presets().getFactoryFolder(); }

    /** A preset file holding the given values (in parameter units) under our own root. */
    juce::File writePreset (const juce::String& relativePath, const std::map<juce::String, float>& values)
    {
        juce::XmlElement root ("PARAMETERS_LUMO");
        root.setAttribute ("filterOffSentinelsVersion", 1);
        for (const auto& [id, value] : values)
        {
            auto* param = root.createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", value);
        }
        const auto file = presetRoot().getChildFile (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (root.writeTo (file));
        return file;
    }

    /** Leaves only the named factory presets (file names without ".zol"). */
    void keepFactoryPresets (const juce::StringArray& names)
    {
        for (const auto& file : factoryFolder().findChildFiles (juce::File::findFiles, false, "*"))
        {
            if (! names.contains (file.getFileNameWithoutExtension()))
            {
                EXPECT_TRUE (file.deleteFile());
            }
        }
    }

    float value (const char* id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    juce::String displayText() { return button ("presetDisplay").getButtonText(); }
    juce::String liveSlotName() { return processor.getSlotPresetName (processor.isSlotALive() ? 0 : 1); }

    //==============================================================================
    juce::CallOutBox* callout()
    {
        for (auto* child : editor->getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child); box != nullptr && box->isVisible())
                return box;
        return nullptr;
    }

    ZolDialog::PresetCalloutContent* calloutContent()
    {
        auto* box = callout();
        return box != nullptr && box->getNumChildComponents() > 0
                   ? dynamic_cast<ZolDialog::PresetCalloutContent*> (box->getChildComponent (0))
                   : nullptr;
    }

    /** Clicks the preset display and waits for the callout to show. */
    ZolDialog::PresetCalloutContent& openCallout()
    {
        driver.click (part ("presetDisplay"));
        EXPECT_TRUE (pumpUntil ([this] { return calloutContent() != nullptr; }));
        // Its fade in ends after the box has been put back where it belongs.
        EXPECT_TRUE (pumpUntil ([this] { return callout() != nullptr && callout()->getAlpha() >= 1.0f; }));
        return *calloutContent();
    }

    bool calloutIsClosed()
    {
        return pumpUntil ([this] { return callout() == nullptr; });
    }

    /** The row showing the text (a preset's label, or an action's caption). */
    int rowOf (const juce::String& text)
    {
        const auto& rows = calloutContent()->getVisibleRows();
        for (int i = 0; i < (int) rows.size(); ++i)
        {
            const auto& row = rows[(size_t) i];
            const auto shown = row.type == PresetEntryType::saveAction     ? juce::String ("Save Preset")
                               : row.type == PresetEntryType::deleteAction ? juce::String ("Delete Current Preset")
                                                                           : row.label;
            if (shown == text)
                return i;
        }
        ADD_FAILURE() << "no row shows " << text;
        return -1;
    }

    /** Clicks the row showing the text, as the mouse would. */
    void clickRow (const juce::String& text)
    {
        auto& list = calloutContent()->getList();
        const auto row = rowOf (text);
        list.scrollToEnsureRowIsOnscreen (row);
        driver.click (list, list.getRowPosition (row, true).getCentre());
    }

    //==============================================================================
    juce::CallOutBox* stateMenu() { return EditorTestAccess::stateMenu (*editor); }
    ZolDialog::ZolStateMenu* stateMenuContent() { return EditorTestAccess::stateMenuContent (*editor); }

    /** Right-clicks A or B and waits for its menu. */
    ZolDialog::ZolStateMenu* openStateMenu (const char* slotButton)
    {
        driver.rightClick (button (slotButton));

        if (! pumpUntil ([this] { return stateMenu() != nullptr && stateMenu()->isShowing(); }))
            return nullptr;

        settle (250); // past JUCE's 200 ms in which a click on the opener does not close a fresh box
        return stateMenuContent();
    }

    /** The preset list's and the state menus' boxes, the closed ones JUCE has yet to delete included. */
    int numCallOutBoxes()
    {
        auto count = 0;
        for (auto* child : editor->getChildren())
            count += dynamic_cast<juce::CallOutBox*> (child) != nullptr ? 1 : 0;
        return count;
    }

    static int numModalComponents() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    /** No list, menu or dialog is open over the window, nor waits to be deleted. */
    void expectNothingLeftOpen()
    {
        EXPECT_EQ (callout(), nullptr);
        EXPECT_EQ (EditorTestAccess::presetCallout (*editor), nullptr);
        EXPECT_EQ (stateMenu(), nullptr);
        EXPECT_EQ (numCallOutBoxes(), 0) << "a box is still waiting to be deleted";
        EXPECT_EQ (dialog(), nullptr);
        EXPECT_EQ (numModalComponents(), 0);
    }

    //==============================================================================
    ZolDialog::EmbeddedDialogHost* dialog()
    {
        ZolDialog::EmbeddedDialogHost* newest = nullptr;
        for (auto* child : editor->getChildren())
            if (auto* host = dynamic_cast<ZolDialog::EmbeddedDialogHost*> (child); host != nullptr && host->isVisible())
                newest = host;
        return newest;
    }

    int numDialogs()
    {
        auto count = 0;
        for (auto* child : editor->getChildren())
            count += dynamic_cast<ZolDialog::EmbeddedDialogHost*> (child) != nullptr ? 1 : 0;
        return count;
    }

    /** Waits for a confirmation to show and returns it. */
    ZolDialog::ConfirmContent* confirmation()
    {
        pumpUntil ([this] { return dialog() != nullptr; });
        return dialog() != nullptr ? dynamic_cast<ZolDialog::ConfirmContent*> (dialog()->getContent()) : nullptr;
    }

    ZolDialog::PresetNameContent* nameDialog()
    {
        pumpUntil ([this] { return dialog() != nullptr; });
        return dialog() != nullptr ? dynamic_cast<ZolDialog::PresetNameContent*> (dialog()->getContent()) : nullptr;
    }

    bool noDialogIsOpen()
    {
        settle (100);
        return pumpUntil ([this] { return dialog() == nullptr; });
    }

    /** Opens the callout, chooses "Save Preset" and types the name into the prompt. */
    void saveAs (const juce::String& name)
    {
        openCallout();
        clickRow ("Save Preset");
        auto* prompt = nameDialog();
        ASSERT_NE (prompt, nullptr);
        driver.type (prompt->textEditor, name);
        driver.pressKey (prompt->textEditor, juce::KeyPress (juce::KeyPress::returnKey));
        settle (100);
    }

    /** Loads a preset through the callout. */
    void choose (const juce::String& label)
    {
        openCallout();
        clickRow (label);
        ASSERT_TRUE (calloutIsClosed());
        settle();
    }
};
} // namespace lumo::test
