#pragma once

#include "tests/editor/EditorTestAccess.h"
#include "tests/support/Signals.h"
#include "tests/support/Snapshots.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/WindowEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace lumo::test
{
/** Runs blocks of audio through a processor on a thread of its own at about real-time pace, as a host's audio
    thread does, so that the meters see fresh readings. */
class AudioPump
{
public:
    AudioPump (juce::AudioProcessor& p, float gainDb, int numChannels = 2) : processor (p)
    {
        audio = noise (7, blockSize, juce::Decibels::decibelsToGain (gainDb), numChannels);
        thread = std::thread ([this] { run(); });
    }

    ~AudioPump() { stop(); }

    void stop()
    {
        keepGoing = false;

        if (thread.joinable())
            thread.join();
    }

    static constexpr int blockSize = 512;

private:
    void run()
    {
        juce::MidiBuffer midi;

        while (keepGoing)
        {
            auto block = audio;
            processor.processBlock (block, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (10)); // about one block at 48 kHz
        }
    }

    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> audio;
    std::atomic<bool> keepGoing { true };
    std::thread thread;
};

/** Runs the message loop until the condition holds; the window's fades count timer ticks, which a slow machine or a
    sanitizer build delivers late, so the default wait is generous. */
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = generousWaitMs)
{
    return pumpUntil (condition, timeoutMs);
}

/** The longest a step of the window waits before it runs: the about panel's click catcher outlives its close by
    210 ms. */
constexpr int longestDelayedStepMs = 210;

/** Runs the message loop until every step the window has left to run later (a closing menu's removal, the about
    panel's click catcher) has run: they run late on a loaded machine, so this waits for them, not for a time. */
inline bool pumpUntilDelayedStepsHaveRun() { return pumpUntilDelayedCallsHaveRun (longestDelayedStepMs); }

/** A processor and its editor on the private screen, as a host shows it; every test drives it through real events
    or parameter changes. */
class EditorOnScreen : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (48000.0, AudioPump::blockSize); }
    void TearDown() override
    {
        closeEditor();
        // A step still waiting when the process ends would leak (the sanitized builds' leak check fails the test).
        EXPECT_TRUE (pumpUntilDelayedStepsHaveRun());
    }

    /** Opens the window the way a host does: createEditor, then onto the screen. Tests that need a processor in a
        particular state set it up first. */
    void openEditor()
    {
        editor.reset (dynamic_cast<LUMOAudioProcessorEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr) << "createEditor does not make the plug-in's own window";
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        editor->toFront (true);
        ASSERT_TRUE (waitUntil ([this] { return editor->isShowing(); }));

        // The screen can give the focus only to a window it has mapped, and JUCE hands the keyboard to the window
        // when it handles the focus event: both happen here, before a test puts the keyboard anywhere in it. With
        // audio, automation and a sanitizer all busy, JUCE may not get through the screen's events in time; the test
        // then goes on, as it would without the wait.
        ASSERT_TRUE (waitUntil ([this] {
            if (! editor->getPeer()->isFocused())
                editor->toFront (true);
            return editor->getPeer()->isFocused();
        }));
        handlePendingWindowEvents (*editor);
        settle();
    }

    void closeEditor() { editor.reset(); }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    /** Sets a parameter to a real value, as the host's automation would. */
    void set (const char* id, float realValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
    }

    /** The same from another thread, the way automation arrives on the audio thread. */
    void setFromAnotherThread (const char* id, float realValue)
    {
        std::thread automation ([this, id, realValue] { set (id, realValue); });
        automation.join();
    }

    /** Lets asynchronous updates, timers and fades run out. */
    static void settle (int milliseconds = 300) { pumpMessages (milliseconds); }

    juce::Component& part (const char* name) { return EditorTestAccess::component (*editor, name); }
    InteractiveSlider& slider (const char* name) { return EditorTestAccess::slider (*editor, name); }
    juce::Button& button (const char* name) { return EditorTestAccess::button (*editor, name); }
    juce::Label& label (const char* name) { return EditorTestAccess::label (*editor, name); }
    EphemeralOverlay& overlay (const char* name) { return EditorTestAccess::overlay (*editor, name); }

    /** What the window shows now, as the screen would show it. */
    juce::Image render() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    void saveScreenshot (const juce::String& name) { EXPECT_TRUE (saveSnapshot (render(), name)); }

    /** 0 when the A button is lit (its letter drawn light, the other's dark), 1 for B, -1 when neither stands out. */
    int litSlot()
    {
        const auto brightness = [this] (const char* name) {
            auto& b = button (name);
            return brightestOf (b.createComponentSnapshot (b.getLocalBounds()));
        };
        const auto a = brightness ("slotAButton"), b = brightness ("slotBButton");
        return a > b + 0.3f ? 0 : b > a + 0.3f ? 1 : -1;
    }

    LUMOAudioProcessor processor;
    std::unique_ptr<LUMOAudioProcessorEditor> editor;
    WindowDriver driver;
};

/** A colour's channels within a tolerance of another's. */
inline ::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (false) << " is not "
                                         << expected.toDisplayString (false);
}
} // namespace lumo::test
