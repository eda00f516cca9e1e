#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZolDialog
{
/** A list box that knows which row the mouse is over, so its model can paint a hover background. It listens to
    the mouse over its rows; leaving the list clears the hover row. Message thread. */
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox (const juce::String& name, juce::ListBoxModel* listModel);
    ~HoverListBox() override;

    void mouseMove (const juce::MouseEvent& e) override { updateHoverRow (e); }
    void mouseDrag (const juce::MouseEvent& e) override { updateHoverRow (e); }
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;

    /** Starts listening to the mouse over the rows; does nothing once it has. */
    void attachHoverListener();

    /** The row under the mouse, or -1. */
    int getHoverRow() const noexcept { return hoverRow; }

    std::function<void()> onMouseExit;

private:
    /** Passes the rows' mouse moves and exits on to the list. A listener of its own, because registering the list
        itself would also hand it the rows' wheel and click events a second time (a wheel notch would scroll
        twice). */
    struct RowMouseTracker : juce::MouseListener
    {
        explicit RowMouseTracker (HoverListBox& l) : list (l) {}
        void mouseMove (const juce::MouseEvent& e) override { list.updateHoverRow (e); }
        void mouseDrag (const juce::MouseEvent& e) override { list.updateHoverRow (e); }
        void mouseExit (const juce::MouseEvent& e) override { list.mouseExit (e); }
        HoverListBox& list;
    };

    void updateHoverRow (const juce::MouseEvent& e);
    void setHoverRow (int row);

    RowMouseTracker rowMouseTracker { *this };
    bool listenerAdded = false;
    int hoverRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};
} // namespace ZolDialog
