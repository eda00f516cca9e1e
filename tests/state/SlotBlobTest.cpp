/*
 * Tests the slot blob format. writeTreeToBlock stores a ValueTree as one line of XML text, framed
 * by a four-byte magic, a little-endian length word and a closing zero byte. readXmlBlock and
 * readTreeFromBlock parse it back and refuse input that is short, foreign, oversized or not UTF-8.
 * The helpers build PARAMETERS_LUMO trees of PARAM children, and blockAround frames any text by
 * hand, so the reader can be fed bytes the writer would never produce. The last tests cover
 * normaliseStateTree, which strips slot-specific data, and migrateFilterOffSentinels, which
 * rewrites old filter-off values once and then marks the tree.
 */
#include "state/SlotBlob.h"

#include "state/XmlTextCheck.h"

#include <gtest/gtest.h>

namespace
{
// Builds one PARAM node with the id and value properties that every lookup in these tests matches
// on.
juce::ValueTree makeParam (const juce::String& id, double value)
{
    return juce::ValueTree ("PARAM", { { "id", id }, { "value", value } });
}

// Children are appended in the order given, and duplicate ids stay as separate children, which the
// normalising test relies on.
juce::ValueTree makeState (std::initializer_list<std::pair<const char*, double>> params)
{
    juce::ValueTree tree ("PARAMETERS_LUMO");
    for (const auto& [id, value] : params)
        tree.appendChild (makeParam (id, value), nullptr);
    return tree;
}

// Frames raw text the way the writer does: magic, text byte count, text, then a zero byte. JUCE's
// writeInt is little-endian, so a 20-byte text gives a 4 + 4 + 20 + 1 = 29 byte block.
juce::MemoryBlock blockAround (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356); // "VC2!"
    // The length counts only the text and not the trailing zero, which matches the size - 9 used
    // throughout.
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Reads the first direct child with this id. A missing child gives an invalid tree whose property
// is void and converts to 0.0.
double paramValue (const juce::ValueTree& tree, const juce::String& id)
{
    return tree.getChildWithProperty ("id", id).getProperty ("value");
}
} // namespace

TEST (SlotBlob, BlockHoldsTheXmlOnOneLineBetweenMagicLengthAndZero)
{
    const auto tree = makeState ({ { "threshold", -18.0 }, { "mix", 0.5 } });
    juce::MemoryBlock block;
    ASSERT_TRUE (writeTreeToBlock (tree, block));

    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // More than 9 bytes means at least one byte of text sits between the 8-byte header and the
    // trailing zero.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length word equals the total size minus the 8 header bytes and the 1 trailing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    // The declaration and the root tag are separated by a single space, so the writer puts
    // everything on one line.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS_LUMO>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // The round trip must give back an equivalent tree, not just readable XML.
    const auto back = readTreeFromBlock (block);
    EXPECT_TRUE (back.isEquivalentTo (tree));
}

TEST (SlotBlob, ReaderRefusesShortForeignAndEmptyBlocks)
{
    juce::MemoryBlock good;
    ASSERT_TRUE (writeTreeToBlock (makeState ({ { "mix", 1.0 } }), good));

    // Each bad block is a copy of the good one with exactly one thing broken.
    auto noMagic = good;
    static_cast<char*> (noMagic.getData())[0] = 'X';

    auto zeroLength = good;
    // Word index 1 covers bytes 4 to 7, the length word. Zero reads the same in either byte order.
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;

    // Eight bytes is a bare header, with no text and no trailing zero.
    const juce::MemoryBlock eightBytes (good.getData(), 8);
    const juce::MemoryBlock nineBytes (good.getData(), 9); // magic, length and one byte of text: too short to parse

    struct Case
    {
        const char* name;
        const juce::MemoryBlock* block;
    };
    const juce::MemoryBlock empty;
    // Both readers must agree on every case: null XML and an invalid tree.
    const Case cases[] = { { "empty", &empty },
                           { "eight bytes", &eightBytes },
                           { "no magic", &noMagic },
                           { "length word 0", &zeroLength },
                           { "cut after one byte of text", &nineBytes } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (readXmlBlock (c.block->getData(), (int) c.block->getSize()), nullptr);
        EXPECT_FALSE (readTreeFromBlock (*c.block).isValid());
    }
    // A null pointer must be refused even when the size given is nonzero.
    EXPECT_EQ (readXmlBlock (nullptr, 100), nullptr);
}

