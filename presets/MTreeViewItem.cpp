/*
 * Builds and drives a folder tree for a preset browser. Each item shows one folder, lists its
 * visible sub-folders as child items when it opens, and passes its folder to a select callback
 * when chosen. addSubItem and setOwnerView give every child its parent and owner view, and
 * openness, selection, row numbers and layout are then worked out recursively over subItems. Items
 * whose canonical path lies outside the presets root stay closed by default, cache whether they
 * hold sub-folders, read a bounded number of entries and add a note item when that listing was
 * cut. Openness can be saved to XML and restored, and the refresh methods rebuild a listing,
 * restore openness, then search for and select a target folder.
 */
#include "MTreeView.h"

#include "state/PresetFiles.h"
#include "state/ProductPaths.h"

#include <limits>

namespace
{
// An empty path stays empty instead of being resolved, so items with no folder, such as the super
// root or the note, count as unresolved and are never outside.
juce::String canonicalOrEmpty (const juce::File& f)
{
    return f.getFullPathName().isEmpty() ? juce::String() : ProductPaths::canonicalPath (f);
}
} // namespace

// The presets root is resolved only for an item that has a folder. knownFolder false leaves the
// comparator to ask the disk whether this item is a folder.
MTreeViewItem::MTreeViewItem (const juce::File& folderToShow, SelectCallback selectCallback)
    : MTreeViewItem (folderToShow,
                     std::move (selectCallback),
                     folderToShow.getFullPathName().isEmpty() ? juce::String() : ProductPaths::canonicalPath (ProductPaths::presetsFolder()),
                     false)
{
}

// presetsRoot is handed unchanged from parent to child in itemOpennessChanged, so the whole tree
// compares against one canonical root. Children get knownFolder equal to their parent's outside
// flag.
MTreeViewItem::MTreeViewItem (const juce::File& folderToShow, SelectCallback selectCallback, const juce::String& presetsRoot, bool knownFolder)
    : folder (folderToShow),
      onSelect (std::move (selectCallback)),
      canonicalFolder (canonicalOrEmpty (folderToShow)),
      canonicalPresetsRoot (presetsRoot),
      // An item that cannot be resolved lists nothing anyway, and one without a presets folder
      // to compare with is taken as it always was.
      outside (canonicalFolder.isNotEmpty() && presetsRoot.isNotEmpty() && ! ProductPaths::isSameOrInside (canonicalFolder, presetsRoot)),
      listedAsFolder (knownFolder)
{
}

MTreeViewItem::~MTreeViewItem()
{
    // Detaching from the view comes first, so the view holds no pointer to this item once it is
    // gone.
    if (ownerView != nullptr)
    {
        // An owner that forgot to take its root out would leave the view pointing at freed memory.
        if (ownerView->getRootItem() == this)
            ownerView->setRootItem (nullptr);
        else
            ownerView->itemBeingDeleted (this);
    }

    // Children are removed from the last index down, so the indices still to be visited stay
    // valid.
    for (int i = subItems.size(); --i >= 0;)
        subItems.remove (i);
}

//==============================================================================
bool MTreeViewItem::mightContainSubItems()
{
    // Items inside the presets folder scan afresh on each call, but with stopAtFirst set, so the
    // scan ends at the first visible sub-folder.
    if (! outside)
        return ! listVisibleSubFolders (true).isEmpty();

    // Asked on every paint of the row: a far folder, perhaps on a slow disk, is looked at once.
    // Only the entries that opening would read count: with no folder among them, opening would
    // show nothing but the note.
    if (! hasSubFolders.has_value())
        hasSubFolders = ! listVisibleSubFolders (true).isEmpty();

    return *hasSubFolders;
}

juce::String MTreeViewItem::getUniqueName() const { return folder.getFullPathName(); }

void MTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    if (! isNowOpen)
        return;

    // Every child whose unique name differs from FavoritesTreeItem::uniqueName is dropped, so
    // reopening keeps that entry and lists the rest again from disk.
    for (int i = subItems.size(); --i >= 0;)
    {
        if (subItems.getUnchecked (i)->getUniqueName() != FavoritesTreeItem::uniqueName)
        {
            subItems.remove (i);
            treeHasChanged();
        }
    }

    // With the view's default openness on, each new item opens as it is added and lists its own
    // sub-folders: the scan runs depth first. It stops at items that lead out of the presets
    // folder, which stay closed until the user opens them.
    bool cut = false;
    // cut receives visitFolder's result, which tells whether the entry limit for outside items
    // ended the listing.
    const auto subFolders = listVisibleSubFolders (false, &cut);

    // Children share the callback and the canonical root. Children of an outside item are marked
    // as listed folders, so sorting them makes no further isDirectory call.
    for (const auto& subFolder : subFolders)
        addSubItem (new MTreeViewItem (subFolder, onSelect, canonicalPresetsRoot, outside), -1);

    if (outside)
    {
        // Opening refreshes the cached answer that mightContainSubItems gives for this item, and
        // records whether its listing was cut.
        hasSubFolders = ! subFolders.isEmpty();
        listingCut = cut;

        // The note follows folders that were listed, and never stands alone under an item
        // that offers no opening.
        if (cut && ! subFolders.isEmpty())
            addSubItem (new ListingCutNoteItem(), -1);
    }

    if (ownerView != nullptr)
    {
        if (auto* parent = ownerView->getParentComponent())
        {
            // The parent is resized later on the message thread, once this change is done. The
            // SafePointer skips the call if the parent was deleted in the meantime.
            juce::MessageManager::callAsync ([safeParent = juce::Component::SafePointer<juce::Component> (parent)] {
                if (safeParent != nullptr)
                    safeParent->resized();
            });
        }
    }

    // The comparator puts folders first, then orders names naturally. The note item has an empty
    // path, so it never counts as a folder and sorts after all listed folders.
    if (subItems.size() >= 2)
    {
        MTreeItemFoldersFirstNaturalComparator comparator;
        subItems.sort (comparator, true);
    }
}

int MTreeViewItem::getItemWidth() const { return itemWidth; }
bool MTreeViewItem::canBeSelected() const { return true; }
std::unique_ptr<juce::Component> MTreeViewItem::createItemComponent() { return nullptr; }

void MTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    // Without a view the indent falls back to 8. For an indent of 16 the guide line is drawn at x
    // = 8 and the name starts at x = 21.
    const int indent = ownerView != nullptr ? ownerView->getIndentSize() : 8;
    const int lineX = (int) (0.5f * (float) indent);

    g.setFont (juce::Font (0.9f * (float) height));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.drawLine ((float) lineX, 0.0f, (float) lineX, (float) height);

    if (selected)
    {
        g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x80));
        g.fillRect (0, 0, width, height);
    }

    g.setColour (juce::Colours::white);
    g.drawText (folder.getFileName(), indent + 5, 0, juce::jmax (width, 0), height, juce::Justification::centredLeft, true);
}

void MTreeViewItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour, bool isMouseOver)
{
    // The plus/minus box is drawn only when the view's look and feel implements TreeView's drawing
    // methods. Otherwise nothing is drawn.
    if (ownerView != nullptr)
        if (auto* lf = dynamic_cast<juce::TreeView::LookAndFeelMethods*> (&ownerView->getLookAndFeel()))
            lf->drawTreeviewPlusMinusBox (g, area, backgroundColour, isOpen(), isMouseOver);
}

void MTreeViewItem::paintHorizontalConnectingLine (juce::Graphics& g, const juce::Line<float>& line)
{
    if (ownerView != nullptr)
    {
        g.setColour (ownerView->findColour (MTreeView::linesColourId));
        g.drawLine (line);
    }
}

void MTreeViewItem::paintVerticalConnectingLine (juce::Graphics& g, const juce::Line<float>& line)
{
    // Vertical connecting lines share the horizontal lines' colour and drawing.
    paintHorizontalConnectingLine (g, line);
}

