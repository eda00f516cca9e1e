// A host restores a saved state while the window is open (its own undo, its preset browser, its A/B compare of plug-in
// states, a project revert), on a thread of its own: the window shows the restored slots at once (the live slot's
// preset and its change mark, the lit A or B, the captions, the shortcut switch), also within a slot switch's guard,
// and whatever was open over the window (the preset list, a state menu, a dialog) keeps working.
#include "tests/editor/FlowTestHelpers.h"
#include "tests/editor/PresetWindowFixture.h"

#include "engine/ParameterIds.h"
#include "tests/support/ManualClock.h"
#include "ui/dialogs/ZolStateMenu.h"

#include <atomic>
#include <map>
#include <thread>

namespace
{
using lumo::test::ManualClock;
using lumo::test::pumpUntil;
using lumo::test::waitUntil;

using Values = std::map<const char*, float>; // parameter id -> value in the parameter's units

/** What a saved state holds, as a project keeps it: both slots with their presets and what was changed after the
    preset, the live slot, the shortcut switch and the bypass. */
struct SavedSlots
{
    bool liveIsA = true;
    juce::String nameA { "User/Vox" }, nameB { "User/Vox" };
    Values changesA, changesB; // a slot with changes is marked changed
    bool shortcuts = true;
    bool bypassed = false;
};

// Every switch and choice with a caption of its own away from its default, and a knob.
const Values captionChanges { { ParamIds::mode, 2.0f },         { ParamIds::kneeHard, 1.0f },
                              { ParamIds::detectorPeak, 0.0f }, { ParamIds::autoRelease, 1.0f },
                              { ParamIds::safeMode, 2.0f },     { ParamIds::trafoOn, 0.0f },
                              { ParamIds::dualMono, 1.0f },     { ParamIds::threshold, -30.0f } };

struct Captions
{
    const char *compressorType, *knee, *detector, *releaseMode, *limiter, *dualMono;
    bool transformer;
};

const Captions defaultCaptions { "three", "hard", "peak", "man", "SAFE", "STEREO", true };
const Captions changedCaptions { "one", "soft", "rms", "auto", "AGGRO", "DUAL MONO", false };

class StateRestore : public lumo::test::PresetWindow
{
protected:
    // JUCE asks the screen where the pointer is to tell a click on a box's opener from a click elsewhere.
    StateRestore() { driver.setMovesScreenPointer (true); }

    void SetUp() override
    {
        PresetWindow::SetUp();

        for (const auto* name : { "Vox", "Keys", "Drums" })
            writePreset (juce::String ("User/") + name + ".zol", { { ParamIds::threshold, -18.0f } });
    }

    void TearDown() override
    {
        PresetWindow::TearDown();
        settle(); // what the closed window left posted runs out before the next test
    }

    /** The state a host saved from another instance set up as described. */
    static juce::MemoryBlock savedState (const SavedSlots& slots)
    {
        LUMOAudioProcessor saved;

        const auto apply = [&saved] (const Values& values) {
            for (const auto& [id, value] : values)
            {
                auto* p = saved.apvts.getParameter (id);
                p->setValueNotifyingHost (p->convertTo0to1 (value));
            }
        };

        saved.ensureSlotBase (0);
        saved.setSlotPresetName (0, slots.nameA);
        apply (slots.changesA);
        saved.switchToSlotB(); // B starts from the defaults, its base taken
        saved.setSlotPresetName (1, slots.nameB);
        apply (slots.changesB);

        if (slots.liveIsA)
            saved.switchToSlotA();

        saved.setUiShortcutsEnabled (slots.shortcuts);
        saved.apvts.getParameter (ParamIds::bypassOn)->setValueNotifyingHost (slots.bypassed ? 1.0f : 0.0f);

        EXPECT_EQ (saved.isSlotDirty (0), ! slots.changesA.empty());
        EXPECT_EQ (saved.isSlotDirty (1), ! slots.changesB.empty());

        juce::MemoryBlock state;
        saved.getStateInformation (state);
        return state;
    }

