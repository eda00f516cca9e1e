/*
 * A JUCE button drawn as a filled bar, square or rounded per corner, whose hover highlight fades
 * over 150 ms on a 16 ms timer timed by UiClock. Mouse handlers and setHoverLock set a target
 * through animateHighlightTo, and timerCallback moves highlight toward it and repaints. A right
 * press bypasses the base button, runs onRightClick and swallows its release. paintButton takes
 * colours either from a grey default or from a role held in the component properties, then draws
 * text, an outline and a white ring whose alpha follows the highlight. Preset displays pad the
 * name with spaces and shorten it with an ellipsis found by binary search.
 */
#include "ui/controls/BarButton.h"

#include "ui/Palette.h"
#include "ui/RoundedShape.h"
#include "ui/UiClock.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int highlightFadeMs = 150;
constexpr int animationIntervalMs = 16;
constexpr int presetDisplayMinInset = 8; // a disabled preset display never lets its text touch the edges

// True when no corner is rounded, so painting can use plain rectangles instead of paths.
bool allSquare (const std::array<float, 4>& radii)
{
    return std::all_of (radii.begin(), radii.end(), [] (float r) { return r <= 0.0f; });
}

// Cuts the text to its first length characters and drops trailing whitespace, so an ellipsis never
// follows a space.
juce::String trimmedEnd (const juce::String& text, int length) { return text.substring (0, length).trimEnd(); }
} // namespace

BarButton::BarButton (const juce::String& name, const juce::Font& buttonFont) : juce::Button (name), font (buttonFont)
{
}

BarButton::~BarButton() { stopTimer(); }

void BarButton::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void BarButton::setLitOverride (bool shouldLookLit)
{
    // Repaints only when the lit look actually changes.
    if (litOverride == shouldLookLit)
        return;

    litOverride = shouldLookLit;
    repaint();
}

void BarButton::hideOutline()
{
    outlineVisible = false;
    repaint();
}

void BarButton::setCornerRadius (float radius) { setCornerRadii (radius, radius, radius, radius); }

void BarButton::setCornerRadii (float topLeft, float topRight, float bottomRight, float bottomLeft)
{
    cornerRadii = { topLeft, topRight, bottomRight, bottomLeft };
    repaint();
}

void BarButton::animateHighlightTo (float target)
{
    // The fade restarts from the current highlight, so reversing mid-fade carries on from where it
    // is instead of jumping.
    highlightFrom = highlight;
    highlightTo = juce::jlimit (0.0f, 1.0f, target);
    highlightStartMs = UiClock::nowMs();
    startTimer (animationIntervalMs);
}

void BarButton::refreshHighlight() { animateHighlightTo (isMouseOverOrChild() ? 1.0f : 0.0f); }

void BarButton::setHoverLock (bool shouldLock)
{
    if (hoverLock == shouldLock)
        return;

    hoverLock = shouldLock;
    // Dropping the lock while the pointer is still over the button keeps the highlight at 1.
    animateHighlightTo (hoverLock || isMouseOverOrChild() ? 1.0f : 0.0f);
}

bool BarButton::isMouseOverOrChild() const { return isMouseOver (true); }

void BarButton::timerCallback()
{
    // Unsigned subtraction keeps the elapsed time right across a wrap of the 32-bit counter.
    const auto elapsedMs = UiClock::nowMs() - highlightStartMs;
    const auto t = juce::jlimit (0.0f, 1.0f, (float) elapsedMs / (float) highlightFadeMs);
    highlight = highlightFrom + (highlightTo - highlightFrom) * t;

    // Example: 75 ms into a fade from 0 to 1 gives t 0.5 and highlight 0.5; at 150 ms or later t
    // is 1 and the timer stops after this last repaint.
    if (t >= 1.0f)
        stopTimer();

    repaint();
}

//==============================================================================
void BarButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    animateHighlightTo (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    // While the hover lock is held the highlight stays up after the pointer leaves.
    if (! hoverLock)
        animateHighlightTo (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // The base button never hears of a right press, so it neither goes down nor clicks on the release.
        swallowNextMouseUp = true;
        animateHighlightTo (1.0f);

        if (onRightClick != nullptr)
        {
            const auto handler = onRightClick; // the handler may delete this button
            handler (e);
        }

        return;
    }

    // A left press clears any swallow still pending from an earlier right press whose release
    // never arrived.
    swallowNextMouseUp = false;
    juce::Button::mouseDown (e);
    animateHighlightTo (1.0f);
}

