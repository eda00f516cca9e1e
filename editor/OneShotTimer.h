#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** A delayed call that belongs to its owner, for the message thread: it runs once, delayMs after the last request,
    unless stopped or destroyed first. Unlike juce::Timer::callAfterDelay, which makes a timer that deletes itself only
    when it fires, nothing of it outlives the owner: a call still pending when the window closes, or when the host
    shuts down, is dropped with it. */
class OneShotTimer : private juce::Timer
{
public:
    explicit OneShotTimer (std::function<void()> callbackToRun) : callback (std::move (callbackToRun)) {}

    void callAfter (int delayMs) { startTimer (delayMs); }
    void cancel() { stopTimer(); }

private:
    void timerCallback() override
    {
        stopTimer();
        callback();
    }

    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneShotTimer)
};