TEST (SlotBlob, ReaderParsesNoMoreThanTheBytesItHas)
{
    juce::MemoryBlock block;
    ASSERT_TRUE (writeTreeToBlock (makeState ({ { "mix", 1.0 } }), block));

    // A length word larger than the data must not read past the end.
    static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 1000000);
    // The reader caps the length at the bytes actually present. The text inside the block is
    // complete, so parsing still succeeds.
    const auto xml = readXmlBlock (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS_LUMO"));
}

TEST (SlotBlob, ReaderRefusesTextThatIsNotUtf8OrBeyondAnythingWeWrite)
{
    juce::MemoryBlock good;
    ASSERT_TRUE (writeTreeToBlock (makeState ({ { "mix", 1.0 } }), good));
    // Takes the writer's XML text, without the 8 header bytes or the trailing zero, so edited
    // copies can be reframed with blockAround.
    const std::string text (static_cast<const char*> (good.getData()) + 8, good.getSize() - 9);
    // This is a control: the unedited text, reframed, still parses. Each failure below therefore
    // comes from its edit and not from the framing.
    ASSERT_NE (readXmlBlock (blockAround (text).getData(), (int) blockAround (text).getSize()), nullptr);

    auto negativeLength = good;
    // 0x80000000 is negative when read as a signed int. swapIfBigEndian stores it little-endian on
    // any host.
    static_cast<juce::uint32*> (negativeLength.getData())[1] = juce::ByteOrder::swapIfBigEndian (0x80000000u);

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    // The first case cuts the text at its last closing tag and appends one bad byte. In the third
    // case the attribute alone is maxTextBytes bytes long, so the whole text is over the bound.
    const Case cases[] = {
        { "a malformed lead byte for the closing tag", blockAround (text.substr (0, text.rfind ("</")) + "\xf9") },
        { "a stray continuation byte", blockAround ("<PARAMETERS_LUMO a=\"\xbb\"/>") },
        { "more text than any state of ours",
          blockAround ("<PARAMETERS_LUMO a=\"" + std::string (XmlTextCheck::maxTextBytes, 'x') + "\"/>") },
        { "a length word that is negative as JUCE reads it", negativeLength },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (readXmlBlock (c.block.getData(), (int) c.block.getSize()), nullptr);
        EXPECT_FALSE (readTreeFromBlock (c.block).isValid());
    }
}

TEST (SlotBlob, WritingAnInvalidTreeClearsTheBlock)
{
    // The block starts out non-empty, so the test can see that a failed write clears it rather
    // than leaving old bytes behind.
    juce::MemoryBlock block ("old", 3);
    EXPECT_FALSE (writeTreeToBlock (juce::ValueTree(), block));
    EXPECT_TRUE (block.isEmpty());
}

