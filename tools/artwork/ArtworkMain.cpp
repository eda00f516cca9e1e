// lumo-artwork: draws the window's pictures into a folder under the names the plug-in embeds them by, and on request
// pictures of the whole window for people to judge them by.
//
//     lumo-artwork <image folder> [--preview <preview folder>]
#include "engine/ParameterTable.h"
#include "tools/artwork/ArtworkSet.h"
#include "tools/artwork/WindowPreview.h"
#include "ui/Typefaces.h"

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out) && out.getStatus().wasOk();
}

bool writeArtwork (const juce::File& folder)
{
    for (const auto& artwork : lumo::artwork::artworkFiles())
    {
        const auto file = folder.getChildFile (artwork.fileName);
        if (! writePng (artwork.draw(), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }
        std::cout << "wrote " << file.getFullPathName() << "\n";
    }
    return true;
}

bool writePreviews (const juce::File& imageFolder, const juce::File& previewFolder)
{
    const auto& types = findParameter (ParamIds::mode)->choices; // one window per compressor type
    for (int type = 0; type < types.size; ++type)
    {
        for (const auto scale : { 1, 2 })
        {
            const auto preview = lumo::artwork::composeWindowPreview (imageFolder, type, (float) scale);
            const auto file = previewFolder.getChildFile (juce::String ("artwork-window-") + types.names[type]
                                                          + (scale == 2 ? "@2x" : "") + ".png");
            if (! preview.isValid() || ! writePng (preview, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return false;
            }
            std::cout << "wrote " << file.getFullPathName() << "\n";
        }
    }
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::StringArray args (argv + 1, argc - 1);
    const auto previewAt = args.indexOf ("--preview");
    if (args.size() != 1 && ! (args.size() == 3 && previewAt == 1))
    {
        std::cerr << "usage: lumo-artwork <image folder> [--preview <preview folder>]\n";
        return 2;
    }
    if (anyEmbeddedFontFailed()) // a system font in its place would make the drawing depend on the machine
    {
        std::cerr << "the embedded fonts are missing\n";
        return 1;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto imageFolder = cwd.getChildFile (args[0]);
    if (! imageFolder.createDirectory() || ! writeArtwork (imageFolder))
        return 1;

    if (previewAt == 1)
    {
        const auto previewFolder = cwd.getChildFile (args[2]);
        if (! previewFolder.createDirectory() || ! writePreviews (imageFolder, previewFolder))
            return 1;
    }
    return 0;
}
