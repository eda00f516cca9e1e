#include "ui/panels/StackBlur.h"

#include <vector>

namespace
{
/** One pass over `count` pixels spaced `step` bytes apart, `channels` bytes each, in place. `stack` holds 2r + 1
    pixels: the window that slides along the line. */
template <int channels>
void blurLine (std::uint8_t* line, int count, int step, int radius, std::uint8_t* stack) noexcept
{
    const auto mul = (std::uint64_t) StackBlur::tables.multiply[(size_t) radius];
    const auto shg = StackBlur::tables.shift[(size_t) radius];
    const auto div = 2 * radius + 1;
    const auto last = count - 1;

    constexpr auto lanes = (size_t) channels;
    std::uint32_t sum[lanes] {}, sumIn[lanes] {}, sumOut[lanes] {};

    const auto pixel = [line, step] (int index) noexcept { return line + (size_t) index * (size_t) step; };

    // Left half of the window, centre included: the first pixel repeated, weights 1..r+1.
    for (int i = 0; i <= radius; ++i)
    {
        auto* slot = stack + i * channels;

        for (int c = 0; c < channels; ++c)
        {
            slot[c] = pixel (0)[c];
            sum[c] += slot[c] * (std::uint32_t) (i + 1);
            sumOut[c] += slot[c];
        }
    }

    // Right half: the following pixels (the last one repeated past the end), weights r..1.
    for (int i = 1; i <= radius; ++i)
    {
        const auto* src = pixel (juce::jmin (i, last));
        auto* slot = stack + (i + radius) * channels;

        for (int c = 0; c < channels; ++c)
        {
            slot[c] = src[c];
            sum[c] += slot[c] * (std::uint32_t) (radius + 1 - i);
            sumIn[c] += slot[c];
        }
    }

    auto centre = radius;

    for (int x = 0; x < count; ++x)
    {
        auto* dst = pixel (x);

        for (int c = 0; c < channels; ++c)
            dst[c] = (std::uint8_t) (((std::uint64_t) sum[c] * mul) >> shg);

        // Slide by one: the oldest pixel leaves, the next one beyond the window enters.
        auto start = centre + div - radius;

        if (start >= div)
            start -= div;

        auto* slot = stack + start * channels;
        const auto* incoming = pixel (juce::jmin (x + radius + 1, last));

        for (int c = 0; c < channels; ++c)
        {
            sum[c] -= sumOut[c];
            sumOut[c] -= slot[c];
            slot[c] = incoming[c];
            sumIn[c] += slot[c];
            sum[c] += sumIn[c];
        }

        if (++centre >= div)
            centre = 0;

        const auto* middle = stack + centre * channels;

        for (int c = 0; c < channels; ++c)
        {
            sumOut[c] += middle[c];
            sumIn[c] -= middle[c];
        }
    }
}

template <int channels> void blurImage (juce::Image::BitmapData& data, int radius)
{
    std::vector<std::uint8_t> stack ((size_t) (2 * radius + 1) * channels);

    for (int y = 0; y < data.height; ++y)
        blurLine<channels> (data.getLinePointer (y), data.width, data.pixelStride, radius, stack.data());

    for (int x = 0; x < data.width; ++x)
        blurLine<channels> (data.getPixelPointer (x, 0), data.height, data.lineStride, radius, stack.data());
}
} // namespace

void stackBlur (juce::Image& image, int radius)
{
    if (! image.isValid() || radius < 1)
        return;

    radius = juce::jmin (radius, StackBlur::maxRadius);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    switch (image.getFormat())
    {
        case juce::Image::ARGB:
            blurImage<4> (data, radius);
            break;
        case juce::Image::RGB:
            blurImage<3> (data, radius);
            break;
        case juce::Image::SingleChannel:
            blurImage<1> (data, radius);
            break;
        case juce::Image::UnknownFormat:
        default:
            break;
    }
}
