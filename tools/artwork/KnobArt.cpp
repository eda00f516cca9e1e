#include "tools/artwork/KnobArt.h"

#include "tools/artwork/ArtworkColours.h"

namespace lumo::artwork
{
namespace
{
constexpr float drawScale = 2.0f; // pictures are drawn at twice their size in the window

/** One knob's look, in window pixels from the knob's centre. */
struct KnobStyle
{
    float size = 112.0f;               // side of the knob's square in the window
    float skirtRadius = bigKnobRadius; // outer edge of the knob
    float faceRadius = 43.0f;          // the flat top, where the value text is shown
    // The pointer is a dot on the skirt, outside the face: at 9 and 3 o'clock a line reaching into the face would
    // stand in the row of the value text and read as a dash before or after it.
    float pointerDistance = 48.0f; // from the centre to the dot's centre
    float pointerDotRadius = 1.9f;
    juce::Colour chamfer;    // the skirt's light inner edge, next to the face
    juce::Colour skirtOuter; // the skirt's dark outer edge
    juce::Colour rimLight;   // a hairline of light round the outside
    juce::Colour faceCentre, faceEdge;
    juce::Colour faceStep;  // the dark step from skirt down to face
    juce::Colour faceShade; // shade just inside the step, so the face reads as slightly dished
    juce::Colour pointer, pointerHalo;
};

void fillCircle (juce::Graphics& g, float radius) { g.fillEllipse (-radius, -radius, 2.0f * radius, 2.0f * radius); }

/** A gradient round the centre: inner colour up to innerRadius, then blending to the outer colour at outerRadius. */
juce::ColourGradient ring (juce::Colour inner, float innerRadius, juce::Colour outer, float outerRadius)
{
    juce::ColourGradient gradient (inner, 0.0f, 0.0f, outer, outerRadius, 0.0f, true);
    if (innerRadius > 0.0f)
        gradient.addColour (innerRadius / outerRadius, inner);
    return gradient;
}

juce::Path pointerShape (const KnobStyle& style, float grow)
{
    juce::Path pointer;
    const auto radius = style.pointerDotRadius + grow;
    pointer.addEllipse (-radius, -style.pointerDistance - radius, 2.0f * radius, 2.0f * radius);
    return pointer;
}

juce::Image drawKnob (const KnobStyle& style)
{
    const auto pixels = juce::roundToInt (style.size * drawScale);
    juce::Image image (juce::Image::ARGB, pixels, pixels, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation (style.size * 0.5f, style.size * 0.5f).scaled (drawScale));

    // A soft ring of contact shadow all round: round, so it may turn with the knob. The light that comes from above
    // is the background's business.
    g.setGradientFill (ring (juce::Colours::black.withAlpha (0.55f),
                             style.skirtRadius - 1.0f,
                             juce::Colours::black.withAlpha (0.0f),
                             style.skirtRadius + 3.0f));
    fillCircle (g, style.skirtRadius + 3.0f);

    // The skirt: a chamfer, light at the face and darkening outwards, with a hairline of light at its edge.
    g.setGradientFill (ring (style.chamfer, style.faceRadius, style.skirtOuter, style.skirtRadius));
    fillCircle (g, style.skirtRadius);
    g.setColour (style.rimLight);
    g.drawEllipse (-style.skirtRadius + 0.25f,
                   -style.skirtRadius + 0.25f,
                   2.0f * style.skirtRadius - 0.5f,
                   2.0f * style.skirtRadius - 0.5f,
                   0.5f);

    // The face: a small step down from the skirt, then flat and calm under the value text.
    g.setColour (style.faceStep);
    fillCircle (g, style.faceRadius + 0.75f);
    g.setGradientFill (ring (style.faceCentre, 0.0f, style.faceEdge, style.faceRadius));
    fillCircle (g, style.faceRadius);
    g.setGradientFill (
        ring (style.faceShade.withAlpha (0.0f), style.faceRadius - 4.0f, style.faceShade, style.faceRadius));
    fillCircle (g, style.faceRadius);

    // The pointer, straight up on the skirt, with a faint halo so it reads at a glance.
    g.setColour (style.pointerHalo);
    g.fillPath (pointerShape (style, 1.0f));
    g.setColour (style.pointer);
    g.fillPath (pointerShape (style, 0.0f));
    return image;
}
} // namespace

juce::Image drawBigBlueKnob()
{
    KnobStyle style;
    style.chamfer = juce::Colour (0xff3479a8);
    style.skirtOuter = juce::Colour (0xff112f46);
    style.rimLight = colours::accentBlue.withAlpha (0.5f);
    style.faceCentre = juce::Colour (0xff225a81);
    style.faceEdge = juce::Colour (0xff1c4b6c);
    style.faceStep = juce::Colour (0xff0b2131);
    style.faceShade = juce::Colours::black.withAlpha (0.22f);
    style.pointer = colours::warmWhite;
    style.pointerHalo = colours::accentBlue.withAlpha (0.35f);
    return drawKnob (style);
}

juce::Image drawBigBlackKnob()
{
    KnobStyle style;
    style.chamfer = juce::Colour (0xff4a4e53);
    style.skirtOuter = juce::Colour (0xff17191b);
    style.rimLight = juce::Colours::white.withAlpha (0.2f);
    style.faceCentre = juce::Colour (0xff2f3236);
    style.faceEdge = juce::Colour (0xff27292d);
    style.faceStep = juce::Colour (0xff0e0f11);
    style.faceShade = juce::Colours::black.withAlpha (0.25f);
    style.pointer = colours::warmWhite;
    style.pointerHalo = juce::Colours::white.withAlpha (0.12f);
    return drawKnob (style);
}

juce::Image drawSmallWhiteKnob()
{
    KnobStyle style;
    style.size = 64.0f;
    style.skirtRadius = smallKnobRadius;
    style.faceRadius = 21.5f;
    style.pointerDistance = 25.0f;
    style.pointerDotRadius = 1.6f;
    style.chamfer = juce::Colour (0xffeef0f2);
    style.skirtOuter = juce::Colour (0xff9ba3ab);
    style.rimLight = juce::Colours::white.withAlpha (0.6f);
    style.faceCentre = juce::Colour (0xfff8f9fa);
    style.faceEdge = juce::Colour (0xffeef0f2);
    style.faceStep = juce::Colour (0xff8f979f);
    style.faceShade = juce::Colour (0xff5d6670).withAlpha (0.16f);
    style.pointer = colours::smallKnobText;
    style.pointerHalo = colours::smallKnobText.withAlpha (0.15f);
    return drawKnob (style);
}

juce::Image drawSliderThumb()
{
    constexpr float width = 40.0f, height = 24.0f;
    juce::Image image (
        juce::Image::ARGB, juce::roundToInt (width * drawScale), juce::roundToInt (height * drawScale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (drawScale));

    // The sliders are 35 pixels wide and clip the thumb to that, so cap and shadow keep inside the middle 35.
    const juce::Rectangle<float> cap { 4.0f, 2.0f, width - 8.0f, height - 4.5f };

    // Contact shadow below the cap; the thumb never turns, so its light may come from above.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (cap.expanded (1.5f).translated (0.0f, 1.0f), 5.5f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (cap.expanded (0.5f).translated (0.0f, 0.5f), 4.5f);

    g.setGradientFill (juce::ColourGradient::vertical (
        juce::Colour (0xfff3f4f5), cap.getY(), juce::Colour (0xffc3c8cd), cap.getBottom()));
    g.fillRoundedRectangle (cap, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.fillRect (cap.reduced (4.0f, 0.0f).withHeight (0.5f).translated (0.0f, 0.5f));

    // The indicator across the middle, where the value is read.
    g.setColour (colours::deepTeal);
    g.fillRoundedRectangle (
        juce::Rectangle<float> (cap.getX() + 3.0f, height * 0.5f - 1.0f, cap.getWidth() - 6.0f, 2.0f), 1.0f);
    return image;
}
} // namespace lumo::artwork