TEST (SlotBlob, NormalisingDropsOnlyTheLiveSlotFlagAndTheTopLevelBypass)
{
    // The two bypassOn entries show that every matching direct child is removed, not only the
    // first.
    auto tree = makeState ({ { "bypassOn", 1.0 }, { "threshold", -20.0 }, { "bypassOn", 0.0 } });
    tree.setProperty ("isStateA", true, nullptr);
    tree.setProperty ("uiInfoPanelVisible", true, nullptr);
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    // bypassOnly shares a prefix with bypassOn and survives, so the match is on the whole id.
    tree.appendChild (makeParam ("bypassOnly", 1.0), nullptr);
    auto group = juce::ValueTree ("GROUP");
    group.appendChild (makeParam ("bypassOn", 1.0), nullptr); // not a direct child: left alone
    tree.appendChild (group, nullptr);

    normaliseStateTree (tree);

    EXPECT_FALSE (tree.hasProperty ("isStateA"));
    EXPECT_TRUE (tree.getProperty ("uiInfoPanelVisible"));
    EXPECT_EQ ((int) tree.getProperty ("filterOffSentinelsVersion"), 1);
    EXPECT_FALSE (tree.getChildWithProperty ("id", "bypassOn").isValid());
    EXPECT_TRUE (tree.getChildWithProperty ("id", "bypassOnly").isValid());
    EXPECT_EQ (paramValue (tree, "threshold"), -20.0);
    EXPECT_TRUE (group.getChildWithProperty ("id", "bypassOn").isValid());
    // Three children remain: threshold, bypassOnly and GROUP.
    EXPECT_EQ (tree.getNumChildren(), 3);
}

TEST (SlotBlob, MigrationMovesOldOffValuesOnlyInUnmarkedTrees)
{
    struct Case
    {
        const char* name;
        bool marked;
        double hpf, lpf, expectedHpf, expectedLpf;
    };
    // In unmarked trees, a high-pass near 10 becomes 0 and a low-pass near 20000 becomes 20001. A
    // difference of 0.00005 still counts as the old value, 0.5 does not. Marked trees are left
    // alone.
    const Case cases[] = {
        { "old off values", false, 10.0, 20000.0, 0.0, 20001.0 },
        { "within the tolerance", false, 10.00005, 19999.99995, 0.0, 20001.0 },
        { "real cut-offs stay", false, 10.5, 19000.0, 10.5, 19000.0 },
        { "marked tree keeps 10 and 20000 as cut-offs", true, 10.0, 20000.0, 10.0, 20000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto tree = makeState ({ { "outputHpf", c.hpf }, { "outputLpf", c.lpf }, { "threshold", 10.0 } });
        if (c.marked)
            tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);

        migrateFilterOffSentinels (tree);

        EXPECT_NEAR (paramValue (tree, "outputHpf"), c.expectedHpf, 1.0e-9);
        EXPECT_NEAR (paramValue (tree, "outputLpf"), c.expectedLpf, 1.0e-9);
        // Threshold also holds 10.0 and stays, so only the outputHpf id is matched and not the
        // value 10 wherever it appears.
        EXPECT_EQ (paramValue (tree, "threshold"), 10.0);
        // The marker ends at 1 in every case, which is what makes the marked case, and so any
        // later pass, leave cut-offs alone.
        EXPECT_EQ ((int) tree.getProperty ("filterOffSentinelsVersion"), 1);
    }
}

TEST (SlotBlob, MigrationVisitsNestedNodesAndIgnoresInvalidTrees)
{
    juce::ValueTree tree ("PARAMETERS_LUMO");
    juce::ValueTree group ("GROUP");
    group.appendChild (makeParam ("outputHpf", 10.0), nullptr);
    tree.appendChild (group, nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "outputLpf" } }), nullptr); // no value: reads 0, stays

    // GROUP is a nested node, so its outputHpf is only rewritten if the migration walks below the
    // direct children.
    migrateFilterOffSentinels (tree);
    EXPECT_EQ (paramValue (group, "outputHpf"), 0.0);
    // The missing value must not be created, so migration writes only where a stored value matches
    // an old off value.
    EXPECT_FALSE (tree.getChildWithProperty ("id", "outputLpf").hasProperty ("value"));

    juce::ValueTree invalid;
    // An invalid tree must come back still invalid, with no marker added to it.
    migrateFilterOffSentinels (invalid);
    EXPECT_FALSE (invalid.isValid());
}
