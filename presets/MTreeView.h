#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class MTreeView;

/** One node of the folder tree. The view reads and writes the layout numbers; the item decides
    what it shows and what it does when it is opened, clicked, dragged or dropped on. */
class MTreeViewItem : public juce::Component
{
public:
    using SelectCallback = std::function<void (const juce::File&)>;

    MTreeViewItem (const juce::File& folder, SelectCallback onSelect);
    ~MTreeViewItem() override;

    virtual bool mightContainSubItems();
    virtual juce::String getUniqueName() const;
    virtual void itemOpennessChanged (bool isNowOpen);
    virtual int getItemWidth() const;
    virtual bool canBeSelected() const;
    virtual std::unique_ptr<juce::Component> createItemComponent();
    virtual void paintItem (juce::Graphics&, int width, int height);
    virtual void paintOpenCloseButton (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour, bool isMouseOver);
    virtual void paintHorizontalConnectingLine (juce::Graphics&, const juce::Line<float>& line);
    virtual void paintVerticalConnectingLine (juce::Graphics&, const juce::Line<float>& line);
    virtual bool customComponentUsesMTreeViewMouseHandler() const;
    virtual void itemClicked (const juce::MouseEvent&);
    virtual void itemDoubleClicked (const juce::MouseEvent&);
    virtual void itemSelectionChanged (bool isNowSelected);
    virtual void ownerViewChanged (MTreeView* newOwner);
    virtual juce::String getTooltip();
    virtual juce::String getAccessibilityName();
    virtual juce::var getDragSourceDescription();
    virtual bool isInterestedInFileDrag (const juce::StringArray& files);
    virtual void filesDropped (const juce::StringArray& files, int insertIndex);
    virtual bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&);
    virtual void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex);

    /** True for the row of the Favorites path: the entry itself, and a real folder of that name
        made outside the browser, whose contents choosing it never lists. No drop goes into or
        beside such a row, so nothing lands where the browser cannot show it. */
    bool takesNoDrops() const;

    //==============================================================================
    /** Inserts a child; null is ignored, an index out of range appends. The item takes ownership. */
    void addSubItem (MTreeViewItem* newItem, int insertPosition = -1);
    /** Deletes every child, last first. */
    void removeAllSubItemsFromList();
    int getNumSubItems() const noexcept { return subItems.size(); }
    MTreeViewItem* getSubItem (int index) const noexcept { return subItems[index]; }
    MTreeViewItem* getParentItem() const noexcept { return parentItem; }

    MTreeView* getOwnerView() const noexcept { return ownerView; }
    void setOwnerView (MTreeView* newOwner) noexcept;

    bool isOpen() const noexcept;
    void setOpen (bool shouldBeOpen);
    bool isFullyOpen() const noexcept;

    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst);
    void deselectAllRecursively (MTreeViewItem* itemToIgnore);
    MTreeViewItem* getSelectedItemWithIndex (int index) noexcept;
    int countSelectedItemsRecursively (int depth) const noexcept;

    /** Levels below the top row: the number of ancestors, less one when the root row is hidden. */
    int getItemDepth() const noexcept;
    int getIndentX() const noexcept;
    int getRowNumberInTree() const noexcept;
    int getNumRows() const noexcept;
    bool isLastOfSiblings() const noexcept;
    int getIndexInParent() const noexcept;
    juce::Rectangle<int> getItemPosition (bool relativeToTreeViewTopLeft) const noexcept;
    void updatePositions (int newY);

    /** The item on the given row counted from this item's own row, or null. */
    MTreeViewItem* findItemOnRow (int rowsBelowThis) noexcept;

    //==============================================================================
    /** The openness of this item and its sub-items as "OPEN"/"CLOSED" elements keyed by unique
        name; null when there is nothing to restore. Lives only for the length of a refresh. */
    std::unique_ptr<juce::XmlElement> getOpennessState() const;
    void restoreOpennessState (const juce::XmlElement& state);

    /** Takes the item's openness when made and puts it back when it ends. */
    class OpennessRestorer
    {
    public:
        explicit OpennessRestorer (MTreeViewItem& itemToRestore);
        ~OpennessRestorer();

    private:
        MTreeViewItem& item;
        std::unique_ptr<juce::XmlElement> state;

        JUCE_DECLARE_NON_COPYABLE (OpennessRestorer)
    };

    /** True when the folder, with its links resolved, lies outside the presets folder (a link
        leads out). Such an item is closed until the user opens it, and lists one level then. */
    bool leadsOutside() const noexcept { return outside; }

    /** Whether a search for the target may open this item and look below it: always, unless the
        item leads out of the presets folder and the target does not lie below its path. */
    bool mayHoldInSearch (const juce::File& target) const;

    /** Whether the last opening left entries of the folder unread (it leads outside and holds
        more than PresetFiles::outsideEntriesRead entries). */
    bool isListingCut() const noexcept { return listingCut; }

    /** Rescans this item's folders now, then opens, selects and reveals the target folder. */
    void refreshWholeTreeAndSelect (const juce::File& target);
    /** Posts a rescan of the presets root that selects the target and keeps closed folders closed. */
    void refreshEntireTreeAsyncSelect (const juce::File& target);

    /** True for a folder drag description; sets the dragged folder. */
    static bool parseDirDrag (const juce::var& description, juce::File& folderOut);
    /** True for a presets drag description with at least one path; sets the dragged files. */
    static bool parseFilesDrag (const juce::var& description, juce::Array<juce::File>& filesOut);

    //==============================================================================
    /** Height of the item's own row and width of its area (negative: up to the view's right
        edge); the owner writes them directly. */
    int itemHeight = 20;
    int itemWidth = 50;

    const juce::File folder;
    SelectCallback onSelect;

