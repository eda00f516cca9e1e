/*
 * Tracks which row of the list is under the mouse. It takes events both from the list itself and
 * from a separate listener on the viewport's rows component. On each change it repaints only the
 * rows whose state changed, and leaving the list sets the row to -1. The listener can only attach
 * once the viewport has a rows component, so every resize retries until it succeeds.
 */
#include "ui/dialogs/HoverListBox.h"

namespace ZolDialog
{
HoverListBox::HoverListBox (const juce::String& name, juce::ListBoxModel* listModel) : juce::ListBox (name, listModel)
{
}

HoverListBox::~HoverListBox()
{
    // The listener is removed only if it was ever added.
    if (listenerAdded)
        if (auto* rows = getViewport()->getViewedComponent())
            rows->removeMouseListener (&rowMouseTracker);
}

void HoverListBox::mouseExit (const juce::MouseEvent&)
{
    setHoverRow (-1);

    if (onMouseExit != nullptr)
    {
        // A copy, so the callback survives if it reassigns onMouseExit while running.
        const auto callback = onMouseExit;
        callback();
    }
}

void HoverListBox::resized()
{
    // The base layout runs first so the viewport has its rows component to listen to.
    juce::ListBox::resized();
    attachHoverListener();
}

void HoverListBox::attachHoverListener()
{
    if (listenerAdded)
        return;

    if (auto* rows = getViewport()->getViewedComponent())
    {
        // With true the listener also hears the row components inside the rows component.
        rows->addMouseListener (&rowMouseTracker, true);
        listenerAdded = true;
    }
}

void HoverListBox::updateHoverRow (const juce::MouseEvent& e)
{
    // Events from the rows come in their own coordinates; converting them to the list's lets
    // getRowContainingPosition answer, with -1 outside any row.
    const auto position = e.getEventRelativeTo (this).getPosition();
    setHoverRow (getRowContainingPosition (position.x, position.y));
}

void HoverListBox::setHoverRow (int row)
{
    // An unchanged row repaints nothing. A move from row 2 to row 5 repaints just those two, and a
    // move to -1 repaints only the old row.
    if (row == hoverRow)
        return;

    const auto oldRow = hoverRow;
    hoverRow = row;

    if (oldRow >= 0)
        repaintRow (oldRow);

    if (row >= 0)
        repaintRow (row);
}
} // namespace ZolDialog
