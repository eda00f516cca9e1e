/*
 * A preset browser shown in a call-out box, acting as the model of its own list. The flat list of
 * entries holds folder headers, presets, notes, separators and save and delete actions.
 * rebuildRows filters these into visibleRows by which folders are expanded, using a folder map
 * reached through folders(). Each rebuild also resizes the call-out and restores or moves the
 * scroll position. Rows are painted from visibleRows. A click toggles a folder, or calls the
 * chosen, save or delete callback and then closes the call-out. The first layout selects the
 * current preset and scrolls to it.
 */
#include "ui/dialogs/PresetCalloutContent.h"

#include "ui/Palette.h"
#include "ui/Typefaces.h"
#include "ui/dialogs/PresetListIcons.h"
#include "ui/panels/PanelPainter.h"

namespace ZolDialog
{
namespace
{
constexpr float panelCornerRadius = 12.0f;
constexpr float rowCornerSize = 12.0f;
constexpr int minimumRows = 3; // a short list still gets a callout three rows high
// Pixels the list scrolls per wheel step.
constexpr int wheelStep = 20;
constexpr int tickWidth = 16;
constexpr int folderIconSpace = 26;
const juce::Colour scrollTrack { 0xff383838 };
const juce::String presetIndent { "       " }; // keeps untaken names in line with the ticked one
constexpr float noteAlpha = 0.6f;              // a note tells, it does not offer: dimmer than the rows one can choose
const juce::Justification rowJustification = juce::Justification::centredLeft;

// Keeps derived sizes from going negative when a row is narrower or shorter than its margins.
float max0 (float x) { return juce::jmax (0.0f, x); }

bool isPresetRow (const PresetEntry& e) { return e.type == PresetEntryType::preset; }
} // namespace

PresetCalloutContent::PresetCalloutContent (std::vector<PresetEntry> entries,
                                            std::function<void (const juce::String&)> presetChosen,
                                            std::function<void()> save,
                                            std::function<void()> deleteCurrent,
                                            bool deletionAllowed,
                                            FolderState* sharedFolderState,
                                            std::function<void()> close)
    : visibleRows (entries), folderState (sharedFolderState), onClose (std::move (close)),
      onPresetChosen (std::move (presetChosen)), onSave (std::move (save)), onDelete (std::move (deleteCurrent)),
      canDelete (deletionAllowed)
{
    list.attachHoverListener();

    setOpaque (false);
    addAndMakeVisible (list);
    list.setRowHeight (rowHeight);
    // The wheel moves 20 pixels, and the arrow step moves one whole row.
    list.getViewport()->setSingleStepSizes (wheelStep, rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId,
                                           juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    list.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, scrollTrack);

    allEntries = std::move (entries);

    // Each folder not yet in the map starts expanded; a map shared from an earlier call-out keeps
    // the states chosen there.
    for (const auto& entry : allEntries)
        if (entry.type == PresetEntryType::folderHeader)
            folders().emplace (entry.folderKey(), true); // leaves a known folder as it was

    rebuildRows();

    for (int row = 0; row < (int) visibleRows.size(); ++row)
        if (isPresetRow (visibleRows[(size_t) row]) && visibleRows[(size_t) row].isCurrent)
            list.selectRow (row, true, true);

    // Selecting alone cannot scroll correctly before the list has bounds, so the first resized()
    // repeats the selection and scrolls.
    selectCurrentOnLayout = true;
    setWantsKeyboardFocus (true);
}

PresetCalloutContent::~PresetCalloutContent() = default;

void PresetCalloutContent::paint (juce::Graphics& g)
{
    auto style = tintedPanelStyle (Palette::midGrey);
    style.cornerRadius = panelCornerRadius;
    drawPanel (g, getLocalBounds().toFloat(), style);
}

void PresetCalloutContent::resized()
{
    // listInset on every side, clamped to zero for a box smaller than twice the inset.
    list.setBounds (
        listInset, listInset, juce::jmax (0, getWidth() - 2 * listInset), juce::jmax (0, getHeight() - 2 * listInset));

    if (! selectCurrentOnLayout)
        return;

    // Cleared before acting, so later layouts leave the user's scroll position alone.
    selectCurrentOnLayout = false;
    const auto row = firstCurrentPresetRow();

    if (row >= 0)
    {
        list.selectRow (row, true, true);
        scrollToCurrentRow (row);
    }
}

int PresetCalloutContent::getNumRows() { return (int) visibleRows.size(); }

void PresetCalloutContent::setAnchor (juce::Point<int> position, int width)
{
    anchorPosition = position;
    // At least one pixel wide, even for a zero or negative width.
    anchorWidth = juce::jmax (1, width);
    anchorSet = true;
}

bool PresetCalloutContent::isFolderExpanded (const PresetEntry& header) const
{
    const auto& map = folders();
    const auto found = map.find (header.folderKey());
    // A folder missing from the map counts as expanded.
    return found == map.end() || found->second;
}

void PresetCalloutContent::toggleFolder (const PresetEntry& header)
{
    const auto key = header.folderKey();
    // Marks this folder so the rebuild scrolls to its header instead of jumping back to the
    // current preset.
    pendingScrollFolder = key;
    pendingScroll = true;
    folders()[key] = ! isFolderExpanded (header);
    rebuildRows();
}

void PresetCalloutContent::closeCallout()
{
    const auto close = onClose; // closing may delete this content

    if (close != nullptr)
        close();
}

int PresetCalloutContent::firstCurrentPresetRow() const
{
    // Only visible rows are searched, so a current preset inside a collapsed folder gives -1.
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (isPresetRow (visibleRows[i]) && visibleRows[i].isCurrent)
            return (int) i;

    return -1;
}

void PresetCalloutContent::rebuildRows()
{
    auto& viewport = *list.getViewport();
    // The pending request is read and cleared before the rebuild, so only this rebuild acts on it.
    const auto remembered = viewport.getViewPosition();
    const auto scrollToFolder = pendingScroll;
    const auto folderToShow = pendingScrollFolder;
    pendingScroll = false;
    pendingScrollFolder.clear();

    visibleRows.clear();
    visibleRows.reserve (allEntries.size());
    auto expanded = true; // presets before any header always show

    for (const auto& entry : allEntries)
    {
        if (entry.type == PresetEntryType::folderHeader)
        {
            expanded = isFolderExpanded (entry);
            visibleRows.push_back (entry);
        }
        else if (! isPresetRow (entry) || expanded)
        {
            visibleRows.push_back (entry);
        }
    }

    // The list learns the new row count before the call-out is resized to it.
    list.updateContent();
    updateCalloutSize();

    if (scrollToFolder)
    {
        auto top = remembered.y;

        for (size_t i = 0; i < visibleRows.size(); ++i)
        {
            if (visibleRows[i].type == PresetEntryType::folderHeader && visibleRows[i].folderKey() == folderToShow)
            {
                // The header's top edge in pixels: at index 4, 4 times rowHeight. If the header is
                // not found, the remembered scroll is kept.
                top = (int) i * rowHeight;
                break;
            }
        }

        viewport.setViewPosition (remembered.x, top);
        // After a folder toggle no row stays selected, so nothing looks chosen by the click.
        list.deselectAllRows();
    }
    else
    {
        // The old scroll position is restored first, then overridden by scrolling to the current
        // preset when one is visible.
        viewport.setViewPosition (remembered);
        const auto row = firstCurrentPresetRow();

        if (row >= 0)
        {
            list.selectRow (row, true, true);
            scrollToCurrentRow (row);
        }
        else
        {
            list.deselectAllRows();
        }
    }

    repaint();
}

void PresetCalloutContent::scrollToCurrentRow (int row)
{
    // The current preset one row below the top, so the row above it gives some context.
    auto& viewport = *list.getViewport();
    // Row 0 and row 1 both give 0; row 5 gives 4 rows' height.
    viewport.setViewPosition (viewport.getViewPositionX(), juce::jmax (0, row - 1) * rowHeight);
}

void PresetCalloutContent::updateCalloutSize()
{
    // Beyond maxVisibleRows the call-out stops growing and the list scrolls.
    const auto shownRows = juce::jmin ((int) visibleRows.size(), maxVisibleRows);
    // With one visible row, height is the larger of three rows and one row plus both insets.
    const auto height = juce::jmax (minimumRows * rowHeight, rowHeight * shownRows + 2 * listInset);

    // An unchanged height leaves the call-out and its box where they are.
    if (height == getHeight())
        return;

    auto* box = findParentComponentOfClass<juce::CallOutBox>();
    // Once anchored, width and position come from the anchor; otherwise the current width is kept
    // and the box's position, or this content's own, is reused.
    const auto width = anchorSet ? anchorWidth : getWidth();
    const auto position = anchorSet ? anchorPosition : (box != nullptr ? box->getPosition() : getPosition());

    setBounds (position.x, position.y, width, height);

    if (box == nullptr)
        return;

    box->setSize (width, height);
    box->setTopLeftPosition (position);

    // The box re-places itself around its target when its content changes size; put it back once that is done.
    auto putBack = [safeBox = juce::Component::SafePointer<juce::CallOutBox> (box), position] {
        // The SafePointer lets the delayed call do nothing if the box was closed in the meantime.
        if (safeBox != nullptr)
            safeBox->setTopLeftPosition (position);
    };
    juce::Timer::callAfterDelay (replaceDelayMs, std::move (putBack));
}

void PresetCalloutContent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Rows outside visibleRows paint nothing.
    if (! juce::isPositiveAndBelow (row, (int) visibleRows.size()))
        return;

