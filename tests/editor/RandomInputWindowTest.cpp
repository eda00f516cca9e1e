// The real window under seeded random input, as a restless user gives it: clicks, right clicks, double clicks, drags,
// wheel turns, shortcut and other keys and typed text, mostly on the controls and sometimes anywhere, while audio
// runs on its own thread and the host automates a few parameters. After each event the info panel and its button must
// show what the live state says. After each sequence the window must be alive, every parameter in its range, the
// change mark must say what the live slot's flag says, the window must still answer (Escape closes whatever is open,
// then a click on B makes B live), a window opened from the saved state must show the info panel as this one does,
// and the preset folder may hold only presets that load.
//
// The suite runs a few fixed seeds. More run by hand, e.g. a thousand:
//     LUMO_RANDOM_INPUT_SEEDS=1-1000 build/LumoWindowTests --gtest_filter='*RandomInput*'
// A failure, a crash included, prints its seed and the events that led to it.
#include "tests/editor/FlowTestHelpers.h"
#include "tests/editor/PresetWindowFixture.h"
#include "tests/support/RandomInput.h"

#include "editor/EditorLayout.h"
#include "editor/LinkOpener.h"
#include "engine/ParameterIds.h"

#include <atomic>
#include <thread>

namespace
{
using lumo::test::AudioPump;
using lumo::test::EventLog;
using lumo::test::infoPanelFollowsTheState;
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;

constexpr int eventsPerSequence = 150;
constexpr juce::uint32 fixedSeeds[] = { 1, 2, 3, 4, 5, 6 };

/** The seeds to run: LUMO_RANDOM_INPUT_SEEDS ("17", "1-1000" or "3,9,27-30") when set, else the fixed ones. */
std::vector<juce::uint32> seedsToRun()
{
    const auto* text = std::getenv ("LUMO_RANDOM_INPUT_SEEDS");
    auto seeds = lumo::test::parseSeedList (text != nullptr ? juce::String (text) : juce::String());

    if (seeds.empty())
        seeds.assign (std::begin (fixedSeeds), std::end (fixedSeeds));

    return seeds;
}

/** The host's automation of a few parameters, from a thread of its own, each change inside a gesture as a host
    plays back what it recorded. */
class HostAutomation
{
public:
    HostAutomation (juce::AudioProcessorValueTreeState& state, juce::uint32 seed)
        : apvts (state), random ((juce::int64) seed)
    {
        thread = std::thread ([this] { run(); });
    }

    ~HostAutomation() { stop(); }

    void stop()
    {
        keepGoing = false;

        if (thread.joinable())
            thread.join();
    }

private:
    void run()
    {
        const char* ids[] = { ParamIds::threshold,   ParamIds::mix,      ParamIds::mode,
                              ParamIds::autoRelease, ParamIds::bypassOn, ParamIds::outputGain };

        while (keepGoing)
        {
            if (auto* parameter = apvts.getParameter (ids[random.nextInt ((int) std::size (ids))]))
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (random.nextFloat());
                parameter->endChangeGesture();
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5 + random.nextInt (40)));
        }
    }

    juce::AudioProcessorValueTreeState& apvts;
    juce::Random random;
    std::atomic<bool> keepGoing { true };
    std::thread thread;
};

class RandomInput : public lumo::test::PresetWindow, public ::testing::WithParamInterface<juce::uint32>
{
protected:
    void SetUp() override
    {
        PresetWindow::SetUp();
        driver.setMovesScreenPointer (true);              // as a real pointer: JUCE asks the screen where it is
        LinkOpener::setOpener ([] (const juce::URL&) {}); // the about panel's links start no browser here
    }

    void TearDown() override
    {
        PresetWindow::TearDown();
        LinkOpener::setOpener ({});
        settle();
    }

    //==============================================================================
    /** The controls of the layout table that show now (those on a hidden panel do not). */
    std::vector<juce::Component*> targets()
    {
        static const char* controls[] = {
            "previousPresetButton",
            "presetDisplay",
            "nextPresetButton",
            "slotAButton",
            "slotBButton",
            "infoButton",
            "bypassButton",
            "thresholdKnob",
            "releaseKnob",
            "inputKnob",
            "outputKnob",
            "clarityKnob",
            "toneKnob",
            "depthKnob",
            "detailSlider",
            "driveSlider",
            "detailLabel",
            "driveLabel",
            "kneeButton",
            "detectorButton",
            "compressorTypeButton",
            "releaseModeButton",
            "logoHitBox",
            "dualMonoButton",
            "safeButton",
            "trafoButton",
            "scHpfControl",
            "autoGainButton",
            "hpfKnob",
            "mixKnob",
            "lpfKnob",
            "v3Button",
            "manualButton",
            "websiteButton",
            "shortcutsButton",
            "grMeter",
            "vuMeter",
        };

        std::vector<juce::Component*> found;

        for (const auto* name : controls)
            if (auto& c = part (name); c.isShowing())
                found.push_back (&c);

        return found;
    }