bool MTreeViewItem::customComponentUsesMTreeViewMouseHandler() const { return false; }

void MTreeViewItem::itemClicked (const juce::MouseEvent&)
{
    // With a parent, only the siblings are cleared here, and setSelected below clears the rest of
    // the tree. A top-level item clears the whole tree itself.
    if (parentItem != nullptr)
    {
        for (auto* sibling : parentItem->subItems)
            sibling->setSelected (false, false);
    }
    else
    {
        getTopLevelItem()->deselectAllRecursively (nullptr);
    }

    // Deselected just above, the item is always newly selected here, and its selection
    // handler hands the folder to onSelect: once per click, so the folder is listed once.
    setSelected (true, true);
}

void MTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    // For an outside item this uses the cached answer, so a double click reads the disk at most
    // once before the first opening.
    if (mightContainSubItems())
        setOpen (! isOpen());
}

void MTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    // Only a newly selected item reports its folder. Deselection calls nothing, and an item
    // without a callback, such as the note, reports nothing.
    if (isNowSelected && onSelect)
        onSelect (folder);
}

void MTreeViewItem::ownerViewChanged (MTreeView*) {}
juce::String MTreeViewItem::getTooltip() { return {}; }

juce::String MTreeViewItem::getAccessibilityName()
{
    const auto tooltip = getTooltip();

    if (tooltip.isNotEmpty())
        return tooltip;

    // This class's tooltip is empty, so the name falls back to depth and index, for example "Level
    // 1 row 2" for the third child of a top-level folder.
    return "Level " + juce::String (getItemDepth()) + " row " + juce::String (getIndexInParent());
}

//==============================================================================
juce::Array<juce::File> MTreeViewItem::listVisibleSubFolders (bool stopAtFirst, bool* cut) const
{
    juce::Array<juce::File> found;

    // Items without a path and links back to a containing folder list nothing. That keeps the
    // depth-first opening scan from looping through such a link.
    if (folder.getFullPathName().isEmpty() || isLinkBackToAncestor())
        return found;

    // Beyond a leading full stop this platform has no hidden flag for folders. A folder whose
    // name is not UTF-8 is left out: the framework's paths of the presets below it would
    // split at the wrong places, so no command could be trusted to reach the right file.
    const auto limit = outside ? PresetFiles::outsideEntriesRead : std::numeric_limits<size_t>::max();
    // Returning true keeps the visit going. Returning false after the first folder ends a probe
    // made with stopAtFirst. Items inside the presets folder read with no limit.
    const bool limitReached = PresetFiles::visitFolder (folder, limit, [&found, stopAtFirst] (const PresetFiles::Entry& entry) {
        if (! entry.isFolder || ! entry.validName || entry.name.startsWithChar ('.'))
            return true;

        found.add (entry.file);
        return ! stopAtFirst;
    });

    if (cut != nullptr)
        *cut = limitReached;

    return found;
}

