/*
 * Checks StateClipboard, which holds one copied slot (state bytes, preset reference, changed flag,
 * base flag, base values) behind store and read. Each store replaces the whole record, and read
 * hands back what was last stored. A fresh clipboard is empty, and a record stored with no preset
 * name reads back under "Factory/Default". One thread storing while another reads must never yield
 * a record mixed from two stores.
 */
#include "editor/StateClipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
// Copies the text without its terminating NUL, so blobs compare by their characters alone.
juce::MemoryBlock bytes (const char* text) { return { text, std::strlen (text) }; }

// One flag sets both dirty and hasBase, and all 21 base values take the same number, so a record
// mixed from two stores shows as a mismatch somewhere.
StateClipboard::Contents record (const char* blob, const char* name, bool flags, float base)
{
    return { bytes (blob), name, flags, flags, std::vector<float> (21, base) };
}

TEST (StateClipboard, ALaterCopyReplacesEveryField)
{
    StateClipboard clipboard;
    clipboard.store (record ("first", "User/Vox", true, 0.25f));
    // The second store has false flags and no base values, so every field left over from the first
    // would show.
    clipboard.store ({ bytes ("second"), "Factory/Drums", false, false, {} });

    const auto held = clipboard.read();
    EXPECT_EQ (held.stateBlob, bytes ("second"));
    EXPECT_EQ (held.presetReference, "Factory/Drums");
    EXPECT_FALSE (held.dirty);
    EXPECT_FALSE (held.hasBase);
    EXPECT_TRUE (held.baseValues.empty());
    EXPECT_EQ (clipboard.readStateBlob(), bytes ("second"));
}

TEST (StateClipboard, ACopiedSlotWithoutAPresetNameIsKeptUnderTheDefaultPreset)
{
    StateClipboard clipboard;
    clipboard.store (record ("blob", "", false, 0.0f));
    EXPECT_EQ (clipboard.read().presetReference, "Factory/Default");
}

TEST (StateClipboard, StartsEmpty)
{
    const StateClipboard clipboard;
    EXPECT_TRUE (clipboard.readStateBlob().isEmpty());
    EXPECT_TRUE (clipboard.read().presetReference.isEmpty());
}

// Two windows of one host copy and paste at once: a paste must get one copy whole, never half of each.
TEST (StateClipboard, AReaderNeverSeesHalfOfOneCopyAndHalfOfAnother)
{
    StateClipboard clipboard;
    const auto first = record ("first slot", "User/One", true, 0.25f);
    const auto second = record ("second slot, longer", "Factory/Two", false, 0.75f);
    // The first record is stored before reading starts, so every read finds one of the two known
    // records.
    clipboard.store (first);

    std::atomic<bool> keepCopying { true };
    std::atomic<int> copies { 0 };
    std::thread copier ([&] {
        // The copier alternates the two records as fast as it can, counting each store.
        for (int i = 0; keepCopying; ++i, ++copies)
            clipboard.store (i % 2 == 0 ? second : first);
    });

    // Read while the other window keeps copying, until both have done plenty.
    int torn = 0;
    // Reading stops only when at least 20000 reads and 20000 stores have both happened, so a fast
    // side cannot end the test before the other has done its share.
    for (int reads = 0; reads < 20000 || copies < 20000; ++reads)
    {
        const auto held = clipboard.read();
        // The preset reference picks the record to compare against, and any other field that
        // disagrees with it counts as torn.
        const auto& expected = held.presetReference == "User/One" ? first : second;
        if (held.stateBlob != expected.stateBlob || held.dirty != expected.dirty || held.hasBase != expected.hasBase
            || held.baseValues != expected.baseValues)
            ++torn;
    }

    keepCopying = false;
    copier.join();
    EXPECT_EQ (torn, 0);
}
} // namespace
