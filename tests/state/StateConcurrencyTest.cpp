/*
 * Stress test that shares one LUMOAudioProcessor among three threads. A host thread saves the full
 * state and restores every eighth save. An audio thread applies tilt automation and processes
 * blocks. The main thread keeps switching slots and reading slot bases and blobs. Each save is
 * decoded into its STATE_A and STATE_B blobs, and each must still hold its own threshold. The run
 * lasts at least 1.5 seconds and at least 20 saves.
 */
#include "engine/ParameterIds.h"
#include "plugin/LUMOAudioProcessor.h"
#include "tests/state/StateHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using lumo::test::paramInBlob;
using lumo::test::realValue;
using lumo::test::setReal;

// The two slots get distinct thresholds, so any value carried from one slot into the other shows
// up.
constexpr float thresholdA = -10.0f;
constexpr float thresholdB = -30.0f;

/** Reads a saved state and tells whether each slot still holds its own values. */
bool slotsKeptTheirValues (const juce::MemoryBlock& saved)
{
    // A save that is not readable XML counts as a mix-up too.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (xml == nullptr)
        return false;
    juce::MemoryBlock blobA, blobB;
    // Each slot child holds a slot blob as base64 text, which paramInBlob then reads as a tree.
    blobA.fromBase64Encoding (xml->getChildByName ("STATE_A")->getAllSubText());
    blobB.fromBase64Encoding (xml->getChildByName ("STATE_B")->getAllSubText());
    return paramInBlob (blobA, ParamIds::threshold) == thresholdA
           && paramInBlob (blobB, ParamIds::threshold) == thresholdB;
}

// Host saves and restores on their own thread while the message thread switches slots and the audio thread
// processes under automation: no save may ever capture one slot's values into the other.
TEST (StateConcurrency, HostSavesDuringSlotSwitchesAndAutomationKeepEachSlotsValues)
{
    // As in the other processor tests, the parameter tree starts a timer, so JUCE must be
    // initialised.
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    // Slot A gets thresholdA and slot B gets thresholdB, and the setup ends with A live.
    setReal (processor, ParamIds::threshold, thresholdA);
    processor.switchToSlotB();
    setReal (processor, ParamIds::threshold, thresholdB);
    processor.switchToSlotA();

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, mixedUp { 0 };

    std::thread host ([&] {
        while (! stop.load())
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            if (! slotsKeptTheirValues (saved))
                ++mixedUp;
            // Every eighth save is restored, so restores race with slot switches as well as saves
            // do.
            if (++saves % 8 == 0)
                processor.setStateInformation (saved.getData(), (int) saved.getSize());
        }
    });

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        auto* tilt = processor.apvts.getParameter (ParamIds::tilt);
        // The fixed seed repeats the automation values, though not the thread interleaving.
        juce::Random random (7);
        while (! stop.load())
        {
            tilt->setValueNotifyingHost (random.nextFloat()); // automation arrives on the audio thread
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 1500;
    std::vector<float> baseValues;
    // The loop runs until both the time and the save count are reached, so a slow host thread
    // still makes at least 20 saves.
    while (juce::Time::getMillisecondCounter() < end || saves.load() < 20)
    {
        processor.switchToSlotB();
        // The main thread reads slot bases and slot blobs while the host thread is saving.
        processor.ensureSlotBase (1);
        processor.switchToSlotA();
        processor.getSlotBaseValues (0, baseValues);
        juce::MemoryBlock blob;
        processor.getSlotState (1, blob);
    }
    // Both workers poll stop on each iteration, so setting it before join lets them finish.
    stop = true;
    host.join();
    audio.join();

    EXPECT_EQ (mixedUp.load(), 0);
    EXPECT_GE (saves.load(), 20);
    // A restore can land after the last switch, so the check follows whichever slot is live at the
    // end.
    EXPECT_EQ (realValue (processor, ParamIds::threshold), processor.isSlotALive() ? thresholdA : thresholdB);
}
} // namespace
