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
    float size;         // side of the knob's square in the window
    float skirtRadius;  // outer edge of the knob
    float faceRadius;   // the flat top, where the value text is shown
    float pointerInner; // pointer, from this radius...
    float pointerOuter; // ...to this one
    float pointerWidth;
    juce::Colour skirtInner, skirtOuter, rimLight, faceCentre, faceEdge, faceStep, pointer;
};

void fillCircle (juce::Graphics& g, float radius) { g.fillEllipse (-radius, -radius, 2.0f * radius, 2.0f * radius); }

juce::ColourGradient radialGradient (juce::Colour inner, float innerRadius, juce::Colour outer, float outerRadius)
{
    juce::ColourGradient gradient (inner, 0.0f, 0.0f, outer, outerRadius, 0.0f, true);
    if (innerRadius > 0.0f)
    {
        gradient.addColour (innerRadius / outerRadius, inner);
    }
    return gradient;
}

juce::Image drawKnob (const KnobStyle& style)
{
    const auto pixels = juce::roundToInt (style.size * drawScale);
    juce::Image image (juce::Image::ARGB, pixels, pixels, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation (style.size * 0.5f, style.size * 0.5f).scaled (drawScale));

    // A soft ring of contact shadow all round: round, so it may turn with the knob.
    g.setGradientFill (radialGradient (juce::Colours::black.withAlpha (0.55f),
                                       style.skirtRadius - 1.0f,
                                       juce::Colours::black.withAlpha (0.0f),
                                       style.skirtRadius + 3.0f));
    fillCircle (g, style.skirtRadius + 3.0f);

    // The skirt: darker towards its edge, with a thin light rim.
    g.setGradientFill (radialGradient (style.skirtInner, style.faceRadius, style.skirtOuter, style.skirtRadius));
    fillCircle (g, style.skirtRadius);
    g.setColour (style.rimLight);
    g.drawEllipse (-style.skirtRadius + 0.5f,
                   -style.skirtRadius + 0.5f,
                   2.0f * style.skirtRadius - 1.0f,
                   2.0f * style.skirtRadius - 1.0f,
                   0.5f);

    // The face: a small step down from the skirt, then flat and calm under the value text.
    g.setColour (style.faceStep);
    fillCircle (g, style.faceRadius + 0.75f);
    g.setGradientFill (radialGradient (style.faceCentre, 0.0f, style.faceEdge, style.faceRadius));
    fillCircle (g, style.faceRadius);

    // The pointer, straight up.
    g.setColour (style.pointer);
    juce::Path pointer;
    pointer.addRoundedRectangle (-style.pointerWidth * 0.5f,
                                 -style.pointerOuter,
                                 style.pointerWidth,
                                 style.pointerOuter - style.pointerInner,
                                 style.pointerWidth * 0.5f);
    g.fillPath (pointer);
    return image;
}

KnobStyle bigKnob() { return { 112.0f, 50.0f, 44.5f, 38.0f, 48.5f, 3.5f, {}, {}, {}, {}, {}, {}, colours::warmWhite }; }
} // namespace

juce::Image drawBigBlueKnob()
{
    auto style = bigKnob();
    style.skirtInner = juce::Colour (0xff25608a);
    style.skirtOuter = juce::Colour (0xff143650);
    style.rimLight = colours::accentBlue.withAlpha (0.45f);
    style.faceCentre = juce::Colour (0xff22587e);
    style.faceEdge = juce::Colour (0xff1d4c6e);
    style.faceStep = juce::Colour (0xff0f2a3e);
    return drawKnob (style);
}

juce::Image drawBigBlackKnob()
{
    auto style = bigKnob();
    style.skirtInner = juce::Colour (0xff3a3d41);
    style.skirtOuter = juce::Colour (0xff1c1e21);
    style.rimLight = juce::Colours::white.withAlpha (0.22f);
    style.faceCentre = juce::Colour (0xff2e3135);
    style.faceEdge = juce::Colour (0xff282a2e);
    style.faceStep = juce::Colour (0xff111214);
    return drawKnob (style);
}

juce::Image drawSmallWhiteKnob()
{
    KnobStyle style { 64.0f, 27.5f, 23.0f, 17.0f, 26.5f, 2.5f, {}, {}, {}, {}, {}, {}, colours::smallKnobText };
    style.skirtInner = juce::Colour (0xffd9dde1);
    style.skirtOuter = juce::Colour (0xffaab1b8);
    style.rimLight = juce::Colours::white.withAlpha (0.7f);
    style.faceCentre = juce::Colour (0xfff7f8f9);
    style.faceEdge = juce::Colour (0xffeceef0);
    style.faceStep = juce::Colour (0xff9aa2aa);
    return drawKnob (style);
}

juce::Image drawSliderThumb()
{
    constexpr float width = 40.0f, height = 24.0f;
    juce::Image image (
        juce::Image::ARGB, juce::roundToInt (width * drawScale), juce::roundToInt (height * drawScale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (drawScale));

    const juce::Rectangle<float> cap { 2.0f, 2.0f, width - 4.0f, height - 4.5f };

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