protected:
    /** Asks the view, when there is one, to lay its rows out again. */
    void treeHasChanged() const;

private:
    friend class MTreeView;
    friend class MTreeItemFoldersFirstNaturalComparator;

    MTreeViewItem (const juce::File& folder, SelectCallback onSelect, const juce::String& canonicalPresetsRoot, bool listedAsFolder);

    enum class Openness
    {
        opennessDefault,
        opennessClosed,
        opennessOpen
    };

    void setOpenness (Openness newState);
    bool opensByDefault() const noexcept;
    bool showsDefaultOpenness() const noexcept;
    MTreeViewItem* getTopLevelItem() noexcept;
    MTreeViewItem* searchFor (const juce::File& target);
    juce::Array<juce::File> listVisibleSubFolders (bool stopAtFirst, bool* cut = nullptr) const;
    bool isLinkBackToAncestor() const noexcept;
    bool acceptsDropsHere() const;
    void dropFolder (const juce::File& source, bool copy);
    void dropPresets (const juce::Array<juce::File>& files, bool copy);

    MTreeView* ownerView = nullptr;
    MTreeViewItem* parentItem = nullptr;
    juce::OwnedArray<MTreeViewItem> subItems;
    Openness openness = Openness::opennessDefault;
    int y = 0;
    int totalHeight = 0;
    int totalWidth = 0;
    bool selected = false;

    // The folder with every link resolved, so that a link back to an ancestor is not descended.
    const juce::String canonicalFolder;

    // The presets folder resolved, handed down the tree so that it is resolved once per build.
    const juce::String canonicalPresetsRoot;

    // A link that leads out may reach a tree of any size, a whole disk or a network share: such
    // an item is walked only as far as the user opens it, and each listing is bounded.
    const bool outside;

    // Listed from a folder that leads outside, which said that this is a folder: the sort takes
    // that answer instead of asking the disk again for every comparison.
    const bool listedAsFolder;

    // Outside items only: whether sub-folders were found, kept from the first look.
    std::optional<bool> hasSubFolders;
    bool listingCut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTreeViewItem)
};

/** The hidden top item: it holds the Favorites entry and the presets root, and lists nothing. */
class SuperRootItem : public MTreeViewItem
{
public:
    SuperRootItem();

    juce::String getUniqueName() const override { return "superRoot"; }
    bool mightContainSubItems() override { return true; }
    void itemOpennessChanged (bool) override {}
    void paintItem (juce::Graphics&, int, int) override {}
};

/** The Favorites entry: it stands for the reserved FAV path, which the browser takes as the
    order to list the favourites. */
class FavoritesTreeItem : public MTreeViewItem
{
public:
    explicit FavoritesTreeItem (SelectCallback onSelect);

    static constexpr const char* uniqueName = "virtual:FAVORITES";

    juce::String getUniqueName() const override { return uniqueName; }
    bool mightContainSubItems() override { return false; }
    void paintItem (juce::Graphics&, int width, int height) override;

    // No folder to the user, even when one named FAV was made there outside the browser: a
    // drop would vanish into it, since choosing the entry lists the favourites, and a drag
    // would carry that folder off.
    juce::var getDragSourceDescription() override { return {}; }
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override { return false; }
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int) override {}
    void filesDropped (const juce::StringArray&, int) override {}
};

/** The last row of a folder whose listing was cut short: a note, never a folder. */
class ListingCutNoteItem : public MTreeViewItem
{
public:
    ListingCutNoteItem();

    static constexpr const char* text = "More entries not listed";

    juce::String getUniqueName() const override { return {}; }
    bool mightContainSubItems() override { return false; }
    void itemOpennessChanged (bool) override {}
    bool canBeSelected() const override { return false; }
    void itemClicked (const juce::MouseEvent&) override {}
    juce::String getTooltip() override { return text; }
    void paintItem (juce::Graphics&, int width, int height) override;
};

