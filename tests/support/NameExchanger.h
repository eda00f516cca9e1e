#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace lumo::test
{
/** Exchanges two names in one step (renameat2 with RENAME_EXCHANGE), over and over on a thread of its own, for as long
    as it lives: what a sync tool or another program renaming folders at any moment looks like to whoever walks them.
    Each name always exists; what it names flips. The names are put back as they were when it ends. */
class NameExchanger
{
public:
    NameExchanger (const juce::File& first, const juce::File& second, std::chrono::microseconds intervalToUse)
        : a (first.getFullPathName().toStdString()), b (second.getFullPathName().toStdString()),
          interval (intervalToUse), worker ([this] { run(); })
    {
    }

    ~NameExchanger()
    {
        stop = true;
        worker.join();
        if (count % 2 != 0)
            (void) exchange();
    }

    /** How often the names were exchanged so far. */
    long exchanges() const noexcept { return count.load(); }

    /** False when the exchange failed (the file system cannot exchange names, say). */
    bool worked() const noexcept { return ! failed.load(); }

private:
    bool exchange() { return ::renameat2 (AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0; }

    void run()
    {
        while (! stop)
        {
            if (! exchange())
            {
                failed = true;
                return;
            }
            ++count;
            std::this_thread::sleep_for (interval);
        }
    }

    const std::string a, b;
    const std::chrono::microseconds interval;
    std::atomic<bool> stop { false }, failed { false };
    std::atomic<long> count { 0 };
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (NameExchanger)
};
} // namespace lumo::test