    /** The innermost parts of an open dialog or callout: its buttons, fields and list. */
    static void collectLeaves (juce::Component& root, std::vector<juce::Component*>& out)
    {
        if (! root.isShowing())
            return;

        if (root.getNumChildComponents() == 0 || dynamic_cast<juce::Button*> (&root) != nullptr
            || dynamic_cast<juce::TextEditor*> (&root) != nullptr || dynamic_cast<juce::ListBox*> (&root) != nullptr)
        {
            out.push_back (&root);
            return;
        }

        for (auto* child : root.getChildren())
            collectLeaves (*child, out);
    }

    /** Somewhere to act: inside whatever is open on top more often than not, else mostly a control, sometimes any
        point of the window. The name is what the log shows. */
    juce::Point<int> pickPoint (juce::Random& random, juce::String& name)
    {
        std::vector<juce::Component*> onTop;

        if (auto* host = dialog())
            collectLeaves (*host, onTop);
        else if (auto* box = callout())
            collectLeaves (*box, onTop);

        juce::Component* target = nullptr;

        if (! onTop.empty() && random.nextFloat() < 0.6f)
        {
            target = onTop[(size_t) random.nextInt ((int) onTop.size())];
        }
        else if (random.nextFloat() < 0.8f)
        {
            const auto controls = targets();
            if (! controls.empty())
                target = controls[(size_t) random.nextInt ((int) controls.size())];
        }

        if (target == nullptr)
        {
            name = "window";
            return { random.nextInt (EditorLayout::windowWidth), random.nextInt (EditorLayout::windowHeight) };
        }

        name = target->getName().isNotEmpty() ? target->getName() : juce::String (typeid (*target).name());

        for (const auto& [partName, component] : EditorTestAccess::components (*editor))
            if (component == target)
                name = partName;

        // Mostly near the middle, where people aim; now and then at an edge.
        const auto bounds = target->getLocalBounds();
        const auto spread = random.nextFloat() < 0.8f ? 0.5f : 1.0f;
        const auto x =
            bounds.getX() + juce::roundToInt (bounds.getWidth() * (0.5f + spread * (random.nextFloat() - 0.5f)));
        const auto y =
            bounds.getY() + juce::roundToInt (bounds.getHeight() * (0.5f + spread * (random.nextFloat() - 0.5f)));
        return editor->getLocalPoint (target, juce::Point<int> (x, y));
    }

