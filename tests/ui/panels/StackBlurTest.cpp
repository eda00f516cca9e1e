/*
 * Checks the stack blur against a slow per-pixel reference that uses the same multiply and shift
 * tables, and checks those tables directly. Random images come from a seeded generator, so every
 * case repeats exactly. bytesOf flattens any image into one list of channel values, which is the
 * form both the blurred image and referenceBlur are compared in. Further cases cover mirror
 * symmetry, how far a single point spreads, and radii below one changing nothing.
 */
#include "ui/panels/StackBlur.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
int channelsOf (juce::Image::PixelFormat format)
{
    // ARGB carries four bytes per pixel and RGB three; any other format is treated as a single
    // channel.
    return format == juce::Image::ARGB ? 4 : (format == juce::Image::RGB ? 3 : 1);
}

/** Bytes of every pixel, row by row, channel by channel, whatever the line padding. */
std::vector<int> bytesOf (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto channels = channelsOf (image.getFormat());
    std::vector<int> bytes;

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            for (int c = 0; c < channels; ++c)
                bytes.push_back (data.getPixelPointer (x, y)[c]);

    return bytes;
}

juce::Image randomImage (juce::Image::PixelFormat format, int width, int height, juce::int64 seed)
{
    // The image is left uncleared because the loops below write every channel of every pixel, and
    // the seeded generator gives the same image for the same seed.
    juce::Image image (format, width, height, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    juce::Random random (seed);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channelsOf (format); ++c)
                data.getPixelPointer (x, y)[c] = (juce::uint8) random.nextInt (256);

    return image;
}

/** The blur written the slow, obvious way: a triangle of weights 1..r+1..1 over each row, then each column, with
    the end pixels repeated beyond the edges, each sum scaled by the radius' multiplier and shift. */
std::vector<int> referenceBlur (std::vector<int> bytes, int width, int height, int channels, int radius)
{
    // Each sum is multiplied by multiply and shifted right, which approximates dividing by the
    // weight total (r+1)^2: for radius 2 the weights 1,2,3,2,1 sum to 9, and 9 × 456 = 4104 is
    // just over 2^12 = 4096.
    const auto mul = (juce::uint64) StackBlur::tables.multiply[(size_t) radius];
    const auto shift = StackBlur::tables.shift[(size_t) radius];
    const auto at = [&] (const std::vector<int>& v, int x, int y, int c) {
        return v[(size_t) ((y * width + x) * channels + c)];
    };

    const auto pass = [&] (const std::vector<int>& in, bool alongRows) {
        // out starts as a copy only to get the right size; every entry is then overwritten.
        auto out = in;

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c)
                {
                    juce::uint64 sum = 0;

                    for (int k = -radius; k <= radius; ++k)
                    {
                        const auto weight = (juce::uint64) (radius + 1 - std::abs (k));
                        // jlimit clamps taps that fall outside the image to the first or last
                        // pixel of the row or column.
                        const auto value = alongRows ? at (in, juce::jlimit (0, width - 1, x + k), y, c)
                                                     : at (in, x, juce::jlimit (0, height - 1, y + k), c);
                        sum += weight * (juce::uint64) value;
                    }

                    // Results go to out while taps keep reading in, so within one pass no pixel's
                    // new value feeds into its neighbour's.
                    out[(size_t) ((y * width + x) * channels + c)] = (int) ((sum * mul) >> shift);
                }

        return out;
    };

    // Rows are blurred first, then columns are blurred on the row-blurred bytes.
    return pass (pass (bytes, true), false);
}

juce::Image flipped (const juce::Image& image, bool horizontally)
{
    auto result = image.createCopy();
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);
    const auto channels = channelsOf (image.getFormat());

    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
        {
            // Only one axis is mirrored: x for left-right, y for top-bottom.
            const auto fx = horizontally ? src.width - 1 - x : x;
            const auto fy = horizontally ? y : src.height - 1 - y;

            for (int c = 0; c < channels; ++c)
                dst.getPixelPointer (fx, fy)[c] = src.getPixelPointer (x, y)[c];
        }

    return result;
}
} // namespace

TEST (StackBlur, TablesMatchThePublishedStackBlurValues)
{
    // The first sixteen entries and the last one of the published multiply and shift tables.
    const std::uint32_t multiply[] = { 512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512 };
    const std::uint32_t shift[] = { 9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17 };

    for (size_t r = 0; r < 16; ++r)
    {
        SCOPED_TRACE (testing::Message() << "radius " << r);
        EXPECT_EQ (StackBlur::tables.multiply[r], multiply[r]);
        EXPECT_EQ (StackBlur::tables.shift[r], shift[r]);
    }

    // Index 254 checks the far end of both tables.
    EXPECT_EQ (StackBlur::tables.multiply[254], 259u);
    EXPECT_EQ (StackBlur::tables.shift[254], 24u);
}