bool MTreeViewItem::isLinkBackToAncestor() const noexcept
{
    // An item with no canonical path is never taken for a link. Otherwise any ancestor with the
    // same canonical path makes it one.
    if (canonicalFolder.isEmpty())
        return false;

    for (auto* ancestor = parentItem; ancestor != nullptr; ancestor = ancestor->parentItem)
        if (ancestor->canonicalFolder == canonicalFolder)
            return true;

    return false;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> MTreeViewItem::getOpennessState() const
{
    // A null result means the item is as the default leaves it, so the saved state records only
    // departures from the default. An item without a unique name saves nothing.
    const auto name = getUniqueName();

    if (name.isEmpty())
        return nullptr;

    const bool openByDefault = ownerView != nullptr && ownerView->areItemsOpenByDefault();
    std::unique_ptr<juce::XmlElement> state;

    if (isOpen())
    {
        // In a view that opens items by default, an open subtree that matches the default in full
        // saves nothing at all.
        if (openByDefault && showsDefaultOpenness())
            return nullptr;

        state = std::make_unique<juce::XmlElement> ("OPEN");

        // Children that return null are left out, and restoreOpennessState sets them back to the
        // default.
        for (auto* child : subItems)
            if (auto childState = child->getOpennessState())
                state->addChildElement (childState.release());
    }
    else
    {
        // A closed item that leads outside is as its default leaves it.
        if ((ownerView != nullptr && ! openByDefault) || (openByDefault && outside))
            return nullptr;

        state = std::make_unique<juce::XmlElement> ("CLOSED");
    }

    state->setAttribute ("id", name);
    return state;
}

void MTreeViewItem::restoreOpennessState (const juce::XmlElement& state)
{
    if (state.getTagName().equalsIgnoreCase ("CLOSED"))
    {
        setOpen (false);
        return;
    }

    if (! state.getTagName().equalsIgnoreCase ("OPEN"))
        return;

    setOpen (true);

    // Each saved child id is matched to at most one current child. Children without a saved entry
    // go back to the default openness.
    juce::Array<MTreeViewItem*> unmatched;

    for (auto* child : subItems)
        unmatched.add (child);

    for (auto* childState : state.getChildIterator())
    {
        const auto id = childState->getStringAttribute ("id");

        for (auto* candidate : unmatched)
        {
            if (candidate->getUniqueName() == id)
            {
                candidate->restoreOpennessState (*childState);
                // A matched child leaves the list, so a duplicate id cannot restore the same child
                // twice.
                unmatched.removeFirstMatchingValue (candidate);
                break;
            }
        }
    }

    for (auto* child : unmatched)
        child->setOpenness (Openness::opennessDefault);
}

// Takes the openness state when constructed and applies it back when destroyed, so opening or
// closing done in between is undone.
MTreeViewItem::OpennessRestorer::OpennessRestorer (MTreeViewItem& itemToRestore)
    : item (itemToRestore),
      state (itemToRestore.getOpennessState())
{
}

MTreeViewItem::OpennessRestorer::~OpennessRestorer()
{
    if (state != nullptr)
        item.restoreOpennessState (*state);
}

//==============================================================================
bool MTreeViewItem::mayHoldInSearch (const juce::File& target) const
{
    // Items inside the presets folder are always searched. An outside item is entered only when
    // the target's path starts with its own path plus a separator: /a/b admits /a/b/c but not
    // /a/bc.
    if (! outside)
        return true;

    // Paths below an item always extend its own, so a target elsewhere cannot lie below it.
    const auto path = folder.getFullPathName();
    return target.getFullPathName().startsWith (path.endsWithChar ('/') ? path : path + "/");
}

MTreeViewItem* MTreeViewItem::searchFor (const juce::File& target)
{
    // Paths are compared as full path strings, not canonically.
    if (folder.getFullPathName() == target.getFullPathName())
        return this;

    if (! mayHoldInSearch (target))
        return nullptr;

    // Opening lists the children through itemOpennessChanged. The search is depth first and the
    // first match wins, and every item it descends into stays open.
    setOpen (true);

    for (int i = 0; i < subItems.size(); ++i)
        if (auto* found = subItems.getUnchecked (i)->searchFor (target))
            return found;

    return nullptr;
}

void MTreeViewItem::refreshWholeTreeAndSelect (const juce::File& target)
{
    if (ownerView == nullptr)
        return;

    // Order matters: save openness, open, clear the children, list them again, restore openness,
    // and only then search for the target.
    const auto state = getOpennessState();
    setOpen (true);
    removeAllSubItemsFromList();
    itemOpennessChanged (true);

    if (state != nullptr)
        restoreOpennessState (*state);

    treeHasChanged();

    MTreeViewItem* found = nullptr;

    if (folder.getFullPathName() == target.getFullPathName())
    {
        found = this;
    }
    else
    {
        auto* start = this;
        auto* root = ownerView->getRootItem();

        // The root's second child is taken as the presets root. When it is the target itself, the
        // search starts there instead of from this item.
        if (root != nullptr && root->getNumSubItems() >= 2
            && root->getSubItem (1)->folder.getFullPathName() == target.getFullPathName())
            start = root->getSubItem (1);

        found = start->searchFor (target);
    }

    if (found == nullptr)
        return;

    found->setOpen (true);
    // Selecting the found item also calls onSelect for it through itemSelectionChanged.
    found->setSelected (true, true);
    ownerView->scrollToKeepItemVisible (found);

    if (auto* parent = ownerView->getParentComponent())
        parent->resized();
}

void MTreeViewItem::refreshEntireTreeAsyncSelect (const juce::File& target)
{
    if (ownerView == nullptr)
        return;

    // Items may be gone by the time this runs: the presets root is found afresh through the view.
    juce::MessageManager::callAsync ([safeView = juce::Component::SafePointer<MTreeView> (ownerView), target] {
        if (safeView == nullptr)
            return;

        // The parent is captured as a SafePointer so the resize at the end is skipped if the
        // parent was deleted.
        juce::Component::SafePointer<juce::Component> parent (safeView->getParentComponent());
        auto* root = safeView->getRootItem();

        // With fewer than two root children nothing is rebuilt, but the parent is still resized.
        if (root != nullptr && root->getNumSubItems() >= 2)
        {
            auto* presetsRoot = root->getSubItem (1);
            const auto state = presetsRoot->getOpennessState();
            presetsRoot->setOpen (true);
            presetsRoot->removeAllSubItemsFromList();
            presetsRoot->itemOpennessChanged (true);
            presetsRoot->treeHasChanged();

            if (auto* found = presetsRoot->searchFor (target))
            {
                found->setOpen (true);
                found->setSelected (true, true);
                safeView->scrollToKeepItemVisible (found);
            }

            // Applied last, so every folder the user had closed is closed again, the target too.
            if (state != nullptr)
                presetsRoot->restoreOpennessState (*state);
        }

        if (parent != nullptr)
            parent->resized();
    });
}

//==============================================================================
SuperRootItem::SuperRootItem() : MTreeViewItem ({}, {}) {}

FavoritesTreeItem::FavoritesTreeItem (SelectCallback selectCallback)
    : MTreeViewItem (ProductPaths::favouritesEntry(), std::move (selectCallback))
{
}

// The note has no folder and no callback, so it lists nothing, is never a folder when sorted, and
// selecting it reports nothing.
ListingCutNoteItem::ListingCutNoteItem() : MTreeViewItem ({}, {}) {}

void ListingCutNoteItem::paintItem (juce::Graphics& g, int width, int height)
{
    const int indent = getOwnerView() != nullptr ? getOwnerView()->getIndentSize() : 8;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    // The note is drawn in italics at 0.8 of the row height, dimmer than folder names, and starts
    // at the same indent + 5 as folder names.
    g.setFont (juce::Font (0.8f * (float) height, juce::Font::italic));
    g.drawText (text, indent + 5, 0, juce::jmax (width, 0), height, juce::Justification::centredLeft, true);
}

void FavoritesTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (getOwnerView() != nullptr && isSelected())
    {
        g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x80));
        g.fillRect (0, 0, width, height);
    }

    g.setColour (juce::Colours::yellow);
    g.setFont (juce::Font (0.9f * (float) height));
    // The label starts at 12% of the row width, for example x = 24 for a 200-pixel row.
    g.drawText ("Favorites", (int) (0.12f * (float) width), 0, juce::jmax (width, 0), height, juce::Justification::centredLeft, true);
}

