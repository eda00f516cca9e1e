// The pictures in resources/images are drawn by tools/artwork. These tests run that program and hold the committed
// files to what it draws, so the program stays their source; and they look at the pictures for the faults the window
// would show: a background that is not opaque, a knob whose square corners would show when it turns, a pointer that
// does not point up.
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const juce::File committedImages = juce::File (LUMO_SOURCE_DIR).getChildFile ("resources/images");

const juce::StringArray backgrounds { "LUMO_BG.png", "LUMO_BG_SKYBLUE.png", "LUMO_BG_BLUE.png", "LUMO_BG_PURPLE.png" };
const juce::StringArray knobs { "LUMO_KNOB_BLUE.png", "LUMO_KNOB_WHITR.png", "VARNO_KNOB_BLACK.png" };

/** Runs lumo-artwork with the arguments; empty when it succeeded, else what went wrong. */
juce::String runArtworkTool (const juce::StringArray& arguments)
{
    juce::StringArray command { LUMO_ARTWORK_TOOL };
    command.addArray (arguments);
    juce::ChildProcess tool;
    if (! tool.start (command))
        return "could not start " + command[0];
    const auto output = tool.readAllProcessOutput();
    if (! tool.waitForProcessToFinish (60000))
        return "did not finish: " + output;
    return tool.getExitCode() == 0 ? juce::String() : "failed: " + output;
}

/** A fresh folder in the temporary directory, removed with everything in it. */
struct ScopedFolder
{
    ScopedFolder() { folder.createDirectory(); }
    ~ScopedFolder() { folder.deleteRecursively(); }
    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lumo-artwork-", "", false);
};

juce::Image loadImage (const juce::File& file) { return juce::ImageFileFormat::loadFrom (file); }

/** How many pixels differ, and where the first one is. */
juce::String describeDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return "sizes differ";

    // Compared as ARGB, so an opaque picture compares equal whichever format the decoder gives it.
    const auto argbA = a.convertedToFormat (juce::Image::ARGB), argbB = b.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixelsA (argbA, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (argbB, juce::Image::BitmapData::readOnly);
    int count = 0;
    juce::String first;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        if (std::memcmp (pixelsA.getLinePointer (y), pixelsB.getLinePointer (y), (size_t) a.getWidth() * 4) == 0)
            continue;
        for (int x = 0; x < a.getWidth(); ++x)
            if (pixelsA.getPixelColour (x, y) != pixelsB.getPixelColour (x, y) && count++ == 0)
                first << " first at (" << x << ", " << y
                      << "): " << pixelsA.getPixelColour (x, y).toDisplayString (true) << " against "
                      << pixelsB.getPixelColour (x, y).toDisplayString (true);
    }
    return count == 0 ? juce::String() : juce::String (count) + " pixels differ," + first;
}

float distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getFloatRed() - b.getFloatRed()) + std::abs (a.getFloatGreen() - b.getFloatGreen())
           + std::abs (a.getFloatBlue() - b.getFloatBlue()) + std::abs (a.getFloatAlpha() - b.getFloatAlpha());
}

/** The direction, in whole degrees clockwise from 12 o'clock, in which a round knob face differs most from itself
    turned: its pointer. Each ring of the face is compared with its own median colour. */
int pointerDirectionDegrees (const juce::Image& knob)
{
    const auto centre = (float) knob.getWidth() * 0.5f;
    std::vector<float> score (360, 0.0f);
    for (auto r = 0.55f * centre; r < 0.9f * centre; r += 1.0f)
    {
        std::vector<juce::Colour> ring;
        for (int degrees = 0; degrees < 360; ++degrees)
        {
            const auto p = juce::Point<float> (centre, centre)
                               .getPointOnCircumference (r, juce::degreesToRadians ((float) degrees));
            ring.push_back (knob.getPixelAt ((int) p.x, (int) p.y));
        }
        auto sorted = ring;
        std::sort (sorted.begin(), sorted.end(), [] (auto a, auto b) {
            return a.getPerceivedBrightness() < b.getPerceivedBrightness();
        });
        const auto median = sorted[sorted.size() / 2];
        for (int degrees = 0; degrees < 360; ++degrees)
            score[(size_t) degrees] += distance (ring[(size_t) degrees], median);
    }
    return (int) (std::max_element (score.begin(), score.end()) - score.begin());
}
} // namespace

TEST (Artwork, RegeneratingGivesTheCommittedPixels)
{
    const ScopedFolder temporary;
    ASSERT_EQ (runArtworkTool ({ temporary.folder.getFullPathName() }), "");

    juce::StringArray names (backgrounds);
    names.addArray (knobs);
    names.add ("LUMO_SLIDER.png");
    for (const auto& name : names)
    {
        SCOPED_TRACE (name.toStdString());
        const auto drawn = loadImage (temporary.folder.getChildFile (name));
        const auto committed = loadImage (committedImages.getChildFile (name));
        ASSERT_TRUE (drawn.isValid());
        ASSERT_TRUE (committed.isValid()) << "run lumo-artwork resources/images and commit the result";
        EXPECT_EQ (describeDifference (drawn, committed), "")
            << "run lumo-artwork resources/images and commit the result";
    }
    EXPECT_EQ (temporary.folder.getNumberOfChildFiles (juce::File::findFiles), names.size())
        << "every picture the program draws is one the plug-in embeds";
}

