/*
 * Writes rendered images as PNG files into the build's snapshot folder, and measures the
 * brightness of an image's brightest pixel.
 */
#include "tests/support/Snapshots.h"

namespace lumo::test
{
juce::File snapshotFolder() { return juce::File (LUMO_SNAPSHOT_DIR); }

bool saveSnapshot (const juce::Image& image, const juce::String& name)
{
    if (! image.isValid())
        return false;

    const auto folder = snapshotFolder();

    if (! folder.createDirectory())
        return false;

    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to a file that already exists, so an older snapshot is removed
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

float brightestOf (const juce::Image& image)
{
    // Starts at 0, so an empty image returns 0.
    auto brightest = 0.0f;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            brightest = juce::jmax (brightest, image.getPixelAt (x, y).getPerceivedBrightness());

    return brightest;
}
} // namespace lumo::test