//==============================================================================
int MTreeItemFoldersFirstNaturalComparator::compareElements (const MTreeViewItem* first, const MTreeViewItem* second)
{
    auto isFolder = [] (const MTreeViewItem* item) {
        // An item without a path is never a folder. listedAsFolder spares a disk query for
        // children of outside items.
        return item->folder.getFullPathName().isNotEmpty() && (item->listedAsFolder || item->folder.isDirectory());
    };

    const bool firstIsFolder = isFolder (first);

    // Folders sort before other items, and only items of the same kind are compared by name.
    if (firstIsFolder != isFolder (second))
        return firstIsFolder ? -1 : 1;

    return compareNames (first->folder.getFileName(), second->folder.getFileName());
}

int MTreeItemFoldersFirstNaturalComparator::compareNames (const juce::String& first, const juce::String& second)
{
    // Names are ordered naturally: runs of digits are compared as numbers and other characters one
    // at a time. "Kick2" sorts before "Kick10", because after "Kick" the run 2 is less than the
    // run 10.
    auto isDigit = [] (juce::juce_wchar c) {
        return c >= '0' && c <= '9';
    };

    auto toLower = [] (juce::juce_wchar c) {
        // Only ASCII letters are folded, so "a" and "A" are equal, while other characters compare
        // by code point.
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    };

    // A run of any length is read modulo 2^64, so a very long number cannot overflow.
    auto readNumber = [&isDigit] (juce::String::CharPointerType& p) {
        // Leading zeros are skipped, so the runs "007" and "7" both read as 7 and the comparison
        // moves on past them.
        while (*p == '0')
            ++p;

        juce::uint64 value = 0;

        for (; isDigit (*p); ++p)
            value = value * 10u + (juce::uint64) (*p - '0');

        return (juce::int64) value;
    };

    auto a = first.getCharPointer();
    auto b = second.getCharPointer();

    for (;;)
    {
        // A name that is a prefix of the other sorts first: "Bass" before "Bass 2". Equal names
        // give 0.
        if (a.isEmpty())
            return b.isEmpty() ? 0 : -1;

        if (b.isEmpty())
            return 1;

        if (isDigit (*a) && isDigit (*b))
        {
            const auto numberA = readNumber (a);
            const auto numberB = readNumber (b);

            if (numberA != numberB)
                return numberA < numberB ? -1 : 1;

            continue;
        }

        const auto charA = toLower (*a);
        const auto charB = toLower (*b);

        if (charA != charB)
            return charA < charB ? -1 : 1;

        ++a;
        ++b;
    }
}