TEST (StackBlur, EveryRadiusKeepsEveryFlatValueExactlyAndFitsIn32Bits)
{
    for (int r = 0; r <= StackBlur::maxRadius; ++r)
    {
        // A flat area gives each pass a sum of value × (r+1)^2. For radius 1, 4 × 512 = 2048 =
        // 2^11, so value × 2048 >> 11 returns value exactly; at value 255 the product 522240 stays
        // far below 2^32.
        const auto weightSum = (juce::uint64) ((r + 1) * (r + 1));

        for (juce::uint64 value = 0; value < 256; ++value)
        {
            const auto product = value * weightSum * StackBlur::tables.multiply[(size_t) r];
            ASSERT_EQ (product >> StackBlur::tables.shift[(size_t) r], value) << "radius " << r;
            // ASSERT ends the test at the first failure, instead of reporting every other value
            // that would fail along with it.
            ASSERT_LT (product, juce::uint64 { 1 } << 32) << "radius " << r;
        }
    }
}

TEST (StackBlur, MatchesADirectTriangleBlurWithRepeatedEdgesInEveryFormat)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        int width, height, radius;
    };
    // The cases cover all three formats, images smaller than the window, and a 1x1 image whose
    // taps all clamp to its only pixel; by the flat-value test, that image must come back
    // unchanged at radius 254.
    const Case cases[] = {
        { juce::Image::ARGB, 37, 23, 1 },          { juce::Image::ARGB, 37, 23, 6 },
        { juce::Image::ARGB, 5, 4, 20 }, // the window is far wider than the image: edges repeat
        { juce::Image::RGB, 19, 31, 3 },           { juce::Image::RGB, 2, 9, 7 },
        { juce::Image::SingleChannel, 41, 17, 9 }, { juce::Image::SingleChannel, 1, 1, 254 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "format " << (int) c.format << ", " << c.width << "x" << c.height
                                         << ", radius " << c.radius);
        // The expected bytes are taken before stackBlur, because stackBlur overwrites image in
        // place.
        auto image = randomImage (c.format, c.width, c.height, c.width * 1000 + c.radius);
        const auto expected = referenceBlur (bytesOf (image), c.width, c.height, channelsOf (c.format), c.radius);

        stackBlur (image, c.radius);
        EXPECT_EQ (bytesOf (image), expected);
    }
}

TEST (StackBlur, MirroredImagesBlurToMirroredResults)
{
    for (const auto horizontally : { true, false })
    {
        SCOPED_TRACE (horizontally ? "left-right" : "top-bottom");
        auto image = randomImage (juce::Image::ARGB, 29, 21, 7);
        auto mirror = flipped (image, horizontally);

        stackBlur (image, 8);
        stackBlur (mirror, 8);
        // The blur weighs both directions alike, so mirroring before or after blurring must give
        // identical bytes.
        EXPECT_EQ (bytesOf (flipped (image, horizontally)), bytesOf (mirror));
    }
}

TEST (StackBlur, APointSpreadsExactlyRadiusPixelsAndPeaksAtItsCentre)
{
    juce::Image image (juce::Image::SingleChannel, 41, 41, true);
    image.setPixelAt (20, 20, juce::Colours::white); // alpha 255 in the single channel

    // Radius 5 worked through: the row pass gives pixel 15 weight 1, so 255 × 456 >> 14 = 7; the
    // column pass weighs that 6, so 7 × 6 × 456 >> 14 = 1, which is above zero. Pixel 14 and row
    // 26 lie six away, outside the window, so they stay 0.
    stackBlur (image, 5);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto value = [&data] (int x, int y) { return (int) *data.getPixelPointer (x, y); };

    EXPECT_GT (value (15, 20), 0);
    EXPECT_EQ (value (14, 20), 0);
    EXPECT_EQ (value (20, 26), 0);
    EXPECT_EQ (value (25, 25), value (15, 15));

    // Along the centre row the values never rise moving outwards, so the peak stays at the centre.
    for (int d = 1; d <= 5; ++d)
        EXPECT_LE (value (20 + d, 20), value (20 + d - 1, 20)) << "distance " << d;
}

TEST (StackBlur, RadiusBelowOneLeavesTheImageAlone)
{
    auto image = randomImage (juce::Image::ARGB, 8, 8, 3);
    const auto before = bytesOf (image);

    // Both a zero and a negative radius are expected to leave every byte untouched.
    stackBlur (image, 0);
    stackBlur (image, -4);
    EXPECT_EQ (bytesOf (image), before);
}