/** Orders sibling items: folders first, then by name with digit runs compared as numbers,
    ignoring the case of A to Z. */
class MTreeItemFoldersFirstNaturalComparator
{
public:
    static int compareElements (const MTreeViewItem* first, const MTreeViewItem* second);
    static int compareNames (const juce::String& first, const juce::String& second);
};

//==============================================================================
/** The scrolling folder tree. It never owns its items; every key goes to onKeyPress. */
class MTreeView : public juce::Component,
                  public juce::SettableTooltipClient,
                  public juce::FileDragAndDropTarget,
                  public juce::DragAndDropTarget
{
public:
    explicit MTreeView (const juce::String& componentNameToUse = {});
    ~MTreeView() override;

    /** Installs a new root without taking ownership, and lays the tree out at once. */
    void setRootItem (MTreeViewItem* newRootItem);
    MTreeViewItem* getRootItem() const noexcept { return rootItem; }

    void setRootItemVisible (bool shouldBeVisible);
    bool isRootItemVisible() const noexcept { return rootItemVisible; }
    void setDefaultOpenness (bool isOpenByDefault);
    bool areItemsOpenByDefault() const noexcept { return defaultOpenness; }
    void setIndentSize (int newIndentSize);
    int getIndentSize() const noexcept;
    bool areOpenCloseButtonsVisible() const noexcept { return openCloseButtonsVisible; }
    bool isMultiSelectEnabled() const noexcept { return multiSelectEnabled; }

    int getNumRowsInTree() const noexcept;
    MTreeViewItem* getItemOnRow (int index) const noexcept;
    /** The item whose row lies under this y, in the view's coordinates; only shown rows count. */
    MTreeViewItem* getItemAt (int yInView) const noexcept;
    MTreeViewItem* getSelectedItem (int index) const noexcept;
    int getNumSelectedItems (int maximumDepthToSearchTo = -1) const noexcept;

    void moveSelectedRow (int delta);
    void moveByPages (int numPages);
    bool toggleOpenSelectedItem();
    void scrollToKeepItemVisible (const MTreeViewItem* item);

    juce::Viewport* getViewport() const noexcept;

    /** The component that shows the item's row, when it has one. */
    juce::Component* getItemComponent (const MTreeViewItem* item) const noexcept;

    enum ColourIds
    {
        backgroundColourId = 0x1000500,
        linesColourId = 0x1000501,
        dragAndDropIndicatorColourId = 0x1000502,
        selectedItemBackgroundColourId = 0x1000503,
        oddItemsColourId = 0x1000504,
        evenItemsColourId = 0x1000505
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour, bool isItemOpen, bool isMouseOver) = 0;
        virtual bool areLinesDrawnForMTreeView (MTreeView&) = 0;
        virtual int getMTreeViewIndentSize (MTreeView&) = 0;
    };

    //==============================================================================
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void colourChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** Called with every key pressed while the tree or its viewport has the focus. */
    std::function<bool (const juce::KeyPress&)> onKeyPress;

    /** Called when a drop has moved a preset or a folder (a copy is no move), with its old and
        its new path, before the drop lists the target folder. */
    std::function<void (const juce::File& from, const juce::File& to)> onEntryMoved;

    class MTreeViewport;
    class ContentComponent;
    class ItemComponent;
    struct InsertPoint;
    class InsertPointHighlight;
    class TargetGroupHighlight;

private:
    friend class MTreeViewItem;

    /** Merges into one deferred relayout, after which the item to keep visible, if any, is scrolled to. */
    void requestRelayout();
    /** Where the view must stand for the item's row to show whole; none when it already does. */
    std::optional<juce::Point<int>> viewPositionShowing (const MTreeViewItem& item) const;
    ContentComponent& getContent() const noexcept;
    void itemBeingDeleted (const MTreeViewItem*);
    const MTreeViewItem* findItemForComponent (const juce::Component&) const noexcept;

    void handleDrag (const juce::StringArray& files, const SourceDetails&);
    void handleDrop (const juce::StringArray& files, const SourceDetails&);
    void showDragHighlight (const InsertPoint&);
    void hideDragHighlight() noexcept;

    std::unique_ptr<MTreeViewport> viewport;
    MTreeViewItem* rootItem = nullptr;
    // Scrolled to once the pending relayout has placed every row: sizes and openness may still
    // change before it, which would leave a position worked out at once short of the row.
    const MTreeViewItem* itemToKeepVisible = nullptr;
    std::unique_ptr<InsertPointHighlight> dragInsertPointHighlight;
    std::unique_ptr<TargetGroupHighlight> dragTargetGroupHighlight;
    int indentSize = -1;
    bool defaultOpenness = false;
    bool rootItemVisible = true;
    bool multiSelectEnabled = false;
    bool openCloseButtonsVisible = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTreeView)
};
