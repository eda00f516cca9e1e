/*
 * Parses seed lists for seeded random runs and keeps an event log that a fatal signal, or a
 * sanitizer's death callback, writes to stderr. The live log publishes its string through an
 * atomic pointer. The handler only reads that pointer and writes raw bytes, and add withdraws the
 * pointer while the string may reallocate.
 */
#include "tests/support/RandomInput.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#define LUMO_SANITIZED 1
#endif

namespace lumo::test
{
namespace
{
std::atomic<const std::string*> crashText { nullptr };

void writeCrashText()
{
    if (const auto* text = crashText.load())
        if (write (STDERR_FILENO, text->data(), text->size()) < 0)
            return;
}

#if ! defined(LUMO_SANITIZED)
void onFatalSignal (int signalNumber)
{
    writeCrashText();
    // The default action is restored and the signal raised again, so the process still dies of the
    // signal it got, after the log is out.
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}
#endif

void installCrashReportOnce()
{
    static const bool installed = [] {
#if defined(LUMO_SANITIZED)
        // The sanitizer owns the fatal signals and prints its own report; ours follows it.
        __sanitizer_set_death_callback (writeCrashText);
#else
        for (const auto signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
            std::signal (signalNumber, onFatalSignal);
#endif
        return true;
    }();
    juce::ignoreUnused (installed);
}
} // namespace

std::vector<juce::uint32> parseSeedList (const juce::String& text)
{
    std::vector<juce::uint32> seeds;

    for (const auto& item : juce::StringArray::fromTokens (text, ",", {}))
    {
        const auto trimmed = item.trim();
        const auto first = trimmed.upToFirstOccurrenceOf ("-", false, false).trim();
        // A token without a dash is a single seed: "17" makes first and last both 17. "3-" or "-5"
        // leaves one side empty, and that rejects the whole list.
        const auto last = trimmed.contains ("-") ? trimmed.fromFirstOccurrenceOf ("-", false, false).trim() : first;

        if (first.isEmpty() || ! first.containsOnly ("0123456789") || last.isEmpty()
            || ! last.containsOnly ("0123456789"))
            return {};

        const auto from = (juce::uint32) first.getLargeIntValue();
        const auto to = (juce::uint32) last.getLargeIntValue();

        if (to < from || to - from > 1000000)
            return {};

        // The loop stops on equality instead of testing seed <= to, so a range ending at the
        // largest uint32 ends instead of wrapping round to zero.
        for (auto seed = from;; ++seed)
        {
            seeds.push_back (seed);
            if (seed == to)
                break;
        }
    }

    return seeds;
}

EventLog::EventLog (juce::uint32 seedToLog) : seed (seedToLog)
{
    installCrashReportOnce();
    text = describe().toStdString();
    crashText = &text;
}

EventLog::~EventLog()
{
    // The pointer is cleared only if it still points at this log's text.
    if (crashText.load() == &text)
        crashText = nullptr;
}

void EventLog::add (const juce::String& event)
{
    // The pointer is taken away while the text may move in memory.
    crashText = nullptr;
    // Each event is numbered and padded to five columns: the third line reads "    3  " followed
    // by the event.
    text += juce::String (++count).paddedLeft (' ', 5).toStdString() + "  " + event.toStdString() + "\n";
    crashText = &text;
}

juce::String EventLog::describe() const
{
    const auto header = "random input, seed " + juce::String (seed) + " (replay: LUMO_RANDOM_INPUT_SEEDS="
                        + juce::String (seed) + " LumoWindowTests --gtest_filter='*RandomInput*'), events:\n";
    // The stored text opens with the header made at construction, and everything after its first
    // newline is the events.
    return count == 0 ? header : header + juce::String (text.substr (text.find ('\n') + 1));
}
} // namespace lumo::test
