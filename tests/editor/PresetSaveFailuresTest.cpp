/*
 * Checks that PresetSaveFailure::forCode gives each save failure code its own dialog title and
 * text. Codes 1 to 6 each get a distinct title, and 7 gets a generic "Save Failed" message. Codes
 * outside that range, such as 8 or -1, fall back to "Save Failed" with empty text.
 */
#include "editor/PresetSaveFailures.h"

#include <gtest/gtest.h>

TEST (PresetSaveFailure, EveryCodeHasItsOwnDialog)
{
    struct Case
    {
        int code;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        { 1,
          "Invalid Name",
          "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces." },
        { 2, "Preset Folder Error", "The preset folder could not be created." },
        { 3, "No Write Access", "This preset location is not writable. Check folder permissions." },
        { 4, "Temporary File Error", "A temporary preset file could not be created." },
        { 5, "Write Error", "The preset data could not be written to disk." },
        { 6, "Commit Error", "The preset file could not replace the target file." },
        { 7, "Save Failed", "The preset could not be saved." },
        { 8, "Save Failed", "" },
        { -1, "Save Failed", "" },
    };
    for (const auto& c : cases)
    {
        // Labels any failed expectation below with this case's code, so a mismatch points to its
        // row.
        SCOPED_TRACE (c.code);
        const auto failure = PresetSaveFailure::forCode (c.code);
        EXPECT_EQ (failure.title, c.title);
        EXPECT_EQ (failure.text, c.text);
    }
}
