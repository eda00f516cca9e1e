// The state as a host stores it with a project, and state and parameter calls racing the audio thread.

#include "HostedLumo.h"

#include "tests/support/Signals.h"

#include <atomic>
#include <thread>

namespace lumo::host
{
namespace
{

/** Runs the message loop until the condition holds or the time is up; other threads may need the message
    manager's lock meanwhile (JUCE's host takes it around every state call). */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

/** Processes blocks of noise on its own thread, like a host's audio thread, until stopped. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}
    ~AudioThread() { stop(); }

    void stop()
    {
        keepGoing = false;

        if (thread.joinable())
            thread.join();
    }

    int blocksDone() const noexcept { return blocks.load(); }
    bool allSound() const noexcept { return sound.load(); }

private:
    void run()
    {
        auto audio = lumo::test::noise (9, 256);
        juce::MidiBuffer midi;

        while (keepGoing)
        {
            auto block = audio;
            plugin.processBlock (block, midi);
            sound = sound && lumo::test::isFiniteAndNormal (block);
            ++blocks;
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> keepGoing { true }, sound { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

//==============================================================================
TEST_F (HostedLumo, RandomSettingsComeBackExactlyInAFreshInstance)
{
    prepare (*plugin, 2, 48000.0, 512);
    juce::Random random (77);

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        setRandomly (*plugin, random);
        auto audio = lumo::test::noise (round, 512);
        render (*plugin, audio, 512); // a host's next block carries the changes to the processor
        const auto saved = saveState (*plugin);

        auto restored = load();
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (shownValues (*restored), shownValues (*plugin));

        // A restore also takes the live slot's base snapshot, which the first instance, never restored, does not
        // have yet: from the restored instance on, the state reads back byte for byte.
        const auto readBack = saveState (*restored);
        auto again = load();
        ASSERT_NE (again, nullptr);
        again->setStateInformation (readBack.getData(), (int) readBack.getSize());
        EXPECT_EQ (shownValues (*again), shownValues (*plugin));
        EXPECT_TRUE (saveState (*again) == readBack) << "a restored state saves the very same bytes";
        EXPECT_TRUE (saveState (*restored) == readBack) << "saving twice gives the same bytes";
    }
}

TEST_F (HostedLumo, StateCallsFromAnotherThreadWhileAudioRunsNeitherCrashNorTear)
{
    prepare (*plugin, 2, 48000.0, 256);
    juce::Random random (5);

    setRandomly (*plugin, random);
    const auto stateA = saveState (*plugin);
    const auto valuesA = shownValues (*plugin);
    setRandomly (*plugin, random);
    const auto stateB = saveState (*plugin);
    const auto valuesB = shownValues (*plugin);
    ASSERT_NE (valuesA, valuesB);

    std::vector<juce::MemoryBlock> savedWhileRunning;
    std::atomic<bool> stateThreadDone { false };

    {
        AudioThread audio (*plugin);
        std::thread stateThread ([&] {
            for (int i = 0; i < 40; ++i)
            {
                const auto& state = i % 2 == 0 ? stateA : stateB;
                plugin->setStateInformation (state.getData(), (int) state.getSize());
                savedWhileRunning.push_back (saveState (*plugin));
            }

            stateThreadDone = true;
        });

        const auto finished = pumpUntil ([&] { return stateThreadDone.load(); }, 20000);
        stateThread.join();
        ASSERT_TRUE (finished);
        audio.stop();
        EXPECT_GT (audio.blocksDone(), 0);
        EXPECT_TRUE (audio.allSound());
    }

    EXPECT_EQ (shownValues (*plugin), valuesB) << "the last restore wins completely";

    auto reader = load();
    ASSERT_NE (reader, nullptr);

    for (size_t i = 0; i < savedWhileRunning.size(); ++i)
    {
        reader->setStateInformation (savedWhileRunning[i].getData(), (int) savedWhileRunning[i].getSize());
        EXPECT_EQ (shownValues (*reader), i % 2 == 0 ? valuesA : valuesB) << "state saved after restore " << i;
    }
}

TEST_F (HostedLumo, ParameterChangesFromTheMessageThreadWhileAudioRuns)
{
    prepare (*plugin, 2, 48000.0, 256);
    juce::Random random (8);
    const auto ours = ourParameters (*plugin);

    {
        AudioThread audio (*plugin);

        for (int round = 0; round < 200; ++round)
        {
            for (auto* p : ours)
            {
                p->beginChangeGesture();
                p->setValueNotifyingHost (random.nextFloat());
                p->endChangeGesture();
            }

            if (round % 10 == 0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        const auto blocksBefore = audio.blocksDone();
        ASSERT_TRUE (pumpUntil ([&] { return audio.blocksDone() > blocksBefore + 4; }, 5000));
        audio.stop();
        EXPECT_TRUE (audio.allSound());
    }

    // A last, settled setting reaches the processor whole: it comes back from its state.
    for (auto* p : ours)
        p->setValueNotifyingHost (0.25f);

    auto audio = lumo::test::noise (1, 256);
    render (*plugin, audio, 256);
    const auto saved = saveState (*plugin);
    auto reader = load();
    ASSERT_NE (reader, nullptr);
    reader->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (shownValues (*reader), shownValues (*plugin));
}

} // namespace
} // namespace lumo::host
