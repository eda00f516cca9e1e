#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace lumo::test
{
/** Seeds from a list such as "17", "1-1000" or "3,9,27-30"; empty for an empty or malformed list. */
std::vector<juce::uint32> parseSeedList (const juce::String& text);

/** What a seeded random sequence did, event by event, so that a failure can be replayed. While it exists it is the
    log that a crash of the process (a signal, or a sanitizer's report) prints before the process dies. One at a
    time, message thread. */
class EventLog
{
public:
    explicit EventLog (juce::uint32 seed);
    ~EventLog();

    /** Logged before the event is sent, so that the event that crashes is the last line printed. */
    void add (const juce::String& event);

    /** The seed, how to replay it, and every event so far. */
    juce::String describe() const;

private:
    static void printCurrentOnCrash();

    juce::uint32 seed;
    int count = 0;
    std::string text; // kept ready to print: a crash handler may not build strings

    JUCE_DECLARE_NON_COPYABLE (EventLog)
};
} // namespace lumo::test