void BarButton::mouseUp (const juce::MouseEvent& e)
{
    // The release that follows a right press is dropped so the base button does not click.
    if (swallowNextMouseUp)
    {
        swallowNextMouseUp = false;
        return;
    }

    juce::Button::mouseUp (e);
}

//==============================================================================
BarButton::ButtonColours BarButton::modeColours (int modeIndex)
{
    // Mode 1 is the teal set, mode 2 the white set with teal text, and any other index, the -1
    // default included, is the off look.
    switch (modeIndex)
    {
        case 1:
            return { juce::Colour (0xff4cb3ab), juce::Colours::white, juce::Colour (0xff74c5bb) };
        case 2:
            return { juce::Colours::white, juce::Colour (0xff4cb3ab), juce::Colour (0xff97d4cc) };
        default:
            return { Palette::controlOffFill, juce::Colours::white, juce::Colour (0xff4c4c4c) };
    }
}

BarButton::ButtonColours BarButton::pinkToggleColours (bool lit)
{
    if (lit)
        return { juce::Colour (0xffd368ac), juce::Colours::white, juce::Colour (0xffdc91c2) };

    return { Palette::controlOffFill, juce::Colours::white, juce::Colour (0xff4c4c4c) };
}

BarButton::ButtonColours BarButton::tealToggleColours (bool lit)
{
    if (lit)
        return { juce::Colour (0xff4cb3ab), juce::Colours::white, juce::Colour (0xff74c5bb) };

    return { Palette::controlOffFill, juce::Colours::white, juce::Colour (0xff4c4c4c) };
}

BarButton::ButtonColours BarButton::roleColourSet() const
{
    const auto& props = getProperties();
    const auto role = props["role"].toString();

    // Roles compare ignoring case: clip and clean follow modeIndex, manual, website and shortcut
    // are pink and also light under litOverride, any other role is teal on the toggle state alone.
    if (role.equalsIgnoreCase ("clip") || role.equalsIgnoreCase ("clean"))
        return modeColours (props.getWithDefault ("modeIndex", -1));

    if (role.equalsIgnoreCase ("manual") || role.equalsIgnoreCase ("website") || role.equalsIgnoreCase ("shortcut"))
        return pinkToggleColours (getToggleState() || litOverride);

    return tealToggleColours (getToggleState());
}