    const auto& entry = visibleRows[(size_t) row];
    paintRowBackground (g, entry, row, width, height, rowIsSelected);
    paintRowContent (g, entry, width, height);
}

void PresetCalloutContent::paintRowBackground (
    juce::Graphics& g, const PresetEntry& entry, int row, int width, int height, bool selected)
{
    const auto takesBackground = entry.type == PresetEntryType::preset || entry.type == PresetEntryType::saveAction
                                 || entry.type == PresetEntryType::deleteAction;

    if (! takesBackground)
        return;

    // Each current preset is always marked; save is marked only while selected, and delete only
    // while selected and allowed. Unmarked rows get a hover fill at alpha 0xd9 under the mouse,
    // and no background otherwise.
    const auto marked = (isPresetRow (entry) && entry.isCurrent)
                        || (entry.type == PresetEntryType::saveAction && selected)
                        || (entry.type == PresetEntryType::deleteAction && selected && canDelete);

    if (marked)
        g.setColour (Palette::darkSurface);
    else if (row == list.getHoverRow())
        g.setColour (Palette::listHoverFill.withAlpha ((juce::uint8) 0xd9));
    else
        return;

    const auto w = (float) width;
    const auto h = (float) height;
    // Inset 4 pixels at the sides and 2 at top and bottom, so neighbouring rows' fills do not
    // touch.
    g.fillRoundedRectangle (4.0f, 2.0f, max0 (w - 8.0f), max0 (h - 4.0f), rowCornerSize);
}