    static juce::KeyPress pickKey (juce::Random& random, juce::String& described)
    {
        using K = juce::KeyPress;
        const auto shift = juce::ModifierKeys::shiftModifier;
        const auto ctrl = juce::ModifierKeys::ctrlModifier;

        if (random.nextFloat() < 0.45f) // the window's own keys, in either case
        {
            const char letters[] = "abcdimpg";
            auto letter = letters[random.nextInt (8)];
            if (random.nextBool())
                letter = (char) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) letter);
            described = juce::String::charToString ((juce::juce_wchar) letter);
            return lumo::test::letterKey (letter);
        }

        struct Named
        {
            const char* name;
            K key;
        };
        const Named others[] = {
            { "Escape", K (K::escapeKey) },
            { "Return", K (K::returnKey) },
            { "Ctrl+Return", K (K::returnKey, ctrl, 0) },
            { "Tab", K (K::tabKey) },
            { "Shift+Tab", K (K::tabKey, shift, 0) },
            { "Left", K (K::leftKey) },
            { "Right", K (K::rightKey) },
            { "Up", K (K::upKey) },
            { "Down", K (K::downKey) },
            { "Shift+Left", K (K::leftKey, shift, 0) },
            { "Shift+Right", K (K::rightKey, shift, 0) },
            { "Shift+Up", K (K::upKey, shift, 0) },
            { "Shift+Down", K (K::downKey, shift, 0) },
            { "Space", K (K::spaceKey, 0, ' ') },
            { "Backspace", K (K::backspaceKey) },
            { "Delete", K (K::deleteKey) },
            { "Home", K (K::homeKey) },
            { "End", K (K::endKey) },
            { "PageDown", K (K::pageDownKey) },
            { "x", lumo::test::letterKey ('x') },
            { "Q", lumo::test::letterKey ('Q') },
            { "5", K ('5', 0, '5') },
            { "-", K ('-', 0, '-') },
            { "Ctrl+a", K ('A', ctrl, 'a') },
        };
        const auto& chosen = others[random.nextInt ((int) std::size (others))];
        described = chosen.name;
        return chosen.key;
    }

    static juce::String pickText (juce::Random& random)
    {
        const char* texts[] = {
            "My Preset", "Drums", "kick 2", "..",  "../../escape", "a/b",     "~root", "CON",       " spaced ", "-12.5",
            "99999",     "1e9",   "nan",    "abc", "Vox",          "Default", "x.zol", "Ünïcødé ✓", "\t",       "",
        };
        juce::String text (juce::CharPointer_UTF8 (texts[random.nextInt ((int) std::size (texts))]));

        if (random.nextFloat() < 0.05f)
            text = text.paddedRight ('w', 300); // far longer than a name may be

        return text;
    }

    /** One random event through the window's peer; what it was goes into the log first, so that a crash still
        reports it. */
    void randomEvent (juce::Random& random, EventLog& log)
    {
        juce::String name;
        const auto kind = random.nextInt (100);

        if (kind < 30)
        {
            const auto at = pickPoint (random, name);
            log.add ("click " + name + " at " + at.toString());
            driver.click (*editor, at);
        }
        else if (kind < 38)
        {
            const auto at = pickPoint (random, name);
            log.add ("right click " + name + " at " + at.toString());
            driver.rightClick (*editor, at);
        }
        else if (kind < 46)
        {
            const auto at = pickPoint (random, name);
            log.add ("double click " + name + " at " + at.toString());
            driver.doubleClick (*editor, at);
        }
        else if (kind < 58)
        {
            const auto from = pickPoint (random, name);
            const auto to = from + juce::Point<int> (random.nextInt ({ -220, 221 }), random.nextInt ({ -220, 221 }));
            const auto steps = 1 + random.nextInt (10);
            const auto keys = random.nextFloat() < 0.2f ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier)
                                                        : juce::ModifierKeys();
            log.add ("drag " + name + " from " + from.toString() + " to " + to.toString() + " in "
                     + juce::String (steps) + " steps" + (keys.isShiftDown() ? " with Shift" : ""));
            driver.drag (*editor, from, to, steps, keys);
        }
        else if (kind < 66)
        {
            const auto at = pickPoint (random, name);
            const auto delta = (random.nextBool() ? 1.0f : -1.0f) * (0.05f + random.nextFloat());
            log.add ("wheel " + name + " at " + at.toString() + " by " + juce::String (delta, 2));
            driver.wheel (*editor, at, delta);
        }
        else if (kind < 88)
        {
            juce::String described;
            const auto key = pickKey (random, described);
            log.add ("key " + described);
            driver.pressKey (*editor, key);
        }
        else if (kind < 96)
        {
            const auto text = pickText (random);
            const auto thenReturn = random.nextBool();

            // Into the preset-name field when the prompt is open, else wherever the keyboard focus is.
            if (auto* prompt = openNamePrompt())
                prompt->textEditor.grabKeyboardFocus();

            log.add ("type \"" + text + "\"" + (thenReturn ? " and Return" : ""));
            driver.type (*editor, text);

            if (thenReturn)
                driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        }
        else
        {
            const auto ms = 200 + random.nextInt (300);
            log.add ("wait " + juce::String (ms) + " ms");
            pumpMessages (ms);
        }

        // Mostly quick hands, so that fades, guards and posted steps overlap the next event.
        pumpMessages (random.nextInt (60));
    }

    ZolDialog::PresetNameContent* openNamePrompt()
    {
        auto* host = dialog();
        return host != nullptr ? dynamic_cast<ZolDialog::PresetNameContent*> (host->getContent()) : nullptr;
    }

    bool anythingOpen() { return openLayers() > 0; }

    int openLayers()
    {
        return (dialog() != nullptr ? 1 : 0) + (callout() != nullptr ? 1 : 0)
               + (EditorTestAccess::stateMenu (*editor) != nullptr ? 1 : 0);
    }

    //==============================================================================
    /** Every parameter finite and inside its range, as the host reads it and as the engine reads it. */
    void expectEveryParameterInRange()
    {
        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ASSERT_NE (ranged, nullptr);
            const auto id = ranged->getParameterID();
            const auto normalised = ranged->getValue();
            EXPECT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f)
                << id << " reads " << normalised;

            const auto raw = processor.apvts.getRawParameterValue (id)->load();
            const auto& range = ranged->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (raw) && raw >= range.start && raw <= range.end) << id << " holds " << raw;
        }
    }

    /** The mark after the preset name says what the live slot's change flag says, once the window has caught up
        with what the last events and the host's automation posted. */
    void expectTheMarkToFollowTheFlag()
    {
        const auto marked = [this] {
            return part ("presetDisplay").getProperties()["presetName"].toString().endsWith (" *");
        };
        const auto changed = [this] { return processor.isSlotDirty (processor.isSlotALive() ? 0 : 1); };

        EXPECT_TRUE (pumpUntil ([&] { return marked() == changed(); }))
            << "the display shows \"" << part ("presetDisplay").getProperties()["presetName"].toString()
            << "\" while slot " << (processor.isSlotALive() ? "A" : "B") << " is " << (changed() ? "" : "un")
            << "changed";
    }

    /** A window opened from what the host saves shows the info panel as this one does, as its state says. */
    void expectAReopenedWindowToShowThePanelAlike()
    {
        auto restored = lumo::test::reopenedFrom (processor);
        auto window = lumo::test::openWindowOn (*restored);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (EditorTestAccess::component (*window, "infoPanel").isVisible(), part ("infoPanel").isVisible());
        EXPECT_TRUE (infoPanelFollowsTheState (*window, *restored));
    }

    /** Escape closes whatever is open, one layer a press, and then the slots answer their clicks. */
    void expectTheWindowAnswers()
    {
        for (int i = 0; i < 6 && anythingOpen(); ++i)
        {
            const auto layersBefore = openLayers();
            driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
            pumpUntil ([&] { return openLayers() < layersBefore; }); // a dialog goes after its posted answer
        }

        EXPECT_EQ (dialog(), nullptr) << "Escape left a dialog open";
        EXPECT_EQ (callout(), nullptr) << "Escape left the preset list open";
        EXPECT_EQ (EditorTestAccess::stateMenu (*editor), nullptr) << "Escape left a state menu open";

        settle (300); // past every guard a last event may have armed: the longest, a slot switch's, lasts 250 ms
        driver.click (button ("slotAButton"));
        EXPECT_TRUE (processor.isSlotALive()) << "a click on A did not make A live";
        expectTheMarkToFollowTheFlag();
        driver.click (button ("slotBButton"));
        EXPECT_FALSE (processor.isSlotALive()) << "a click on B did not make B live";
        expectTheMarkToFollowTheFlag();
    }

    /** Nothing but presets that load under the preset root (its manifest aside), and nothing written elsewhere
        among the user's application data, where the preset root lies. */
    void expectOnlyPresetsThatLoad()
    {
        const auto root = presetRoot();
        const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

        for (const auto& file : appData.findChildFiles (juce::File::findFiles, true, "*"))
        {
            SCOPED_TRACE (file.getFullPathName());
            EXPECT_TRUE (file.isAChildOf (root)) << "written outside the preset folder";

            if (file.getParentDirectory() == root && file.getFileName().startsWithChar ('.'))
                continue; // the factory presets' manifest

            EXPECT_TRUE (file.hasFileExtension (".zol")) << "not a preset";
            EXPECT_TRUE (presets().loadPresetFile (file)) << "a preset that does not load";
        }
    }
};