//==============================================================================
int BarButton::measureText (const juce::Font& textFont, const juce::String& text)
{
    if (text.isEmpty())
        return 0;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (textFont, text, 0.0f, 0.0f);
    // The bounding box includes whitespace, so leading and trailing spaces count, and the width is
    // rounded up to whole pixels.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

juce::String BarButton::truncateWithEllipsis (const juce::Font& textFont, const juce::String& text, int maxWidth)
{
    if (text.isEmpty() || maxWidth <= 0)
        return {};

    if (measureText (textFont, text) <= maxWidth)
        return text;

    const juce::String ellipsis ("...");

    // When even the ellipsis alone does not fit, it is returned anyway rather than nothing.
    if (measureText (textFont, ellipsis) >= maxWidth)
        return ellipsis;

    // Binary search for the longest prefix that still fits with the ellipsis; best stays 0 when
    // none does, leaving just the ellipsis. Example: "Vocal Bus" in a width that fits "Vocal..."
    // gives best 5 or 6, both trimmed to "Vocal".
    int lo = 0, hi = text.length(), best = 0;

    while (lo <= hi)
    {
        const auto mid = (lo + hi) / 2;

        if (measureText (textFont, trimmedEnd (text, mid) + ellipsis) <= maxWidth)
        {
            best = mid;
            lo = mid + 1;
        }
        else
        {
            hi = mid - 1;
        }
    }

    return trimmedEnd (text, best) + ellipsis;
}

juce::String BarButton::presetDisplayText (const juce::Font& textFont, const juce::String& name, int width)
{
    const auto shown = " " + name + " ";

    if (measureText (textFont, shown) <= width)
        return shown;

    const auto space = measureText (textFont, " ");
    // Room is the width left for the name after the two padding spaces, never below 0.
    const auto room = juce::jmax (0, width - 2 * space);

    // A bare name that fits the room is still returned padded, even though the padded text
    // measured wider than the width.
    if (measureText (textFont, name) <= room)
        return shown;

    return " " + truncateWithEllipsis (textFont, name, room) + " ";
}

//==============================================================================
void BarButton::fillShape (juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> area) const
{
    g.setColour (colour);

    if (allSquare (cornerRadii))
        g.fillRect (area);
    else
        g.fillPath (roundedShape (area, cornerRadii));
}

void BarButton::strokeShape (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thickness) const
{
    // Each radius shrinks by half the stroke so the stroke's corners stay concentric with the
    // filled shape.
    auto radii = cornerRadii;

    for (auto& r : radii)
        r = juce::jmax (0.0f, r - thickness / 2.0f);

    g.setColour (colour);

    if (allSquare (radii))
        g.drawRect (area, thickness);
    else
        g.strokePath (roundedShape (area, radii),
                      juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (! isEnabled())
    {
        paintDisabled (g);
        return;
    }

    const auto bounds = getLocalBounds().toFloat();

    // Without role colours the fill is mid grey, or for a dark-fill button blends from
    // barButtonFill to midGrey as highlight goes 0 to 1; text is warm white when on, lit or set
    // light, else dark.
    if (! roleColours)
    {
        auto fill = Palette::midGrey;

        if (darkFill)
            fill = Palette::barButtonFill.interpolatedWith (Palette::midGrey, highlight);

        fillShape (g, fill, bounds);
        g.setColour (getToggleState() || litOverride || lightText ? Palette::warmWhite : Palette::darkText);
    }
    else
    {
        const auto set = roleColourSet();
        auto fill = set.fill;

        // Role fills blend toward the set's hover colour, or toward accentPink when pinkHighlight
        // is set, by the highlight amount; tiny values skip the blend.
        if (highlight > 0.001f)
            fill = fill.interpolatedWith (pinkHighlight ? Palette::accentPink : set.hover,
                                          juce::jlimit (0.0f, 1.0f, highlight));

        fillShape (g, fill, bounds);
        g.setColour (lightText ? juce::Colours::white : set.text);
    }

    paintText (g, textPadding);

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    // The 2 px outline is inset by 1 px so its centred stroke lies just inside the bounds.
    if (outlineVisible)
        strokeShape (g,
                     { 1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f) },
                     Palette::barButtonOutline,
                     2.0f);

    // The white ring appears only on plain grey buttons, its alpha following the highlight:
    // highlight 0.5 gives alpha 128.
    if (highlight > 0.001f && highlightRing && ! roleColours && ! darkFill)
    {
        const auto alpha = highlight >= 1.0f ? 255 : juce::roundToInt (highlight * 255.0f);
        strokeShape (g,
                     { 0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f) },
                     juce::Colours::white.withAlpha ((juce::uint8) alpha),
                     1.0f);
    }
}

void BarButton::paintDisabled (juce::Graphics& g)
{
    // Disabled state-menu rows keep an opaque bar fill with dark text; every other disabled button
    // gets a translucent dark fill and grey text.
    const auto isMenuRow = (bool) getProperties()["zolStateMenuButton"];
    fillShape (g,
               isMenuRow ? Palette::barButtonFill : Palette::darkSurface.withAlpha ((juce::uint8) 140),
               getLocalBounds().toFloat());
    g.setFont (font);
    g.setColour (isMenuRow ? Palette::darkText : Palette::disabledText);

    auto inset = textPadding;

    // A preset display whose text is wider than the button raises its inset to at least 8 px.
    if ((bool) getProperties()["isPresetDisplay"] && getWidth() < measureText (font, getButtonText())
        && inset < presetDisplayMinInset)
        inset = presetDisplayMinInset;

    // The text width is the button width less both insets, clamped at 0.
    const auto textWidth = juce::jmax (0, juce::jmax (0, getWidth() - inset) - inset);
    g.drawText (getButtonText(), juce::Rectangle<int> (inset, 0, textWidth, getHeight()), justification, true);
}

void BarButton::paintText (juce::Graphics& g, int inset)
{
    g.setFont (font);
    const auto textWidth = juce::jmax (0, juce::jmax (0, getWidth() - inset) - inset);
    const juce::Rectangle<int> area (inset, 0, textWidth, getHeight());

    if (! (bool) getProperties()["isPresetDisplay"])
    {
        g.drawText (getButtonText(), area, justification, true);
        return;
    }

    // Preset displays prefer the presetName property, falling back to the trimmed button text, and
    // draw centred with JUCE's own ellipsis off because presetDisplayText has already shortened
    // the name.
    auto name = getProperties()["presetName"].toString();

    if (name.isEmpty())
        name = getButtonText().trim();

    g.drawText (presetDisplayText (font, name, textWidth), area, juce::Justification::centred, false);
}