//==============================================================================
void MTreeViewItem::addSubItem (MTreeViewItem* newItem, int insertPosition)
{
    // A null item is ignored. Otherwise the new item joins this view and parent with cleared
    // layout, which the next updatePositions fills in.
    if (newItem == nullptr)
        return;

    newItem->setOwnerView (ownerView);
    newItem->y = 0;
    newItem->totalHeight = 0;
    newItem->totalWidth = 0;
    newItem->itemWidth = newItem->getItemWidth();
    newItem->parentItem = this;

    // A negative or too large position appends the item at the end.
    if (insertPosition < 0 || insertPosition > subItems.size())
        insertPosition = subItems.size();

    subItems.insert (insertPosition, newItem);
    treeHasChanged();

    // An item that is open by default lists its children at once. This is what drives the
    // depth-first scan on opening.
    if (newItem->isOpen())
        newItem->itemOpennessChanged (true);
}

void MTreeViewItem::removeAllSubItemsFromList()
{
    // Each removal requests its own relayout.
    for (int i = subItems.size(); --i >= 0;)
    {
        subItems.remove (i);
        treeHasChanged();
    }
}

void MTreeViewItem::setOwnerView (MTreeView* newOwner) noexcept
{
    ownerView = newOwner;

    // The owner is pushed down the whole subtree, so every descendant reaches the same view.
    for (auto* child : subItems)
        child->setOwnerView (newOwner);

    ownerViewChanged (newOwner);
}

void MTreeViewItem::treeHasChanged() const
{
    // Without a view there is nothing to relayout.
    if (ownerView != nullptr)
        ownerView->requestRelayout();
}

//==============================================================================
bool MTreeViewItem::isOpen() const noexcept
{
    // The default resolves through opensByDefault: open only with a view that opens items by
    // default, and only for items that are not outside.
    if (openness == Openness::opennessDefault)
        return opensByDefault();

    return openness == Openness::opennessOpen;
}

