/*
 * Checks the generated resource table through its lookup functions. File names map to identifiers
 * by a fixed rule, each expected image is present by original name and by identifier with PNG
 * content, and lookups that miss return null with a size of zero.
 */
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (EmbeddedResources, ResourceNamesFollowTheGeneratorsRule)
{
    // Spaces and dots become underscores, and a name starting with a digit gets a leading
    // underscore, so "808 Texture.zol" gives "_808_Texture_zol".
    const std::pair<const char*, const char*> cases[] = {
        { "808 Texture.zol", "_808_Texture_zol" },          { "Loop Enhancer 1.zol", "Loop_Enhancer_1_zol" },
        { "RockNRoll Vox.zol", "RockNRoll_Vox_zol" },       { "LUMO_BG_SKYBLUE.png", "LUMO_BG_SKYBLUE_png" },
        { "MontserratMedium.ttf", "MontserratMedium_ttf" },
    };
    for (const auto& [fileName, identifier] : cases)
        EXPECT_EQ (EmbeddedResources::resourceNameForFile (fileName), identifier);
}

TEST (EmbeddedResources, EveryImageIsEmbeddedUnderItsName)
{
    juce::StringArray originals;
    for (int i = 0; i < EmbeddedResources::getNumNamedResources(); ++i)
        originals.add (EmbeddedResources::getOriginalFilename (i));

    for (const auto* image : { "LUMO_BG.png",
                               "LUMO_BG_SKYBLUE.png",
                               "LUMO_BG_BLUE.png",
                               "LUMO_BG_PURPLE.png",
                               "LUMO_KNOB_BLUE.png",
                               "LUMO_KNOB_WHITR.png",
                               "VARNO_KNOB_BLACK.png",
                               "LUMO_SLIDER.png" })
    {
        SCOPED_TRACE (image);
        EXPECT_TRUE (originals.contains (image));
        int size = 0;
        const auto* data =
            EmbeddedResources::getNamedResource (EmbeddedResources::resourceNameForFile (image).toRawUTF8(), size);
        ASSERT_NE (data, nullptr);
        // At least nine bytes, so the eight-byte comparison below stays inside the data.
        ASSERT_GT (size, 8);
        // The standard PNG file signature, checking that the bytes are an image and not just any
        // resource.
        EXPECT_EQ (std::memcmp (data, "\x89PNG\r\n\x1a\n", 8), 0);
    }
}

TEST (EmbeddedResources, UnknownAndEmptyIdentifiersFindNothing)
{
    for (const char* identifier : { "", "Nothing_zol", "Default.zol", static_cast<const char*> (nullptr) })
    {
        // Preset to a non-zero value so the check proves a miss writes 0 rather than leaving size
        // untouched. A null identifier is included among the misses.
        int size = 42;
        EXPECT_EQ (EmbeddedResources::getNamedResource (identifier, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}
