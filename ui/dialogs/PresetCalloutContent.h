#pragma once

#include "ui/dialogs/HoverListBox.h"
#include "ui/dialogs/PresetEntry.h"

#include <functional>
#include <map>
#include <vector>

namespace ZolDialog
{
/** The preset menu inside the editor's call-out box: a dark rounded panel with the list of folders, presets and the
    save and delete actions. A header click folds or unfolds its folder (the callout stays); a preset or an action
    goes to the editor through a callback and closes the callout. The callout follows the number of rows shown, up
    to 14. Message thread. */
class PresetCalloutContent : public juce::Component, public juce::ListBoxModel
{
public:
    /** Folder key -> expanded. Folders missing from it count as expanded. */
    using FolderState = std::map<juce::String, bool>;

    /** folderState may be null (the content then keeps its own); when given, it must outlive the content. */
    PresetCalloutContent (std::vector<PresetEntry> entries,
                          std::function<void (const juce::String&)> onPresetChosen,
                          std::function<void()> onSave,
                          std::function<void()> onDelete,
                          bool canDelete,
                          FolderState* folderState,
                          std::function<void()> onClose);
    ~PresetCalloutContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    /** Where the editor placed the callout (in the callout's parent) and how wide it is; kept when the content later
        resizes the callout. */
    void setAnchor (juce::Point<int> position, int width);

    bool isFolderExpanded (const PresetEntry& header) const;

    /** Folds or unfolds the header's folder and brings the header to the top of the view. */
    void toggleFolder (const PresetEntry& header);

    /** Asks the editor to close the callout, unless the content is gone already. */
    void closeCallout();

    const std::vector<PresetEntry>& getVisibleRows() const noexcept { return visibleRows; }
    HoverListBox& getList() noexcept { return list; }

    static constexpr int rowHeight = 28;
    static constexpr int maxVisibleRows = 14;
    static constexpr int listInset = 4;

    /** After a resize the box re-places itself around its target; the content puts it back this much later. */
    static constexpr int replaceDelayMs = 1;

private:
    FolderState& folders() noexcept { return folderState != nullptr ? *folderState : ownFolderState; }
    const FolderState& folders() const noexcept { return folderState != nullptr ? *folderState : ownFolderState; }

    void rebuildRows();
    void scrollToCurrentRow (int row);
    void updateCalloutSize();
    int firstCurrentPresetRow() const;

    void
    paintRowBackground (juce::Graphics& g, const PresetEntry& entry, int row, int width, int height, bool selected);
    void paintRowContent (juce::Graphics& g, const PresetEntry& entry, int width, int height);

    std::vector<PresetEntry> visibleRows;
    std::vector<PresetEntry> allEntries;
    FolderState* folderState = nullptr;
    FolderState ownFolderState;
    juce::String pendingScrollFolder;
    bool pendingScroll = false;
    juce::Point<int> anchorPosition;
    int anchorWidth = 1;
    bool anchorSet = false;
    std::function<void()> onClose;
    std::function<void (const juce::String&)> onPresetChosen;
    std::function<void()> onSave;
    std::function<void()> onDelete;
    bool canDelete = false;
    bool selectCurrentOnLayout = false;
    HoverListBox list { "PresetList", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};
} // namespace ZolDialog
