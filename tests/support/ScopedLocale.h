#pragma once

#include <clocale>
#include <string>

namespace lumo::test
{
/** Switches the process's C library locale (LC_ALL) for its lifetime, as a host may, then puts the one before back.
    isActive() is false when the system has no such locale. Message thread, with nothing else running that reads
    the locale. */
class ScopedLocale
{
public:
    explicit ScopedLocale (const char* name)
    {
        if (const auto* current = std::setlocale (LC_ALL, nullptr))
            previous = current;
        active = std::setlocale (LC_ALL, name) != nullptr;
    }

    ~ScopedLocale() { std::setlocale (LC_ALL, previous.empty() ? "C" : previous.c_str()); }

    bool isActive() const { return active; }

    ScopedLocale (const ScopedLocale&) = delete;
    ScopedLocale& operator= (const ScopedLocale&) = delete;

private:
    std::string previous;
    bool active = false;
};
} // namespace lumo::test