bool MTreeViewItem::opensByDefault() const noexcept
{
    return ownerView != nullptr && ownerView->areItemsOpenByDefault() && ! outside;
}

// isFullyOpen() as the default openness leaves it: items that lead outside closed.
bool MTreeViewItem::showsDefaultOpenness() const noexcept
{
    // A closed item matches the default only when it is outside. An open outside item never
    // matches. An open inside item matches when all of its children do.
    if (! isOpen())
        return outside;

    if (outside)
        return false;

    for (auto* child : subItems)
        if (! child->showsDefaultOpenness())
            return false;

    return true;
}

void MTreeViewItem::setOpenness (Openness newState)
{
    // Effective openness is compared before and after, so making an item that is already open by
    // default explicitly open triggers no relisting.
    const bool wasOpen = isOpen();
    openness = newState;
    const bool nowOpen = isOpen();

    if (wasOpen != nowOpen)
    {
        treeHasChanged();
        itemOpennessChanged (nowOpen);
    }
}

void MTreeViewItem::setOpen (bool shouldBeOpen)
{
    if (isOpen() != shouldBeOpen)
        setOpenness (shouldBeOpen ? Openness::opennessOpen : Openness::opennessClosed);
}

bool MTreeViewItem::isFullyOpen() const noexcept
{
    // True only when this item and every descendant are open.
    if (! isOpen())
        return false;

    for (auto* child : subItems)
        if (! child->isFullyOpen())
            return false;

    return true;
}

//==============================================================================
MTreeViewItem* MTreeViewItem::getTopLevelItem() noexcept
{
    auto* top = this;

    // Follows parent pointers up to the item that has none.
    while (top->parentItem != nullptr)
        top = top->parentItem;

    return top;
}

void MTreeViewItem::setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst)
{
    // A request to select an item that cannot be selected is ignored, and other items then keep
    // their selection.
    if (shouldBeSelected && ! canBeSelected())
        return;

    // Other items are cleared before the equality check, so selecting an already selected item
    // still clears the rest.
    if (deselectOtherItemsFirst)
        getTopLevelItem()->deselectAllRecursively (this);

    if (shouldBeSelected == selected)
        return;

    selected = shouldBeSelected;

    if (ownerView != nullptr)
    {
        ownerView->repaint();

        // The selected row takes accessibility focus, and the view announces that the selection
        // changed.
        if (selected)
            if (auto* row = ownerView->getItemComponent (this))
                if (auto* handler = row->getAccessibilityHandler())
                    handler->grabFocus();

        if (auto* handler = ownerView->getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::rowSelectionChanged);
    }

    // Reached only when the state really changed, so onSelect runs once per new selection.
    itemSelectionChanged (shouldBeSelected);
}

void MTreeViewItem::deselectAllRecursively (MTreeViewItem* itemToIgnore)
{
    if (this != itemToIgnore)
        setSelected (false, false);

    for (auto* child : subItems)
        child->deselectAllRecursively (itemToIgnore);
}

MTreeViewItem* MTreeViewItem::getSelectedItemWithIndex (int index) noexcept
{
    // Selected items are counted in pre-order: a selected item is index 0 of its own subtree, and
    // its descendants follow.
    if (selected)
    {
        if (index == 0)
            return this;

        --index;
    }

    for (auto* child : subItems)
    {
        if (auto* found = child->getSelectedItemWithIndex (index))
            return found;

        // A depth of -1 never reaches 0, so the whole child subtree is counted before the index
        // moves past it.
        index -= child->countSelectedItemsRecursively (-1);
    }

    return nullptr;
}

int MTreeViewItem::countSelectedItemsRecursively (int depth) const noexcept
{
    int count = selected ? 1 : 0;

    // A depth of 0 counts only this item, and a negative depth counts the whole subtree.
    if (depth != 0)
        for (auto* child : subItems)
            count += child->countSelectedItemsRecursively (depth - 1);

    return count;
}

