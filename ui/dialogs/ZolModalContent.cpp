/*
 * Sets up the dialog base: a window-background colour on the owned look-and-feel, a non-opaque
 * component, and a paint that draws the shared panel style with 12-pixel corners.
 */
#include "ui/dialogs/ZolModalContent.h"

#include "ui/panels/PanelPainter.h"

namespace ZolDialog
{
namespace
{
constexpr float panelCornerRadius = 12.0f;
const juce::Colour windowBackground { 0xff4c4c4c };
} // namespace

ZolModalContent::ZolModalContent()
{
    dialogLookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, windowBackground);
    setOpaque (false);
}

ZolModalContent::~ZolModalContent() = default;

void ZolModalContent::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerRadius = panelCornerRadius;
    drawPanel (g, getLocalBounds().toFloat(), style);
}
} // namespace ZolDialog
