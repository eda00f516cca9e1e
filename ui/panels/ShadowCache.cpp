#include "ui/panels/ShadowCache.h"

#include "ui/panels/StackBlur.h"

#include <map>
#include <tuple>

namespace
{
std::map<ShadowKey, juce::Image>& shadowCache()
{
    // A debug build counts live images and reports leaks when its counters go. Creating one image first makes the
    // counters older than the cache, so they outlive the images it keeps until the library is unloaded.
    static const bool countersCreated = [] {
        juce::Image (juce::Image::ARGB, 1, 1, false);
        return true;
    }();
    juce::ignoreUnused (countersCreated);

    static std::map<ShadowKey, juce::Image> cache;
    return cache;
}
} // namespace

bool ShadowKey::operator<(const ShadowKey& other) const noexcept
{
    return std::tie (width, height, radius100, blurRadius, colour)
           < std::tie (other.width, other.height, other.radius100, other.blurRadius, other.colour);
}

int shadowMargin (int blur) noexcept { return juce::jmax (2 * blur + 6, 6); }

const juce::Image& getCachedShadow (int width, int height, float cornerRadius, juce::Colour colour, int blur)
{
    const ShadowKey key { juce::jmax (1, width),
                          juce::jmax (1, height),
                          juce::roundToInt (cornerRadius * 100.0f),
                          juce::jmax (2, blur),
                          (int) colour.getARGB() };

    auto& cache = shadowCache();
    const auto found = cache.find (key);

    if (found != cache.end())
        return found->second;

    // Radii that round to the same hundredth share the image made for the first of them.
    return cache.emplace (key, makeBlurredShadow (key.width, key.height, cornerRadius, colour, key.blurRadius))
        .first->second;
}

juce::Image makeBlurredShadow (int width, int height, float cornerRadius, juce::Colour colour, int blur)
{
    const auto w = juce::jmax (1, width);
    const auto h = juce::jmax (1, height);
    const auto margin = shadowMargin (blur);

    juce::Image image (juce::Image::ARGB, w + 2 * margin, h + 2 * margin, true);

    {
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) margin, (float) margin, (float) w, (float) h, cornerRadius);
    }

    if (blur > 0)
        stackBlur (image, juce::jlimit (2, StackBlur::maxRadius, blur));

    return image;
}

int getShadowCacheSize() { return (int) shadowCache().size(); }
