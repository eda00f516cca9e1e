/*
 * Pairs each embedded picture's file name with the function that draws it; nothing is drawn until
 * a caller invokes draw. The four backgrounds share drawBackground and differ only in tint.
 */
#include "tools/artwork/ArtworkSet.h"

#include "tools/artwork/ArtworkColours.h"
#include "tools/artwork/BackgroundArt.h"
#include "tools/artwork/KnobArt.h"

namespace lumo::artwork
{
std::vector<ArtworkFile> artworkFiles()
{
    return {
        { "LUMO_BG.png", [] { return drawBackground (colours::tintPlain); } },
        { "LUMO_BG_SKYBLUE.png", [] { return drawBackground (colours::tintSkyBlue); } },
        { "LUMO_BG_BLUE.png", [] { return drawBackground (colours::tintBlue); } },
        { "LUMO_BG_PURPLE.png", [] { return drawBackground (colours::tintPurple); } },
        { "LUMO_KNOB_BLUE.png", drawBigBlueKnob },
        { "LUMO_KNOB_WHITR.png", drawSmallWhiteKnob },
        { "VARNO_KNOB_BLACK.png", drawBigBlackKnob },
        { "LUMO_SLIDER.png", drawSliderThumb },
    };
}

juce::StringArray backgroundFileNames()
{
    // These names are repeated by hand from artworkFiles, so the two lists must change together.
    return { "LUMO_BG.png", "LUMO_BG_SKYBLUE.png", "LUMO_BG_BLUE.png", "LUMO_BG_PURPLE.png" };
}
} // namespace lumo::artwork