//==============================================================================
int MTreeViewItem::getItemDepth() const noexcept
{
    if (ownerView == nullptr)
        return 0;

    int ancestors = 0;

    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        ++ancestors;

    // With a hidden root its children have depth 0, for example a grandchild of the root has depth
    // 1.
    return ancestors - (ownerView->isRootItemVisible() ? 0 : 1);
}

int MTreeViewItem::getIndentX() const noexcept
{
    if (ownerView == nullptr)
        return 0;

    // With the root and the buttons both visible, an item with two ancestors sits at 3 indents.
    int levels = ownerView->isRootItemVisible() ? 1 : 0;

    if (! ownerView->areOpenCloseButtonsVisible())
        --levels;

    for (auto* p = parentItem; p != nullptr; p = p->parentItem)
        ++levels;

    return levels * ownerView->getIndentSize();
}

int MTreeViewItem::getRowNumberInTree() const noexcept
{
    if (parentItem == nullptr || ownerView == nullptr)
        return 0;

    // An item under a closed parent has no row of its own and reports its parent's row.
    if (! parentItem->isOpen())
        return parentItem->getRowNumberInTree();

    int row = parentItem->getRowNumberInTree() + 1;

    // When the root is hidden, its children start at row 0 rather than row 1.
    if (parentItem->parentItem == nullptr && ! ownerView->isRootItemVisible())
        --row;

    for (auto* sibling : parentItem->subItems)
    {
        if (sibling == this)
            break;

        row += sibling->getNumRows();
    }

    return row;
}

int MTreeViewItem::getNumRows() const noexcept
{
    // A closed item takes one row, and an open one adds the rows of every child subtree.
    int rows = 1;

    if (isOpen())
        for (auto* child : subItems)
            rows += child->getNumRows();

    return rows;
}

bool MTreeViewItem::isLastOfSiblings() const noexcept
{
    // The root counts as last of its siblings.
    return parentItem == nullptr || parentItem->subItems.getLast() == this;
}

int MTreeViewItem::getIndexInParent() const noexcept
{
    return parentItem == nullptr ? 0 : parentItem->subItems.indexOf (this);
}

MTreeViewItem* MTreeViewItem::findItemOnRow (int rowsBelowThis) noexcept
{
    // Children with 1 and 3 rows and rowsBelowThis 3 give remaining 2. The first child takes 1
    // row, leaving 1, so the second child's first child is returned.
    if (rowsBelowThis == 0)
        return this;

    if (rowsBelowThis < 0 || ! isOpen())
        return nullptr;

    int remaining = rowsBelowThis - 1;

    for (auto* child : subItems)
    {
        const int rows = child->getNumRows();

        if (remaining < rows)
            return child->findItemOnRow (remaining);

        remaining -= rows;
    }

    return nullptr;
}

juce::Rectangle<int> MTreeViewItem::getItemPosition (bool relativeToTreeViewTopLeft) const noexcept
{
    if (ownerView == nullptr)
        return { 0, y, juce::jmax (0, itemWidth), totalHeight };

    const int x = getIndentX();
    // A negative item width fills the visible viewport width beyond the indent. Without a view, x
    // is 0.
    const int width = itemWidth >= 0 ? itemWidth : juce::jmax (0, ownerView->getViewport()->getViewWidth() - x);
    juce::Rectangle<int> position (x, y, width, totalHeight);

    if (relativeToTreeViewTopLeft)
        position -= ownerView->getViewport()->getViewPosition();

    return position;
}

void MTreeViewItem::updatePositions (int newY)
{
    // A closed item covers only its own row. Open children are stacked below it: with itemHeight
    // 20 and two closed children, they sit at newY + 20 and newY + 40, and totalHeight is 60.
    y = newY;
    totalHeight = itemHeight;
    itemWidth = getItemWidth();
    totalWidth = juce::jmax (0, itemWidth);

    if (! isOpen())
        return;

    int top = newY + itemHeight;

    for (auto* child : subItems)
    {
        child->updatePositions (top);
        top += child->totalHeight;
        totalHeight += child->totalHeight;
        totalWidth = juce::jmax (totalWidth, child->totalWidth);
    }
}
