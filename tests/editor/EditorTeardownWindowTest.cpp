// Closing the window: while audio runs and the host automates from another thread, with fields open and fades
// running, and beside another LUMO window of the same process. Run these under AddressSanitizer and
// ThreadSanitizer as well.
#include "tests/editor/EditorWindowFixture.h"

#include "engine/ParameterIds.h"

namespace
{
using lumo::test::AudioPump;
using lumo::test::EditorOnScreen;
using lumo::test::pumpMessages;
using lumo::test::waitUntil;

/** Moves every parameter to random values from its own thread, as host automation does, until stopped. */
class Automation
{
public:
    explicit Automation (LUMOAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}
    ~Automation() { stop(); }

    void stop()
    {
        keepGoing = false;

        if (thread.joinable())
            thread.join();
    }

    int changesMade() const noexcept { return changes.load(); }

private:
    void run()
    {
        juce::Random random (42);
        const auto parameters = processor.getParameters();

        while (keepGoing)
        {
            auto* p = parameters[random.nextInt (parameters.size())];
            p->setValueNotifyingHost (random.nextFloat());
            ++changes;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    LUMOAudioProcessor& processor;
    std::atomic<bool> keepGoing { true };
    std::atomic<int> changes { 0 };
    std::thread thread;
};

TEST_F (EditorOnScreen, ClosesCleanlyWhileAudioRunsAndTheHostAutomates)
{
    AudioPump audio (processor, -6.0f);
    Automation automation (processor);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        openEditor();
        pumpMessages (20);

        // Leave something in flight each time: a typed value, a value display, a fade.
        if (round % 3 == 0)
            driver.doubleClick (label ("driveLabel"));
        else if (round % 3 == 1)
            driver.drag (slider ("thresholdKnob"), { 56, 70 }, { 56, 40 }, 3);
        else
            driver.click (button ("releaseModeButton"));

        closeEditor();
        pumpMessages (10); // anything the closed window left posted runs now, and must find nothing
    }

    automation.stop();
    audio.stop();
    EXPECT_GT (automation.changesMade(), 100);
}

TEST_F (EditorOnScreen, ParameterChangesAfterTheWindowClosedReachNothingOfIt)
{
    openEditor();
    setFromAnotherThread (ParamIds::mode, 2.0f);
    ASSERT_TRUE (EditorTestAccess::isUpdatePending (*editor)
                 || button ("compressorTypeButton").getButtonText() == "one");
    closeEditor(); // with an update still pending

    setFromAnotherThread (ParamIds::bypassOn, 1.0f);
    setFromAnotherThread (ParamIds::autoRelease, 1.0f);
    pumpMessages (100);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST_F (EditorOnScreen, ClosingOneWindowLeavesTheFadesOfAnotherRunning)
{
    LUMOAudioProcessor otherProcessor;
    std::unique_ptr<LUMOAudioProcessorEditor> other (
        dynamic_cast<LUMOAudioProcessorEditor*> (otherProcessor.createEditor()));
    other->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    other->setVisible (true);
    openEditor();

    // A fade in each window on the animator that the whole process shares.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    auto& ours = part ("aboutPanel");
    auto& theirs = EditorTestAccess::component (*other, "aboutPanel");

    for (auto* panel : { &ours, &theirs })
    {
        panel->setAlpha (0.0f);
        panel->setVisible (true);
        animator.animateComponent (panel, panel->getBounds(), 1.0f, 2000, false, 1.0, 1.0);
    }

    ASSERT_TRUE (animator.isAnimating (&theirs));
    closeEditor();

    EXPECT_TRUE (animator.isAnimating (&theirs));
    EXPECT_TRUE (waitUntil ([&] { return theirs.getAlpha() > 0.2f; })) << "the other window's fade stopped";

    other.reset();
    EXPECT_FALSE (animator.isAnimating());
}
} // namespace