TEST_P (RandomInput, TheWindowSurvivesASequenceWithAudioAndAutomationRunning)
{
    const auto seed = GetParam();
    EventLog log (seed);
    juce::Random random ((juce::int64) seed);

    writePreset ("User/Vox.zol", { { "threshold", -24.0f } });
    openEditor();

    {
        AudioPump audio (processor, -20.0f); // noise near the threshold
        HostAutomation automation (processor.apvts, seed);

        for (int i = 0; i < eventsPerSequence && ! HasFatalFailure(); ++i)
        {
            randomEvent (random, log);

            // Every change of the panel or its flag happens on this thread, at once: no wait.
            if (const auto agrees = infoPanelFollowsTheState (*editor, processor); ! agrees)
            {
                ADD_FAILURE() << agrees.message();
                break;
            }
        }

        automation.stop();
        log.add ("-- checks");
        expectEveryParameterInRange();
        expectTheMarkToFollowTheFlag();
        expectTheWindowAnswers();
        EXPECT_TRUE (infoPanelFollowsTheState (*editor, processor));
        expectAReopenedWindowToShowThePanelAlike();
    }

    closeEditor();
    settle();
    expectOnlyPresetsThatLoad();

    if (HasFailure())
        ADD_FAILURE() << log.describe();
}

INSTANTIATE_TEST_SUITE_P (Seeds,
                          RandomInput,
                          ::testing::ValuesIn (seedsToRun()),
                          [] (const ::testing::TestParamInfo<juce::uint32>& tested) {
                              return "seed_" + std::to_string (tested.param);
                          });
} // namespace