void PresetCalloutContent::paintRowContent (juce::Graphics& g, const PresetEntry& entry, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;
    // A 10-pixel margin on each side.
    const auto textWidth = max0 (w - 20.0f);

    switch (entry.type)
    {
        case PresetEntryType::folderHeader:
        {
            // Capped at the text width so a narrow row cannot give the label a negative width.
            const auto iconSpace = juce::jmin (textWidth, (float) folderIconSpace);
            g.setFont (getMontserratBoldFont (18.0f));
            g.setColour (juce::Colours::white);
            g.drawText (entry.label,
                        juce::Rectangle<float> (10.0f, 0.0f, textWidth - iconSpace, max0 (h)),
                        rowJustification,
                        true);
            drawFolderIcon (
                g, { textWidth - 10.0f, 6.0f, 20.0f, max0 (h - 12.0f) }, isFolderExpanded (entry) ? 0.9f : 0.45f);
            break;
        }

        case PresetEntryType::preset:
        {
            g.setFont (getMontserratMediumFont (17.0f));

            if (entry.isCurrent)
            {
                const auto tickSpace = juce::jmin (textWidth, (float) tickWidth);
                drawTick (g, { 12.0f, 6.0f, max0 (tickSpace - 4.0f), max0 (h - 12.0f) });
                g.setColour (juce::Colours::white);
                // The tick takes the place of the indent that untaken names get, with two spaces
                // between it and the name.
                g.drawText ("  " + entry.label,
                            juce::Rectangle<float> (tickSpace + 10.0f, 0.0f, textWidth - tickSpace, max0 (h)),
                            rowJustification,
                            true);
            }
            else
            {
                g.setColour (juce::Colours::white);
                g.drawText (presetIndent + entry.label,
                            juce::Rectangle<float> (10.0f, 0.0f, textWidth, max0 (h)),
                            rowJustification,
                            true);
            }

            break;
        }

        case PresetEntryType::note:
        {
            // In line with the preset names above it, in a smaller, dimmer type.
            const auto indent =
                juce::jmin (textWidth, getMontserratMediumFont (17.0f).getStringWidthFloat (presetIndent));
            g.setFont (getMontserratMediumFont (15.0f));
            g.setColour (juce::Colours::white.withAlpha (noteAlpha));
            g.drawText (entry.label,
                        juce::Rectangle<float> (10.0f + indent, 0.0f, textWidth - indent, max0 (h)),
                        rowJustification,
                        true);
            break;
        }

        case PresetEntryType::separator:
        {
            // Integer halving first: a height of 31 puts the line at 15.
            const auto middle = (float) (height / 2);
            g.setColour (juce::Colours::black);
            g.drawLine (8.0f, middle, w - 8.0f, middle, 1.0f);
            break;
        }

        case PresetEntryType::saveAction:
        case PresetEntryType::deleteAction:
        {
            const auto isSave = entry.type == PresetEntryType::saveAction;
            g.setFont (getMontserratMediumFont (17.0f));
            // A disallowed delete is drawn in the surface colour, so it reads as unavailable.
            g.setColour (isSave || canDelete ? juce::Colours::white : Palette::darkSurface);
            g.drawText (isSave ? "Save Preset" : "Delete Current Preset",
                        juce::Rectangle<float> (10.0f, 0.0f, textWidth, max0 (h)),
                        rowJustification,
                        true);
            break;
        }
    }
}