    /** The host's restore on a thread of its own, while the window goes on taking its messages. */
    void restoreFromHostThread (const SavedSlots& slots)
    {
        const auto state = savedState (slots);
        std::atomic<bool> done { false };
        std::thread host ([&] {
            processor.setStateInformation (state.getData(), (int) state.getSize());
            done = true;
        });
        EXPECT_TRUE (pumpUntil ([&] { return done.load(); }, 10000));
        host.join();
    }

    /** The window shows the restored slots once the messages the restore posted have run; nothing more is needed to
        bring it there. */
    /** The display's text for the live slot of a saved state: its preset, marked when changed. */
    static juce::String displayTextFor (const SavedSlots& slots)
    {
        const auto& name = slots.liveIsA ? slots.nameA : slots.nameB;
        const auto changed = ! (slots.liveIsA ? slots.changesA : slots.changesB).empty();
        return " " + name.fromLastOccurrenceOf ("/", false, false) + (changed ? " *" : "") + " ";
    }

    void expectShows (const SavedSlots& slots)
    {
        const auto expectedText = displayTextFor (slots);
        EXPECT_TRUE (pumpUntil ([&] { return displayText() == expectedText; }))
            << "the display shows \"" << displayText() << "\", not \"" << expectedText << "\"";
        EXPECT_EQ (litSlot(), slots.liveIsA ? 0 : 1) << "the lit button is not the live slot's";
        EXPECT_EQ (EditorTestAccess::slotNameCopy (*editor, 0), slots.nameA);
        EXPECT_EQ (EditorTestAccess::slotNameCopy (*editor, 1), slots.nameB);
        EXPECT_EQ (EditorTestAccess::isSlotDirtyCopy (*editor, 0), ! slots.changesA.empty());
        EXPECT_EQ (EditorTestAccess::isSlotDirtyCopy (*editor, 1), ! slots.changesB.empty());
        EXPECT_EQ (button ("shortcutsButton").getToggleState(), slots.shortcuts);

        // The overlay fades.
        EXPECT_TRUE (waitUntil ([&] { return part ("bypassOverlay").isVisible() == slots.bypassed; }))
            << "the bypass overlay does not follow";
    }

    void expectCaptions (const Captions& captions)
    {
        EXPECT_TRUE (
            pumpUntil ([&] { return button ("compressorTypeButton").getButtonText() == captions.compressorType; }));
        EXPECT_EQ (button ("compressorTypeButton").getButtonText(), captions.compressorType);
        EXPECT_EQ (button ("kneeButton").getButtonText(), captions.knee);
        EXPECT_EQ (button ("detectorButton").getButtonText(), captions.detector);
        EXPECT_EQ (button ("releaseModeButton").getButtonText(), captions.releaseMode);
        EXPECT_EQ (part ("releaseCover").isVisible(), juce::String (captions.releaseMode) == "auto");
        EXPECT_EQ (button ("safeButton").getButtonText(), captions.limiter);
        EXPECT_EQ (button ("dualMonoButton").getButtonText(), captions.dualMono);
        EXPECT_EQ (button ("trafoButton").getToggleState(), captions.transformer);
    }

