#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Where the about panel's links lead, and the one road by which the window opens a web page. The road is the
    system's default browser unless something else is put in its place (tests do, so that no browser starts).
    Message thread. */
namespace LinkOpener
{
inline constexpr const char* manualsPageAddress = "https://www.zolvex.example/manuals";
inline constexpr const char* homePageAddress = "https://www.zolvex.example/";

using Opener = std::function<void (const juce::URL&)>;

/** Opens the page through the current opener. */
void open (const juce::URL& page);

/** Replaces the opener for the whole process; an empty function restores the default browser. */
void setOpener (Opener opener);
} // namespace LinkOpener
