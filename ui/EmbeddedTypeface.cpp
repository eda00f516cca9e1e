#include "ui/EmbeddedTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

struct EmbeddedTypeface::FreeTypeFace
{
    FreeTypeFace() = default;

    ~FreeTypeFace()
    {
        if (face != nullptr)
            FT_Done_Face (face);

        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    juce::MemoryBlock data; // FreeType reads from it for as long as the face lives
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FreeTypeFace)
};

namespace
{
/** Turns a glyph outline in font units into a path in units of the font's height, y pointing down. Works in floats
    throughout, half-way points of curves included, so that the outlines come out exactly as JUCE's own typefaces
    give them (FreeType's own outline walk rounds those points to whole font units). */
class OutlineToPath
{
public:
    OutlineToPath (const FT_Outline& glyphOutline, float unitsToHeight) : outline (glyphOutline), scale (unitsToHeight)
    {
    }

    /** False for an outline whose cubic segments are not complete. */
    bool convert (juce::Path& path) const
    {
        for (int contour = 0, first = 0; contour < outline.n_contours; ++contour)
        {
            const int last = outline.contours[contour];

            if (! addContour (path, first, last))
                return false;

            first = last + 1;
        }

        return true;
    }

private:
    juce::Point<float> at (int i) const
    {
        return { scale * (float) outline.points[i].x, -scale * (float) outline.points[i].y };
    }

    int tag (int i) const { return FT_CURVE_TAG (outline.tags[i]); }
    bool isOnCurve (int i) const { return tag (i) == FT_CURVE_TAG_ON; }
    static juce::Point<float> halfWay (juce::Point<float> a, juce::Point<float> b) { return (a + b) * 0.5f; }

    bool addContour (juce::Path& path, int first, int last) const
    {
        // A contour that begins off the curve starts at its last point, or half-way to it when that is off too.
        if (isOnCurve (first))
            path.startNewSubPath (at (first));
        else if (isOnCurve (last))
            path.startNewSubPath (at (last));
        else
            path.startNewSubPath (halfWay (at (first), at (last)));

        for (int i = first; i <= last; ++i)
        {
            const auto next = [first, last] (int index) { return index == last ? first : index + 1; };

            if (isOnCurve (i))
            {
                if (i != first)
                    path.lineTo (at (i));
            }
            else if (tag (i) == FT_CURVE_TAG_CONIC)
            {
                // Two control points in a row imply an on-curve point half-way between them.
                const auto control = at (i);
                const auto n = next (i);

                if (tag (n) == FT_CURVE_TAG_CONIC)
                {
                    path.quadraticTo (control, halfWay (control, at (n)));
                }
                else
                {
                    path.quadraticTo (control, at (n));
                    ++i;
                }
            }
            else if (tag (i) == FT_CURVE_TAG_CUBIC)
            {
                const auto control2 = i + 1;
                const auto end = i == last - 1 ? first : i + 2;

                if (i >= last || tag (control2) != FT_CURVE_TAG_CUBIC || ! isOnCurve (end))
                    return false;

                path.cubicTo (at (i), at (control2), at (end));
                i += 2;
            }
        }

        path.closeSubPath();
        return true;
    }

    const FT_Outline& outline;
    const float scale;
};
} // namespace

juce::Typeface::Ptr EmbeddedTypeface::create (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return nullptr;

    auto ft = std::make_unique<FreeTypeFace>();
    ft->data.append (data, numBytes);

    if (FT_Init_FreeType (&ft->library) != 0)
    {
        ft->library = nullptr;
        return nullptr;
    }

    if (FT_New_Memory_Face (
            ft->library, static_cast<const FT_Byte*> (ft->data.getData()), (FT_Long) ft->data.getSize(), 0, &ft->face)
        != 0)
    {
        ft->face = nullptr;
        return nullptr;
    }

    if (FT_Select_Charmap (ft->face, FT_ENCODING_UNICODE) != 0 && ft->face->num_charmaps > 0)
        FT_Set_Charmap (ft->face, ft->face->charmaps[0]);

    if (ft->face->ascender - ft->face->descender <= 0)
        return nullptr;

    return new EmbeddedTypeface (std::move (ft));
}

EmbeddedTypeface::EmbeddedTypeface (std::unique_ptr<FreeTypeFace> freeTypeFace) : face (std::move (freeTypeFace))
{
    const auto* f = face->face;
    setCharacteristics (
        f->family_name, f->style_name, (float) f->ascender / (float) (f->ascender - f->descender), L' ');
}

EmbeddedTypeface::~EmbeddedTypeface() = default;

bool EmbeddedTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    auto* f = face->face;
    const auto glyphIndex = FT_Get_Char_Index (f, (FT_ULong) character);

    // Unscaled and unhinted: the outline is drawn as a path at whatever size the text asks for.
    constexpr auto loadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING;

    if (FT_Load_Glyph (f, glyphIndex, loadFlags) != 0 || f->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    const auto unitsToHeight = 1.0f / (float) (f->ascender - f->descender);
    juce::Path shape;

    if (! OutlineToPath (f->glyph->outline, unitsToHeight).convert (shape))
        return false;

    addGlyph (character, shape, (float) f->glyph->metrics.horiAdvance * unitsToHeight);

    if (FT_HAS_KERNING (f))
        addKerningPairsOf (character, glyphIndex);

    return true;
}

void EmbeddedTypeface::addKerningPairsOf (juce::juce_wchar character, unsigned int glyphIndex)
{
    auto* f = face->face;
    const auto height = (float) (f->ascender - f->descender);
    FT_UInt rightGlyph = 0;

    for (auto rightCharacter = FT_Get_First_Char (f, &rightGlyph); rightGlyph != 0;
         rightCharacter = FT_Get_Next_Char (f, rightCharacter, &rightGlyph))
    {
        FT_Vector kerning {};

        if (FT_Get_Kerning (f, glyphIndex, rightGlyph, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
            addKerningPair (character, (juce::juce_wchar) rightCharacter, (float) kerning.x / height);
    }
}