    /** Nothing is left open, and the window takes the next click: the other slot becomes live. */
    void expectAllClosedAndTheWindowAnswers()
    {
        waitUntil ([this] { return dialog() == nullptr && numCallOutBoxes() == 0 && numModalComponents() == 0; });
        EXPECT_TRUE (lumo::test::pumpUntilDelayedStepsHaveRun());
        expectNothingLeftOpen();

        const auto aWasLive = processor.isSlotALive();
        driver.click (button (aWasLive ? "slotBButton" : "slotAButton"));
        EXPECT_NE (processor.isSlotALive(), aWasLive) << "the click on the other slot did nothing";
    }
};

//==============================================================================
// Both ways: onto a changed B from a clean A, and back onto a clean A from a changed B.
TEST_F (StateRestore, TheWindowShowsTheRestoredSlots)
{
    SavedSlots drumsLiveAndChanged;
    drumsLiveAndChanged.liveIsA = false;
    drumsLiveAndChanged.nameA = "User/Keys";
    drumsLiveAndChanged.nameB = "User/Drums";
    drumsLiveAndChanged.changesB = captionChanges;
    drumsLiveAndChanged.shortcuts = false;
    drumsLiveAndChanged.bypassed = true;

    SavedSlots keysLiveAndClean = drumsLiveAndChanged;
    keysLiveAndClean.liveIsA = true;
    keysLiveAndClean.shortcuts = true;
    keysLiveAndClean.bypassed = false;

    struct Case
    {
        const char* name;
        const SavedSlots* before; // what the instance holds when the window opens; null: a fresh one on "Vox"
        const SavedSlots& restored;
        const Captions& captions;
    };

    const Case cases[] = {
        { "a changed B restored over a clean A", nullptr, drumsLiveAndChanged, changedCaptions },
        { "a clean A restored over a changed B", &drumsLiveAndChanged, keysLiveAndClean, defaultCaptions },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        closeEditor();

        if (c.before != nullptr)
        {
            const auto state = savedState (*c.before);
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
        else
        {
            processor.setSlotPresetName (0, "User/Vox");
        }

        openEditor();
        ASSERT_NE (displayText(), displayTextFor (c.restored));

        restoreFromHostThread (c.restored);
        expectShows (c.restored);
        expectCaptions (c.captions);
    }
}

// A click on B arms the guard in which the window takes a switch's many changes; a restore right after it still shows.
TEST_F (StateRestore, ARestoreWithinASlotSwitchsGuardShows)
{
    ManualClock clock; // the guard stands still while the test looks
    processor.setSlotPresetName (0, "User/Vox");
    openEditor();

    driver.click (button ("slotBButton"));
    ASSERT_FALSE (processor.isSlotALive());
    ASSERT_TRUE (EditorTestAccess::isSlotSwitchGuardActive (*editor));

    SavedSlots keysLiveAndChanged;
    keysLiveAndChanged.liveIsA = true;
    keysLiveAndChanged.nameA = "User/Keys";
    keysLiveAndChanged.nameB = "User/Drums";
    keysLiveAndChanged.changesA = captionChanges;
    keysLiveAndChanged.shortcuts = false;
    restoreFromHostThread (keysLiveAndChanged);

    expectShows (keysLiveAndChanged);
    expectCaptions (changedCaptions);
    EXPECT_TRUE (EditorTestAccess::isSlotSwitchGuardActive (*editor)) << "the restore was not seen within the guard";
}

// The host restores and closes the window before the window has heard of it: the news finds no window, and the next
// window opens on the restored slots.
TEST_F (StateRestore, ARestoreToldAfterTheWindowClosedFindsItGone)
{
    openEditor();

    SavedSlots drumsLive;
    drumsLive.liveIsA = false;
    drumsLive.nameB = "User/Drums";
    drumsLive.changesB = { { ParamIds::threshold, -24.0f } };
    const auto state = savedState (drumsLive);
    std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join(); // the message thread has run nothing since

    closeEditor();
    settle();

    openEditor();
    expectShows (drumsLive);
}

// The list ticks the live preset and offers to delete it: a restore that makes another preset live closes it, and the
// list opened next ticks the restored one and closes as ever.
TEST_F (StateRestore, APresetListWhosePresetIsNoLongerLiveCloses)
{
    processor.setSlotPresetName (0, "User/Vox");
    openEditor();
    openCallout();
    ASSERT_TRUE (calloutContent()->getVisibleRows()[(size_t) rowOf ("Vox")].isCurrent);

    SavedSlots drumsLive;
    drumsLive.liveIsA = false;
    drumsLive.nameB = "User/Drums";
    drumsLive.changesB = { { ParamIds::threshold, -24.0f } };
    restoreFromHostThread (drumsLive);

    expectShows (drumsLive);
    EXPECT_TRUE (calloutIsClosed()) << "the list still ticks Vox";
    EXPECT_EQ (EditorTestAccess::presetCallout (*editor), nullptr);

    openCallout();
    ASSERT_NE (calloutContent(), nullptr);
    EXPECT_TRUE (calloutContent()->getVisibleRows()[(size_t) rowOf ("Drums")].isCurrent);
    EXPECT_FALSE (calloutContent()->getVisibleRows()[(size_t) rowOf ("Vox")].isCurrent);
    driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
    expectAllClosedAndTheWindowAnswers();
}

//==============================================================================
// What stays open over a restore, and every road by which it then closes.
enum class Part
{
    presetList, // the restore leaves its preset live
    stateMenuOfB,
    savePrompt
};

enum class Road
{
    escape,
    clickOutside,
    choice,
    returnKey
};

struct OpenPartCase
{
    Part part;
    Road road;
};

class RestoreWhileOpen : public StateRestore, public ::testing::WithParamInterface<OpenPartCase>
{};

TEST_P (RestoreWhileOpen, LeavesItWorking)
{
    const auto [openPart, road] = GetParam();
    processor.setSlotPresetName (0, "User/Vox");
    openEditor();

    switch (openPart)
    {
        case Part::presetList:
            openCallout();
            break;
        case Part::stateMenuOfB:
            ASSERT_NE (openStateMenu ("slotBButton"), nullptr);
            break;
        case Part::savePrompt:
            openCallout();
            clickRow ("Save Preset");
            ASSERT_NE (nameDialog(), nullptr);
            ASSERT_TRUE (waitUntil ([this] { return nameDialog()->textEditor.hasKeyboardFocus (false); }));
            driver.type (nameDialog()->textEditor, "Fresh");
            break;
    }

    // The live preset stays Vox for the list; B becomes live under the menu and the dialog.
    SavedSlots restored;
    restored.liveIsA = openPart == Part::presetList;
    restored.nameB = "User/Drums";
    restored.changesA = { { ParamIds::mix, 0.5f } };
    restored.changesB = { { ParamIds::threshold, -24.0f } };
    restoreFromHostThread (restored);
    expectShows (restored);
    settle(); // what the restore closes goes at once, or at the next message

    switch (openPart)
    {
        case Part::presetList:
            EXPECT_NE (callout(), nullptr) << "the list of the preset still live went";
            break;
        case Part::stateMenuOfB:
            EXPECT_NE (stateMenuContent(), nullptr) << "the menu went";
            break;
        case Part::savePrompt:
            EXPECT_NE (nameDialog(), nullptr) << "the dialog went";
            break;
    }

    switch (road)
    {
        case Road::escape:
            driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
            break;
        case Road::clickOutside:
            driver.click (part ("thresholdKnob"));
            break;
        case Road::choice: // the menu acts on what B holds now
            ASSERT_NE (stateMenuContent(), nullptr);
            driver.click (stateMenuContent()->copyToOtherButton);
            EXPECT_TRUE (pumpUntil ([this] { return processor.getSlotPresetName (0) == "User/Drums"; }))
                << "B's restored preset did not reach A";
            EXPECT_TRUE (processor.isSlotDirty (0));
            break;
        case Road::returnKey: // the typed name saves the restored live values
            driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
            EXPECT_TRUE (pumpUntil ([this] { return displayText() == " Fresh "; }));
            EXPECT_EQ (processor.getSlotPresetName (1), "User/Fresh");
            EXPECT_FLOAT_EQ (value (ParamIds::threshold), -24.0f);
            break;
    }

    expectAllClosedAndTheWindowAnswers();
}

std::vector<OpenPartCase> everyOpenPartByItsRoads()
{
    return { { Part::presetList, Road::escape },   { Part::presetList, Road::clickOutside },
             { Part::stateMenuOfB, Road::escape }, { Part::stateMenuOfB, Road::clickOutside },
             { Part::stateMenuOfB, Road::choice }, { Part::savePrompt, Road::escape },
             { Part::savePrompt, Road::returnKey } };
}

std::string nameOf (const OpenPartCase& c)
{
    const char* parts[] = { "presetList", "stateMenuOfB", "savePrompt" };
    const char* roads[] = { "Escape", "aClickOutside", "aChoice", "Return" };
    return std::string (parts[(int) c.part]) + "_closedBy_" + roads[(int) c.road];
}

void PrintTo (const OpenPartCase& c, std::ostream* out) { *out << nameOf (c); }

INSTANTIATE_TEST_SUITE_P (EveryRoad,
                          RestoreWhileOpen,
                          ::testing::ValuesIn (everyOpenPartByItsRoads()),
                          [] (const ::testing::TestParamInfo<OpenPartCase>& tested) { return nameOf (tested.param); });
} // namespace