void PresetCalloutContent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (row, (int) visibleRows.size()))
        return;

    const auto entry = visibleRows[(size_t) row]; // a copy: the callbacks may rebuild or delete the rows
    const juce::Component::SafePointer<PresetCalloutContent> safeThis (this);

    switch (entry.type)
    {
        case PresetEntryType::folderHeader:
            // A folder click toggles and returns without closing the call-out.
            toggleFolder (entry);
            list.deselectAllRows();
            return;

        case PresetEntryType::preset:
        {
            list.selectRow (row, true, true);
            // Copied before calling, since choosing a preset may delete this content and its
            // members.
            const auto chosen = onPresetChosen;

            if (chosen != nullptr)
                chosen (entry.reference);

            break;
        }

        case PresetEntryType::saveAction:
        {
            const auto save = onSave;

            if (save != nullptr)
                save();

            break;
        }

        case PresetEntryType::deleteAction:
        {
            const auto deleteCurrent = onDelete;

            // A disallowed delete calls nothing but still falls through and closes the call-out.
            if (canDelete && deleteCurrent != nullptr)
                deleteCurrent();

            break;
        }

        case PresetEntryType::separator:
        case PresetEntryType::note:
            return;
    }

    // Reached after a preset, save or delete click, and closes only if the callbacks left this
    // content alive.
    if (safeThis != nullptr)
        safeThis->closeCallout();
}
} // namespace ZolDialog