TEST (Artwork, PicturesHaveTheirSizesAndBackgroundsAreOpaque)
{
    struct Expected
    {
        const char* name;
        int width, height;
    };
    const Expected sizes[] = { { "LUMO_BG.png", 1664, 960 },         { "LUMO_BG_SKYBLUE.png", 1664, 960 },
                               { "LUMO_BG_BLUE.png", 1664, 960 },    { "LUMO_BG_PURPLE.png", 1664, 960 },
                               { "LUMO_KNOB_BLUE.png", 224, 224 },   { "LUMO_KNOB_WHITR.png", 128, 128 },
                               { "VARNO_KNOB_BLACK.png", 224, 224 }, { "LUMO_SLIDER.png", 80, 48 } };
    for (const auto& expected : sizes)
    {
        SCOPED_TRACE (expected.name);
        const auto image = loadImage (committedImages.getChildFile (expected.name));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), expected.width);
        EXPECT_EQ (image.getHeight(), expected.height);
    }

    for (const auto& name : backgrounds)
    {
        SCOPED_TRACE (name.toStdString());
        const auto image = loadImage (committedImages.getChildFile (name));
        int seeThrough = 0;
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                seeThrough += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
        EXPECT_EQ (seeThrough, 0);
    }
}

TEST (Artwork, KnobsAreRoundWithThePointerStraightUp)
{
    for (const auto& name : knobs)
    {
        SCOPED_TRACE (name.toStdString());
        const auto knob = loadImage (committedImages.getChildFile (name));
        ASSERT_TRUE (knob.isValid());
        ASSERT_EQ (knob.getWidth(), knob.getHeight());

        // Outside the circle the knob turns in, nothing may show: the square's corners would swing into view.
        const auto radius = (float) knob.getWidth() * 0.5f;
        int visibleOutside = 0;
        for (int y = 0; y < knob.getHeight(); ++y)
            for (int x = 0; x < knob.getWidth(); ++x)
                if (juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).getDistanceFrom ({ radius, radius })
                        > radius
                    && knob.getPixelAt (x, y).getAlpha() > 0)
                    ++visibleOutside;
        EXPECT_EQ (visibleOutside, 0);

        const auto direction = pointerDirectionDegrees (knob);
        EXPECT_TRUE (direction <= 2 || direction >= 358) << "the pointer points at " << direction << " degrees";
    }
}

/** WCAG's contrast ratio of two colours, 1 to 21. */
float contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c) {
        const auto channel = [] (float v) {
            return v <= 0.03928f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * channel (c.getFloatRed()) + 0.7152f * channel (c.getFloatGreen())
               + 0.0722f * channel (c.getFloatBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

TEST (Artwork, MeterScalesAreTallLightAndClearOfThePanelEdge)
{
    // The level meter's scale stands right of its LEDs, which end at x 776 of the window; the picture is twice the
    // window's size. Its figures are measured as drawn: ink is whatever stands out from the panel by 2:1 or more.
    const auto background = loadImage (committedImages.getChildFile ("LUMO_BG.png"));
    ASSERT_TRUE (background.isValid());
    constexpr int scaleLeft = 2 * 778, top = 2 * 124, bottom = 2 * 404, y = 2 * 260;
    const auto panel = background.getPixelAt (scaleLeft + 2 * 20, y); // between two numbers

    // The panel's edge: the first column to the right where the panel's colour gives way to its rim and shadow.
    int panelEdge = scaleLeft + 2 * 20;
    while (panelEdge < background.getWidth() && distance (background.getPixelAt (panelEdge, y), panel) < 0.03f)
        ++panelEdge;

    int inkRight = 0, tallestRun = 0, run = 0;
    float strongest = 1.0f;
    for (int row = top; row < bottom; ++row)
    {
        bool inked = false;
        for (int x = scaleLeft; x < panelEdge; ++x)
        {
            const auto ratio = contrastRatio (background.getPixelAt (x, row), panel);
            strongest = std::max (strongest, ratio);
            if (ratio >= 2.0f)
            {
                inked = true;
                inkRight = std::max (inkRight, x);
            }
        }
        run = inked ? run + 1 : 0;
        tallestRun = std::max (tallestRun, run);
    }
    EXPECT_GE (tallestRun, 2 * 9) << "figures at least 9 pixels tall in the window";
    EXPECT_GE (strongest, 4.5f) << "contrast against the panel";
    EXPECT_GE (panelEdge - 1 - inkRight, 2 * 8)
        << "the scale ends " << (panelEdge - 1 - inkRight) / 2.0f << " px from the panel's edge";
}

TEST (Artwork, WindowPreviewsForPeopleToJudge)
{
    const ScopedFolder temporary;
    ASSERT_EQ (runArtworkTool (
                   { temporary.folder.getFullPathName(), "--preview", lumo::test::snapshotFolder().getFullPathName() }),
               "");
    for (const auto* type : { "3A", "2A", "1B", "0C" })
        EXPECT_TRUE (lumo::test::snapshotFolder()
                         .getChildFile (juce::String ("artwork-window-") + type + ".png")
                         .existsAsFile());
}
