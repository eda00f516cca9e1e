/*
 * Checks every embedded image. Each one must be found under the identifier that the resource
 * naming gives its file name, decode at its listed size, and have the expected alpha. The
 * backgrounds must be opaque at both corners and the centre, and the other images transparent at
 * the top-left pixel. An unknown identifier must give an invalid image.
 */
#include "ui/EmbeddedImages.h"

#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace
{
struct ImageCase
{
    const char* identifier;
    const char* fileName;
    int width, height;
    bool opaque; // a background covers the whole window
};
} // namespace

TEST (EmbeddedImages, EveryImageDecodesAtItsSize)
{
    const ImageCase cases[] = {
        { "LUMO_BG_png", "LUMO_BG.png", 1664, 960, true },
        { "LUMO_BG_SKYBLUE_png", "LUMO_BG_SKYBLUE.png", 1664, 960, true },
        { "LUMO_BG_BLUE_png", "LUMO_BG_BLUE.png", 1664, 960, true },
        { "LUMO_BG_PURPLE_png", "LUMO_BG_PURPLE.png", 1664, 960, true },
        { "LUMO_KNOB_BLUE_png", "LUMO_KNOB_BLUE.png", 224, 224, false },
        { "LUMO_KNOB_WHITR_png", "LUMO_KNOB_WHITR.png", 128, 128, false },
        { "VARNO_KNOB_BLACK_png", "VARNO_KNOB_BLACK.png", 224, 224, false },
        { "LUMO_SLIDER_png", "LUMO_SLIDER.png", 80, 48, false },
    };
    const juce::ScopedJuceInitialiser_GUI juce;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.identifier);
        // Ties the identifier to the naming rule, so a renamed file is caught here.
        EXPECT_EQ (EmbeddedResources::resourceNameForFile (c.fileName), c.identifier);

        const auto image = loadEmbeddedImage (c.identifier);
        // ASSERT stops this case before pixel reads on an image that did not decode.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);

        if (c.opaque)
        {
            const juce::Point<int> samples[] = { { 0, 0 },
                                                 { c.width - 1, c.height - 1 },
                                                 { c.width / 2, c.height / 2 } };

            for (const auto p : samples)
                EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 255);
        }
        else
        {
            EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255) << "a face or thumb on a transparent ground";
        }
    }

    // A name with no resource must give an invalid image rather than fail.
    EXPECT_FALSE (loadEmbeddedImage ("NO_SUCH_IMAGE_png").isValid());
}
