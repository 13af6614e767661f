/*
 * Shows a tree of MTreeViewItem objects inside a scrolling viewport and handles mouse, keyboard,
 * accessibility and drag-and-drop for it. The view owns an MTreeViewport, and the viewport owns a
 * ContentComponent that holds one ItemComponent row for each item near the visible area. A
 * relayout runs through MTreeViewport::handleAsyncUpdate: it asks the root for positions, sizes
 * the content, rebuilds the rows and then scrolls to any item queued by scrollToKeepItemVisible.
 * Drags are resolved by InsertPoint into a parent item and child index, which two highlight
 * components then mark until the drop or exit.
 */
#include "MTreeView.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// Keeps auto-scrolling going while the pointer rests near an edge during a drag.
constexpr int dragRepeatMs = 100;
// Pixel margin at the viewport's edges inside which a drag makes it scroll.
constexpr int autoScrollBorder = 20;
// Largest scroll step, in pixels, that one auto-scroll call may take.
constexpr int autoScrollMaxStep = 10;
// A press must move at least this many pixels before mouseDrag starts a drag-and-drop.
constexpr int dragStartDistance = 5;
// Extra width added to the widest row when sizing the content, so rows can scroll a little past
// their end.
constexpr int contentExtraWidth = 50;
// Rows are kept for this many items before and after the visible ones, so short scrolls reuse rows
// instead of creating them.
constexpr int rowsKeptBeyondView = 2;

// True while any mouse source has a button held and the component under it is c or one of c's
// descendants; rows are kept alive and drag highlights are cleared based on this.
bool isMouseButtonDownIn (const juce::Component& c)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging())
            if (auto* under = source.getComponentUnderMouse())
                if (under == &c || c.isParentOf (under))
                    return true;

    return false;
}
} // namespace

//==============================================================================
class MTreeView::ItemComponent : public juce::Component,
                                 public juce::TooltipClient
{
public:
    // The custom component from createItemComponent may be null, in which case the row only paints
    // through paintItem.
    explicit ItemComponent (MTreeViewItem& itemToShow)
        : item (itemToShow),
          customComponent (itemToShow.createItemComponent())
    {
        if (customComponent != nullptr)
            addAndMakeVisible (*customComponent);
    }

    MTreeViewItem& getItem() const noexcept { return item; }

    // Repaints only when the hover state really changes, so repeated mouse moves over the same box
    // cost nothing.
    void setMouseOverBox (bool isOver)
    {
        if (mouseOverBox != isOver)
        {
            mouseOverBox = isOver;
            repaint();
        }
    }

    bool isMouseOverBox() const noexcept { return mouseOverBox; }

    // Paints the item's background and content shifted right by its indent, then the open/close
    // button in the indent gap to its left.
    void paint (juce::Graphics& g) override
    {
        auto* view = item.getOwnerView();

        if (view == nullptr)
            return;

        const int indent = view->getIndentSize();
        const int x0 = item.getIndentX();

        {
            juce::Graphics::ScopedSaveState saved (g);
            // From here on, x is measured from the item's indent, so paintItem draws at its own
            // origin.
            g.setOrigin (x0, 0);

            if (g.reduceClipRegion (0, 0, getWidth() - x0, getHeight()))
            {
                // Selection wins over the alternating row colours; row numbers 0, 2, 4… take
                // oddItemsColourId and 1, 3, 5… take evenItemsColourId.
                if (item.isSelected())
                    g.fillAll (view->findColour (selectedItemBackgroundColourId));
                else
                    g.fillAll (view->findColour (item.getRowNumberInTree() % 2 == 0 ? oddItemsColourId : evenItemsColourId));

                // A negative itemWidth means the item fills the row to its right edge, e.g. row
                // width 300 with indent 40 gives paintItem a width of 260.
                item.paintItem (g, item.itemWidth < 0 ? getWidth() - x0 : item.itemWidth, item.itemHeight);
            }
        }

        const int depth = item.getItemDepth();

        // The box sits in the indent column for this depth: with depth 2 and indent 8 it spans x
        // 16 to 24, just left of an item whose indent X is 24.
        if (depth >= 0 && view->areOpenCloseButtonsVisible() && item.mightContainSubItems())
        {
            auto background = view->findColour (backgroundColourId);

            // A transparent view background is replaced by white so the button painter always
            // receives a solid colour to draw against.
            if (background.isTransparent())
                background = juce::Colours::white;

            const juce::Rectangle<float> box ((float) (depth * indent), 0.0f, (float) indent, (float) item.itemHeight);
            item.paintOpenCloseButton (g, box, background, mouseOverBox);
        }
    }

    // Lays the custom component out beside the indent, matching the area paintItem would use.
    void resized() override
    {
        if (customComponent == nullptr)
            return;

        const int x0 = item.getIndentX();
        int width = item.itemWidth;

        // Without a fixed item width the custom component stretches to the viewport's visible
        // width, not the row's, so it stays within view when the content is wider than the
        // viewport.
        if (width < 0)
            if (auto* view = item.getOwnerView())
                width = view->getViewport()->getViewWidth() - x0;

        // Width is clamped at zero for items indented beyond the visible width.
        customComponent->setBounds (x0, 0, juce::jmax (0, width), getHeight());
    }

    juce::String getTooltip() override { return item.getTooltip(); }

    // Gives the row its own tree-item handler unless the custom component exposes one.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    class ItemAccessibilityHandler;

private:
    MTreeViewItem& item;
    std::unique_ptr<juce::Component> customComponent;
    bool mouseOverBox = false;
};

//==============================================================================
class MTreeView::ItemComponent::ItemAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    // Exposes the row as a tree item whose actions and cell interface all act on the row's item.
    explicit ItemAccessibilityHandler (ItemComponent& rowToWrap)
        : juce::AccessibilityHandler (rowToWrap,
                                      juce::AccessibilityRole::treeItem,
                                      makeActions (rowToWrap),
                                      { std::make_unique<ItemCellInterface> (rowToWrap) }),
          row (rowToWrap)
    {
    }

    juce::String getTitle() const override { return row.getItem().getAccessibilityName(); }
    juce::String getHelp() const override { return row.getItem().getTooltip(); }

    // Builds the state from the item each time it is asked, so it follows selection and openness
    // without notifications from this code.
    juce::AccessibleState getCurrentState() const override
    {
        auto& rowItem = row.getItem();
        // The accessible-offscreen flag is added to every row's state.
        auto state = juce::AccessibilityHandler::getCurrentState().withAccessibleOffscreen();

        // Items only count as selectable while they belong to a view; multi-selection follows the
        // view's setting.
        if (auto* view = rowItem.getOwnerView())
        {
            state = state.withSelectable();

            if (view->isMultiSelectEnabled())
                state = state.withMultiSelectable();
        }

        // Only items that might have children report expand state, as expanded or collapsed
        // depending on isOpen.
        if (rowItem.mightContainSubItems())
        {
            state = state.withExpandable();
            state = rowItem.isOpen() ? state.withExpanded() : state.withCollapsed();
        }

        return rowItem.isSelected() ? state.withSelected() : state;
    }

    class ItemCellInterface : public juce::AccessibilityCellInterface
    {
    public:
        explicit ItemCellInterface (ItemComponent& rowToWrap) : row (rowToWrap) {}

        // The disclosure level is the item's depth in the tree.
        int getDisclosureLevel() const override { return row.getItem().getItemDepth(); }

        const juce::AccessibilityHandler* getTableHandler() const override
        {
            if (auto* view = row.getItem().getOwnerView())
                return view->getAccessibilityHandler();

            return nullptr;
        }

        // Lists the handlers of a row's open children; children without a row component, i.e. far
        // from the visible area, are left out.
        std::vector<const juce::AccessibilityHandler*> getDisclosedRows() const override
        {
            std::vector<const juce::AccessibilityHandler*> rows;
            auto& rowItem = row.getItem();
            auto* view = rowItem.getOwnerView();

            // A closed item, or one no longer in a view, discloses nothing.
            if (view == nullptr || ! rowItem.isOpen())
                return rows;

            for (int i = 0; i < rowItem.getNumSubItems(); ++i)
                if (auto* childRow = view->getItemComponent (rowItem.getSubItem (i)))
                    if (auto* handler = childRow->getAccessibilityHandler())
                        rows.push_back (handler);

            return rows;
        }

    private:
        ItemComponent& row;
    };

    /** A click at the item's top-left corner, as an accessibility client's press would make. */
    static juce::MouseEvent generateMouseEvent (ItemComponent& row, juce::ModifierKeys mods)
    {
        auto& rowItem = row.getItem();
        // x is the item's indent and y its top in the content, as returned by getItemPosition
        // (false).
        const auto position = juce::Point<int> (rowItem.getIndentX(), rowItem.getItemPosition (false).getY()).toFloat();
        const auto now = juce::Time::getCurrentTime();

        // The event has no clicks counted and is not marked as dragged; the row is both its event
        // and originating component.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &row, &row, now, position, now, 0, false);
    }

private:
    // Builds the focus, press, showMenu and toggle actions; each lambda holds the row by reference
    // and reads its item when it runs.
    static juce::AccessibilityActions makeActions (ItemComponent& row)
    {
        // Focus only scrolls the item into view; it does not select it.
        auto focus = [&row] {
            auto& rowItem = row.getItem();

            if (auto* view = rowItem.getOwnerView())
                view->scrollToKeepItemVisible (&rowItem);
        };

        // Press and showMenu both go through itemClicked, differing only in the modifier keys of
        // the synthetic event.
        auto press = [&row] {
            row.getItem().itemClicked (generateMouseEvent (row, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        };

        auto showMenu = [&row] {
            row.getItem().itemClicked (generateMouseEvent (row, juce::ModifierKeys (juce::ModifierKeys::popupMenuClickModifier)));
        };

        // Toggle flips selection, scrolling the item into view only when it is about to become
        // selected.
        auto toggle = [&row, focus] {
            auto& rowItem = row.getItem();
            const bool wasSelected = rowItem.isSelected();

            if (! wasSelected)
                focus();

            rowItem.setSelected (! wasSelected, true);
        };

        return juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::focus, std::move (focus))
            .addAction (juce::AccessibilityActionType::press, std::move (press))
            .addAction (juce::AccessibilityActionType::showMenu, std::move (showMenu))
            .addAction (juce::AccessibilityActionType::toggle, std::move (toggle));
    }

    ItemComponent& row;
};

// When the custom component has its own accessibility handler the row is ignored, so assistive
// tools reach the custom component instead of a duplicate tree item.
std::unique_ptr<juce::AccessibilityHandler> MTreeView::ItemComponent::createAccessibilityHandler()
{
    if (customComponent != nullptr && customComponent->getAccessibilityHandler() != nullptr)
        return createIgnoredAccessibilityHandler (*this);

    return std::make_unique<ItemAccessibilityHandler> (*this);
}

//==============================================================================
class MTreeView::ContentComponent : public juce::Component,
                                    public juce::TooltipClient,
                                    public juce::AsyncUpdater
{
public:
    // Holds the row components, routes their mouse events, and starts item drags.
    explicit ContentComponent (MTreeView& view) : owner (view) {}

    // The scroll blocker is reset before the rows go, so it clears the ignore-drag flag on a row
    // that still exists.
    ~ContentComponent() override
    {
        viewportScrollBlocker.reset();
        rows.clear();
    }

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override { updateBoxHover (e.getEventRelativeTo (this)); }
    // Exit and release also refresh the hover box so a highlighted open/close button does not stay
    // lit.
    void mouseExit (const juce::MouseEvent& e) override { updateBoxHover (e.getEventRelativeTo (this)); }
    void mouseUp (const juce::MouseEvent& e) override { updateBoxHover (e.getEventRelativeTo (this)); }

    // A press left of the item's content either toggles its open/close button or does nothing;
    // anywhere else it selects the item and reports the click.
    void mouseDown (const juce::MouseEvent& event) override
    {
        const auto e = event.getEventRelativeTo (this);
        updateBoxHover (e);

        // Clearing dragging here lets each new press start at most one drag in mouseDrag.
        dragging = false;
        viewportScrollBlocker.reset();

        if (! isEnabled())
            return;

        auto* row = getRowAt (e.getPosition());

        if (row == nullptr)
            return;

        auto& item = row->getItem();
        const auto position = item.getItemPosition (false);
        const int x0 = position.getX();

        // With indent 8 and an item at x 24, x from 16 to 23 toggles openness and x below 16 is
        // ignored.
        if (owner.areOpenCloseButtonsVisible() && e.x < x0)
        {
            if (e.x >= x0 - owner.getIndentSize())
                item.setOpen (! item.isOpen());

            return;
        }

        // With open/close buttons hidden, a press in the indent still selects the item but does
        // not call itemClicked.
        item.setSelected (true, true);

        if (e.x >= x0)
            item.itemClicked (e.withNewPosition (e.position - position.getPosition().toFloat()));
    }

    void mouseDoubleClick (const juce::MouseEvent& event) override
    {
        const auto e = event.getEventRelativeTo (this);

        // A third click arrives as another double-click event; it is dropped so a triple click
        // does not double-click twice.
        if (! isEnabled() || e.getNumberOfClicks() == 3)
            return;

        if (auto* row = getRowAt (e.getPosition()))
        {
            auto& item = row->getItem();
            const auto position = item.getItemPosition (false);

            // Double clicks in the indent are kept for the open/close button when buttons show;
            // otherwise the whole row counts.
            if (e.x >= position.getX() || ! owner.areOpenCloseButtonsVisible())
                item.itemDoubleClicked (e.withNewPosition (e.position - position.getPosition().toFloat()));
        }
    }

    // Starts a drag-and-drop of the item under the mouse-down point once the pointer has moved far
    // enough with the left button and no Ctrl.
    void mouseDrag (const juce::MouseEvent& event) override
    {
        const auto e = event.getEventRelativeTo (this);

        if (! isEnabled() || dragging || ! e.mouseWasDraggedSinceMouseDown()
            || e.getDistanceFromDragStart() < dragStartDistance
            || e.mods.isRightButtonDown() || e.mods.isCtrlDown())
            return;

        // Set before any checks so a drag that fails here is not retried on the next mouse-drag
        // event of the same press.
        dragging = true;

        // The row is looked up at the press point, not the current pointer, so the item dragged is
        // the one pressed.
        auto* row = getRowAt (e.getMouseDownPosition());

        if (row == nullptr)
            return;

        auto& item = row->getItem();
        const auto position = item.getItemPosition (false);

        // A press in the indent, e.g. on the open/close button, never starts a drag.
        if (e.getMouseDownX() < position.getX())
            return;

        const auto description = item.getDragSourceDescription();

        // A void description or an empty string means the item cannot be dragged.
        if (description.isVoid() || (description.isString() && description.toString().isEmpty()))
            return;

        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

        if (container == nullptr)
            return;

        // The snapshot covers the item's part of its row, clipped to the content, so the indent is
        // not shown in the drag image.
        const auto area = juce::Rectangle<int> (position.getX(), row->getY(), position.getWidth(), row->getHeight())
                              .getIntersection (getLocalBounds());
        // The snapshot is rendered at twice the display scale and wrapped as a ScaledImage of
        // scale 2.0, so it appears at normal size but sharp.
        const float scale = 2.0f * juce::Component::getApproximateScaleFactorForComponent (row);
        auto image = createComponentSnapshot (area, true, scale);
        // Alpha is reduced to 60% so content under the drag image stays visible.
        image.multiplyAllAlphas (0.6f);

        // The offset keeps the image where the item was relative to the pointer, e.g. pointer at
        // (50, 110) over an area starting at (20, 100) gives (-30, -10).
        const auto imageOffset = area.getPosition() - e.getPosition();
        container->startDragging (description, &owner, juce::ScaledImage (image, 2.0), true, &imageOffset, &e.source);

        // The blocker keeps the viewport from scrolling by this row's drag until the next press or
        // the content's destruction.
        viewportScrollBlocker = std::make_unique<ScopedDisableViewportScroll> (*row);
    }

    // A resize only schedules a relayout; several resizes in one message loop turn into one
    // owner.requestRelayout.
    void resized() override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override { owner.requestRelayout(); }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

    // The row under the mouse gives the tooltip; off every row the view's own tooltip is used.
    juce::String getTooltip() override
    {
        if (auto* row = getRowAt (getMouseXYRelative()))
            return row->getItem().getTooltip();

        return owner.getTooltip();
    }

    //==============================================================================
    ItemComponent* getRowAt (juce::Point<int> p) const noexcept
    {
        for (auto& row : rows)
            if (row->getBounds().contains (p))
                return row.get();

        return nullptr;
    }

    ItemComponent* getRowFor (const MTreeViewItem* item) const noexcept
    {
        for (auto& row : rows)
            if (&row->getItem() == item)
                return row.get();

        return nullptr;
    }

    // Map lookup by row component, used when walking up from any nested component to its item.
    const MTreeViewItem* getItemForRow (const juce::Component* c) const noexcept
    {
        const auto found = itemForRow.find (c);
        return found != itemForRow.end() ? found->second : nullptr;
    }

    // Drops the row of an item that is about to be deleted, so no row keeps a reference to it.
    void itemBeingDeleted (const MTreeViewItem* item)
    {
        const auto found = std::find_if (rows.begin(), rows.end(), [item] (const auto& row) {
            return &row->getItem() == item;
        });

        if (found == rows.end())
            return;

        if (rowUnderBox == found->get())
            rowUnderBox = nullptr;

        // A row under a held mouse may be taking part in a drag, so the view's drag highlight is
        // removed too.
        if (isMouseButtonDownIn (**found))
            owner.hideDragHighlight();

        // Erasing runs the Deleter, which also removes the row from itemForRow.
        rows.erase (found);
    }

    void removeAllRows()
    {
        rowUnderBox = nullptr;
        rows.clear();
    }

    // Gives a row to every item in view and to a few beyond it, drops the other rows and places
    // the rows that stay.
    void updateComponents()
    {
        if (owner.getRootItem() == nullptr)
        {
            removeAllRows();
            return;
        }

        // Rows in range are created or reused first, then every other row is dropped and the
        // survivors are placed; existing rows of items still in range are kept rather than
        // rebuilt.
        const auto items = collectAllItems();
        const auto kept = rowsFor (items, rangeToKeep (items));
        dropRowsOtherThan (kept);
        placeRows();
    }

    int getNumRowComponents() const noexcept { return (int) rows.size(); }

private:
    // Half-open range of indices into the display-order item list: begin is included, end is not.
    struct IndexRange
    {
        size_t begin, end;
    };

    // The items that show in the viewport, items being in display order, and rowsKeptBeyondView
    // more on either side.
    IndexRange rangeToKeep (const std::vector<MTreeViewItem*>& items) const
    {
        // The content moves up as the viewport scrolls down, so its negated y is the content
        // position at the top of the view.
        const int visibleTop = -getY();
        const int visibleBottom = visibleTop + owner.getViewport()->getHeight();

        // Both searches need items sorted by y, which display order gives; firstNeeded is the
        // first item whose bottom reaches the visible top.
        const auto firstNeeded = std::lower_bound (items.begin(), items.end(), visibleTop, [] (const MTreeViewItem* item, int top) {
            return item->getItemPosition (false).getY() + item->itemHeight < top;
        });
        // endNeeded is the first item whose top lies below the visible bottom; an item touching
        // the bottom edge still counts.
        const auto endNeeded = std::upper_bound (firstNeeded, items.end(), visibleBottom, [] (int bottom, const MTreeViewItem* item) {
            return bottom < item->getItemPosition (false).getY();
        });

        // Example: 20-pixel rows, view top 100 and height 60 give needed indices 4 to 8, so the
        // range kept is [2, 11), clamped to the list's size.
        return { (size_t) juce::jmax (0, (int) (firstNeeded - items.begin()) - rowsKeptBeyondView),
                 (size_t) juce::jmin ((int) items.size(), (int) (endNeeded - items.begin()) + rowsKeptBeyondView) };
    }

    // The rows of the items in range: the ones they have, and new ones for the others.
    std::vector<ItemComponent*> rowsFor (const std::vector<MTreeViewItem*>& items, IndexRange range)
    {
        std::vector<ItemComponent*> kept;

        for (auto i = range.begin; i < range.end; ++i)
        {
            auto* item = items[i];

            if (auto* existing = getRowFor (item))
            {
                kept.push_back (existing);
                continue;
            }

            // New rows are owned by rows, registered in itemForRow and shown; the Deleter's map
            // pointer lets a row's destruction drop its entry.
            auto* row = new ItemComponent (*item);
            rows.emplace_back (row, Deleter { &itemForRow });
            itemForRow[row] = item;
            addAndMakeVisible (row);
            // The content listens to the row's mouse events; the item's setting decides whether
            // events from the custom component's children also come here.
            row->addMouseListener (this, item->customComponentUsesMTreeViewMouseHandler());
            kept.push_back (row);
        }

        return kept;
    }

    // A row under a pressed mouse stays until the mouse is released: its click or drag still
    // needs it.
    void dropRowsOtherThan (const std::vector<ItemComponent*>& kept)
    {
        rows.erase (std::remove_if (rows.begin(), rows.end(), [&] (const auto& row) {
                        // A row survives if it is in kept or the mouse is held inside it; dropping
                        // the hovered row clears rowUnderBox so it never points at a deleted row.
                        const bool drop = std::find (kept.begin(), kept.end(), row.get()) == kept.end() && ! isMouseButtonDownIn (*row);

                        if (drop && rowUnderBox == row.get())
                            rowUnderBox = nullptr;

                        return drop;
                    }),
                    rows.end());
    }

    // Every row spans the full content width at its item's y and height; rows kept only because
    // the mouse is held are placed too.
    void placeRows()
    {
        for (auto& row : rows)
        {
            auto& item = row->getItem();
            row->setBounds (0, item.getItemPosition (false).getY(), getWidth(), item.itemHeight);
        }
    }

    // The items in display order: the root when its row shows, then the children of every open item.
    std::vector<MTreeViewItem*> collectAllItems() const
    {
        auto* root = owner.getRootItem();
        const bool withRoot = owner.isRootItemVisible();

        // A first pass counts the items so the vector is allocated once before the second pass
        // fills it.
        size_t count = 0;
        forEachDepthFirst (*root, withRoot, [&count] (MTreeViewItem&) {
            ++count;
        });

        std::vector<MTreeViewItem*> items;
        items.reserve (count);
        forEachDepthFirst (*root, withRoot, [&items] (MTreeViewItem& item) {
            items.push_back (&item);
        });

        return items;
    }

    // Visits the item if asked, then the children of open items only, in order, so closed branches
    // add nothing.
    template <typename Visit>
    static void forEachDepthFirst (MTreeViewItem& item, bool includeItem, Visit&& visit)
    {
        // includeItem is false only for a hidden root; every child is visited.
        if (includeItem)
            visit (item);

        if (item.isOpen())
            for (int i = 0; i < item.getNumSubItems(); ++i)
                forEachDepthFirst (*item.getSubItem (i), true, visit);
    }

    // Marks the row whose open/close box is under the mouse, unmarking the previous one.
    void updateBoxHover (const juce::MouseEvent& e)
    {
        ItemComponent* over = nullptr;

        if (owner.areOpenCloseButtonsVisible())
        {
            if (auto* row = getRowAt (e.getPosition()))
            {
                auto& item = row->getItem();
                const int x0 = item.getIndentX();

                // Only items that might contain children have a box; it spans one indent width
                // just left of the item's indent X.
                if (item.mightContainSubItems() && e.x >= x0 - owner.getIndentSize() && e.x < x0)
                    over = row;
            }
        }

        if (over == rowUnderBox)
            return;

        if (rowUnderBox != nullptr)
            rowUnderBox->setMouseOverBox (false);

        rowUnderBox = over;

        if (rowUnderBox != nullptr)
            rowUnderBox->setMouseOverBox (true);
    }

    // Keeps the viewport from scrolling while the row it marks is dragged.
    class ScopedDisableViewportScroll
    {
    public:
        // Sets the viewport-ignore-drag flag on the row while this object lives.
        explicit ScopedDisableViewportScroll (ItemComponent& row) : marked (&row) { row.setViewportIgnoreDragFlag (true); }

        ~ScopedDisableViewportScroll()
        {
            // The SafePointer is null if the row was deleted first, so the flag is then left
            // alone.
            if (marked != nullptr)
                marked->setViewportIgnoreDragFlag (false);
        }

    private:
        juce::Component::SafePointer<ItemComponent> marked;
    };

    // Owns a row and forgets its entry in the row-to-item map together with it.
    struct Deleter
    {
        // Points at the content's itemForRow map; every row's Deleter shares it.
        std::map<const juce::Component*, const MTreeViewItem*>* map;

        void operator() (ItemComponent* row) const
        {
            // The map entry goes before the row so lookups never find a deleted component.
            map->erase (row);
            delete row;
        }
    };

    // The view this content belongs to.
    MTreeView& owner;
    // Row component to item, for every row in rows.
    std::map<const juce::Component*, const MTreeViewItem*> itemForRow;
    // Rows are kept in creation order, not display order.
    std::vector<std::unique_ptr<ItemComponent, Deleter>> rows;
    // Non-owning pointer into rows, or null; cleared wherever a row is removed.
    ItemComponent* rowUnderBox = nullptr;
    // Set only while a drag started by mouseDrag is running; reset at the next press and in the
    // destructor.
    std::unique_ptr<ScopedDisableViewportScroll> viewportScrollBlocker;
    // True from the first drag attempt of a press until the next press.
    bool dragging = false;
};

//==============================================================================
class MTreeView::MTreeViewport : public juce::Viewport,
                                 public juce::AsyncUpdater
{
public:
    // Scrolls the content and runs layout work for the view asynchronously.
    explicit MTreeViewport (MTreeView& view) : owner (view) {}

    // Keys go to the view first; the viewport's own key handling only runs when the view does not
    // handle them.
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (owner.keyPressed (key))
            return true;

        return juce::Viewport::keyPressed (key);
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

    // A horizontal scroll goes through the content's resized, i.e. a full async relayout; a
    // vertical-only scroll just refreshes the rows.
    void visibleAreaChanged (const juce::Rectangle<int>& area) override
    {
        if (auto* content = static_cast<ContentComponent*> (getViewedComponent()))
        {
            if (area.getX() != lastX)
                content->resized();
            else
                content->updateComponents();
        }

        // lastX starts at -1, so the first call always counts as a horizontal change.
        lastX = area.getX();
        repaint();
        // Every visible-area change also tells accessibility clients the structure changed, in the
        // next async update.
        structureChanged = true;
        triggerAsyncUpdate();
    }

    // Marks layout as stale and lets the async update coalesce repeated requests.
    void requestRelayout()
    {
        needsRecalculating = true;
        triggerAsyncUpdate();
    }

    // Runs the relayout at once, dropping any pending async run so it does not repeat.
    void relayoutNow()
    {
        needsRecalculating = true;
        cancelPendingUpdate();
        handleAsyncUpdate();
    }

    // Each flag is read and cleared in one step, so a later trigger without a new request does
    // nothing.
    void handleAsyncUpdate() override
    {
        if (std::exchange (structureChanged, false))
            if (auto* handler = owner.getAccessibilityHandler())
                handler->notifyAccessibilityEvent (juce::AccessibilityEvent::structureChanged);

        if (! std::exchange (needsRecalculating, false))
            return;

        auto* content = static_cast<ContentComponent*> (getViewedComponent());

        if (auto* root = owner.getRootItem())
        {
            // With a hidden root the layout starts one root height above zero, so the first child
            // sits at y 0; root height 20 and total height 200 give content height 180.
            const int start = owner.isRootItemVisible() ? 0 : -root->itemHeight;
            root->updatePositions (start);
            // Content is at least as wide as the visible area, otherwise the widest row plus
            // contentExtraWidth.
            content->setSize (juce::jmax (getMaximumVisibleWidth(), root->totalWidth + contentExtraWidth),
                              root->totalHeight + start);
        }
        else
        {
            content->setSize (0, 0);
        }

        // Rows are refreshed after resizing because their positions come from updatePositions
        // above.
        content->updateComponents();
        repaint();

        // The item to keep visible is handled once, after positions are known, and then forgotten.
        if (const auto* item = std::exchange (owner.itemToKeepVisible, nullptr))
            if (const auto position = owner.viewPositionShowing (*item))
                setViewPosition (*position);
    }

private:
    MTreeView& owner;
    int lastX = -1;
    bool structureChanged = false;
    bool needsRecalculating = false;
};

//==============================================================================
struct MTreeView::InsertPoint
{
    // Works out where a drag at details.localPosition would insert: pos is the marker point, item
    // the parent and insertIndex the child index.
    InsertPoint (MTreeView& view, const juce::StringArray& files, const SourceDetails& details)
        : pos (details.localPosition)
    {
        // Internal drags have no files, so an empty file list selects the drag-source test.
        auto interested = [&] (MTreeViewItem& candidate) {
            return files.isEmpty() ? candidate.isInterestedInDragSource (details)
                                   : candidate.isInterestedInFileDrag (files);
        };

        const int indent = view.getIndentSize();
        auto* over = view.getItemAt (pos.y);

        // Below the last row, or with no row under the pointer, the drop appends to the root,
        // marked one indent right of the root's bottom-left.
        if (over == nullptr)
        {
            if (auto* root = view.getRootItem())
            {
                item = root;
                insertIndex = root->getNumSubItems();
                pos = root->getItemPosition (true).getBottomLeft().translated (indent, 0);
            }

            return;
        }

        // Nor beside it: over this row a drop would fall to its parent, which the user did not aim at.
        if (over->takesNoDrops())
        {
            refused = true;
            return;
        }

        const int dragY = pos.y;
        auto itemPos = over->getItemPosition (true);
        const int h = itemPos.getHeight();
        insertIndex = over->getIndexInParent();
        pos.y = itemPos.getY();

        // A childless or closed item that accepts the drag takes a drop into itself when the
        // pointer is in its middle half: with height 20, dragY from top+6 to top+14.
        if ((over->getNumSubItems() == 0 || ! over->isOpen()) && interested (*over)
            && dragY > itemPos.getY() + h / 4 && dragY < itemPos.getY() + h - h / 4)
        {
            insertIndex = 0;
            pos = { itemPos.getX() + indent, itemPos.getY() + h };
            item = over;
            return;
        }

        // In the lower half the drop goes after the item; in the upper half it goes before it, at
        // its own index.
        if (dragY > itemPos.getY() + h / 2)
        {
            pos.y += over->itemHeight;

            // While the item is the last of its siblings, not directly under the root, and the
            // pointer is at or left of its x, the target climbs to its parent, so dragging left
            // lets a drop land after the enclosing folder.
            while (over->isLastOfSiblings() && over->getParentItem() != nullptr
                   && over->getParentItem()->getParentItem() != nullptr
                   && pos.x <= itemPos.getX())
            {
                over = over->getParentItem();
                itemPos = over->getItemPosition (true);
                insertIndex = over->getIndexInParent();
            }

            ++insertIndex;
        }

        // The marker aligns with the item finally chosen, and the drop goes into that item's
        // parent.
        pos.x = itemPos.getX();
        item = over->getParentItem();
    }

    juce::Point<int> pos;
    MTreeViewItem* item = nullptr;
    int insertIndex = 0;
    bool refused = false; // over a row that takes no drops: nothing, not even the root, gets one
};

//==============================================================================
class MTreeView::InsertPointHighlight : public juce::Component
{
public:
    // A 12-pixel-high marker that stays above the rows and lets clicks pass through.
    InsertPointHighlight()
    {
        setSize (100, 12);
        setAlwaysOnTop (true);
        setInterceptsMouseClicks (false, false);
    }

    // Records the target so handleDrag can skip updates while it is unchanged, then centres the
    // marker's circle on pos and runs the line to the view's right edge; pos (40, 100) with height
    // 12 gives bounds starting at (34, 94).
    void setTargetPosition (const InsertPoint& insertPoint, int viewWidth) noexcept
    {
        lastItem = insertPoint.item;
        lastIndex = insertPoint.insertIndex;
        const int h = getHeight();
        const int left = insertPoint.pos.x - h / 2;
        setBounds (left, insertPoint.pos.y - h / 2, viewWidth - left, h);
    }

    // Draws a small circle at the left end and a line from it to the right edge at mid-height.
    void paint (juce::Graphics& g) override
    {
        const auto h = (float) getHeight();
        juce::Path marker;
        marker.addEllipse (2.0f, 2.0f, h - 4.0f, h - 4.0f);
        marker.startNewSubPath (h - 2.0f, h / 2.0f);
        marker.lineTo ((float) getWidth(), h / 2.0f);

        g.setColour (findColour (dragAndDropIndicatorColourId, true));
        g.strokePath (marker, juce::PathStrokeType (2.0f));
    }

    // Parent and child index last shown; compared in handleDrag to avoid redundant moves.
    MTreeViewItem* lastItem = nullptr;
    int lastIndex = 0;
};

// Outlines the row of the item that would receive the drop.
class MTreeView::TargetGroupHighlight : public juce::Component
{
public:
    TargetGroupHighlight()
    {
        setAlwaysOnTop (true);
        setInterceptsMouseClicks (false, false);
    }

    // Covers the target's own row only, not the rows of its children.
    void setTargetPosition (const MTreeViewItem& target) noexcept
    {
        setBounds (target.getItemPosition (true).withHeight (target.itemHeight));
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (findColour (dragAndDropIndicatorColourId, true));
        g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 3.0f, 2.0f);
    }
};

//==============================================================================
MTreeView::MTreeView (const juce::String& componentNameToUse)
    : juce::Component (componentNameToUse)
{
    // The viewport takes ownership of the content component, so it is deleted with the viewport.
    viewport = std::make_unique<MTreeViewport> (*this);
    addAndMakeVisible (*viewport);
    viewport->setViewedComponent (new ContentComponent (*this), true);

    setWantsKeyboardFocus (true);
    // As a focus container the view takes keyboard focus itself and holds focus for its children.
    setFocusContainerType (FocusContainerType::focusContainer);
}

MTreeView::~MTreeView()
{
    // Detaches the root so it no longer refers to this view after it is destroyed.
    if (rootItem != nullptr)
        rootItem->setOwnerView (nullptr);
}

MTreeView::ContentComponent& MTreeView::getContent() const noexcept
{
    // The viewed component is always the ContentComponent set in the constructor, which is why the
    // static_cast holds.
    return *static_cast<ContentComponent*> (viewport->getViewedComponent());
}

juce::Viewport* MTreeView::getViewport() const noexcept { return viewport.get(); }

// Returns null for items with no row, i.e. those far from the visible area.
juce::Component* MTreeView::getItemComponent (const MTreeViewItem* item) const noexcept
{
    return getContent().getRowFor (item);
}

void MTreeView::setRootItem (MTreeViewItem* newRootItem)
{
    if (rootItem == newRootItem)
        return;

    // An item that is the root of another view is first taken away from it, so it is never the
    // root of two views.
    if (newRootItem != nullptr)
        if (auto* otherView = newRootItem->getOwnerView())
            if (otherView->getRootItem() == newRootItem)
                otherView->setRootItem (nullptr);

    // Rows of the old tree go now: its items may be deleted once they no longer know this view.
    getContent().removeAllRows();
    // The queued scroll target may belong to the old tree, so it is dropped.
    itemToKeepVisible = nullptr;

    if (rootItem != nullptr)
        rootItem->setOwnerView (nullptr);

    rootItem = newRootItem;

    if (rootItem != nullptr)
    {
        rootItem->setOwnerView (this);

        // Closing then opening leaves the root open whenever default openness is on or the root is
        // hidden, so a hidden root's children always show.
        if (defaultOpenness || ! rootItemVisible)
        {
            rootItem->setOpen (false);
            rootItem->setOpen (true);
        }
    }

    // Layout runs synchronously so the new tree's rows exist when this returns.
    viewport->relayoutNow();
}

void MTreeView::setRootItemVisible (bool shouldBeVisible)
{
    rootItemVisible = shouldBeVisible;

    // Same reopening as in setRootItem; relayout here is deferred.
    if (rootItem != nullptr && (defaultOpenness || ! rootItemVisible))
    {
        rootItem->setOpen (false);
        rootItem->setOpen (true);
    }

    requestRelayout();
}

void MTreeView::setDefaultOpenness (bool isOpenByDefault)
{
    if (defaultOpenness != isOpenByDefault)
    {
        defaultOpenness = isOpenByDefault;
        requestRelayout();
    }
}

void MTreeView::setIndentSize (int newIndentSize)
{
    if (indentSize != newIndentSize)
    {
        indentSize = newIndentSize;
        // resized resets the viewport bounds and requests a relayout, which recomputes every
        // indent.
        resized();
    }
}

// A negative indent size means the default of 8 pixels.
int MTreeView::getIndentSize() const noexcept { return indentSize >= 0 ? indentSize : 8; }

void MTreeView::requestRelayout()
{
    viewport->requestRelayout();
}

//==============================================================================
int MTreeView::getNumRowsInTree() const noexcept
{
    if (rootItem == nullptr)
        return 0;

    // A hidden root has no row of its own, so it is taken off the count.
    return rootItem->getNumRows() - (rootItemVisible ? 0 : 1);
}

MTreeViewItem* MTreeView::getItemOnRow (int index) const noexcept
{
    if (rootItem == nullptr || index < 0)
        return nullptr;

    // Row indices skip a hidden root by looking one row further down.
    return rootItem->findItemOnRow (index + (rootItemVisible ? 0 : 1));
}

// Only items with a row component can be found, so positions far outside the visible area give
// null.
MTreeViewItem* MTreeView::getItemAt (int yInView) const noexcept
{
    auto& content = getContent();
    // yInView is in this view's coordinates; converting to content coordinates accounts for
    // scrolling.
    const auto inContent = content.getLocalPoint (this, juce::Point<int> (0, yInView));

    if (auto* row = content.getRowAt (inContent))
        return &row->getItem();

    return nullptr;
}

MTreeViewItem* MTreeView::getSelectedItem (int index) const noexcept
{
    return rootItem != nullptr ? rootItem->getSelectedItemWithIndex (index) : nullptr;
}

int MTreeView::getNumSelectedItems (int maximumDepthToSearchTo) const noexcept
{
    return rootItem != nullptr ? rootItem->countSelectedItemsRecursively (maximumDepthToSearchTo) : 0;
}

// Walks up the parent chain from component to this view, so a component nested inside a row's
// custom component still maps to its item.
const MTreeViewItem* MTreeView::findItemForComponent (const juce::Component& component) const noexcept
{
    for (auto* c = &component; c != nullptr && c != this; c = c->getParentComponent())
        if (auto* item = getContent().getItemForRow (c))
            return item;

    return nullptr;
}

void MTreeView::itemBeingDeleted (const MTreeViewItem* item)
{
    // Clears the scroll target too, so the next relayout does not use the deleted item.
    if (itemToKeepVisible == item)
        itemToKeepVisible = nullptr;

    getContent().itemBeingDeleted (item);
}

//==============================================================================
void MTreeView::moveSelectedRow (int delta)
{
    const int numRows = getNumRowsInTree();

    if (numRows <= 0)
        return;

    const int last = numRows - 1;
    const auto* current = getSelectedItem (0);
    // The sum is done in 64 bits so large deltas cannot overflow before clamping; with no
    // selection the move starts from row 0.
    const auto wanted = (juce::int64) (current != nullptr ? current->getRowNumberInTree() : 0) + delta;
    int target = (int) juce::jlimit ((juce::int64) 0, (juce::int64) last, wanted);

    for (;;)
    {
        auto* item = getItemOnRow (target);

        if (item == nullptr)
            return;

        if (item->canBeSelected())
        {
            item->setSelected (true, true);
            scrollToKeepItemVisible (item);
            return;
        }

        // Stepping stops at either end: from row 3 with delta -5 the target clamps to 0, and if
        // row 0 cannot be selected, the next step clamps to 0 again and the move ends.
        const int next = juce::jlimit (0, last, target + (delta >= 0 ? 1 : -1));

        if (next == target)
            return;

        target = next;
    }
}

// Moves the selection until it has travelled about numPages view heights, less one row height per
// page.
void MTreeView::moveByPages (int numPages)
{
    auto* item = getSelectedItem (0);

    if (item == nullptr)
        return;

    const auto position = item->getItemPosition (false);
    // Example: selected row at y 200, height 20, view 300 high and one page gives a target y of
    // 480.
    const int targetY = position.getY() + numPages * (getHeight() - position.getHeight());
    int currentRow = item->getRowNumberInTree();

    for (;;)
    {
        moveSelectedRow (numPages);
        item = getSelectedItem (0);

        if (item == nullptr)
            return;

        const int y = item->getItemPosition (false).getY();

        // Stops once the selection reaches or passes the target y in the direction of travel.
        if ((numPages < 0 && y <= targetY) || (numPages > 0 && y >= targetY))
            return;

        const int row = item->getRowNumberInTree();

        // An unchanged row means the selection can go no further, e.g. at the end of the tree.
        if (row == currentRow)
            return;

        currentRow = row;
    }
}

// Returns true only when the first selected item might contain children and its openness was
// flipped.
bool MTreeView::toggleOpenSelectedItem()
{
    if (auto* item = getSelectedItem (0))
    {
        if (item->mightContainSubItems())
        {
            item->setOpen (! item->isOpen());
            return true;
        }
    }

    return false;
}

void MTreeView::scrollToKeepItemVisible (const MTreeViewItem* item)
{
    // Items of other views, and null, are ignored.
    if (item == nullptr || item->getOwnerView() != this)
        return;

    // The scroll waits for the next relayout, which uses up-to-date positions.
    itemToKeepVisible = item;
    requestRelayout();
}

std::optional<juce::Point<int>> MTreeView::viewPositionShowing (const MTreeViewItem& item) const
{
    // A row inside a closed folder shows as that folder's row: bring the topmost closed one into view.
    const auto* shown = &item;

    for (auto* parent = item.getParentItem(); parent != nullptr; parent = parent->getParentItem())
        if (! parent->isOpen())
            shown = parent;

    // Only the vertical position changes; the view's current x is kept.
    const auto viewPosition = viewport->getViewPosition();
    const int top = shown->getItemPosition (false).getY();
    const int bottom = top + shown->itemHeight;
    const int viewHeight = viewport->getViewHeight();

    // An item above the view is brought to the top; one below it is brought to the bottom;
    // example: view at y 100 with height 200 and a row from 320 to 340 scrolls to y 140.
    if (top < viewPosition.y)
        return juce::Point<int> (viewPosition.x, top);

    if (bottom > viewPosition.y + viewHeight)
        return juce::Point<int> (viewPosition.x, bottom - viewHeight);

    // Empty when the row is already fully in view, so no scroll happens.
    return {};
}

//==============================================================================
bool MTreeView::keyPressed (const juce::KeyPress& key)
{
    // Every key counts as handled, whether or not onKeyPress is set.
    if (onKeyPress)
        onKeyPress (key);

    return true;
}

void MTreeView::resized()
{
    viewport->setBounds (getLocalBounds());
    // The viewport always fills the view, and any size change triggers a relayout.
    requestRelayout();
}

void MTreeView::enablementChanged() { repaint(); }

void MTreeView::colourChanged()
{
    // The opaque flag follows the background colour's alpha.
    setOpaque (findColour (backgroundColourId).isOpaque());
    repaint();
}

void MTreeView::paint (juce::Graphics& g)
{
    // Fills black first, then a half-transparent grey over it.
    g.fillAll (juce::Colours::black);
    g.fillAll (juce::Colour (0xff555555).withAlpha ((juce::uint8) 0x80));
}

void MTreeView::paintOverChildren (juce::Graphics& g)
{
    // The frame is wider than the view on purpose: it shows at the top, left and bottom only.
    g.setColour (juce::Colour (0xffd3d3d3).withAlpha ((juce::uint8) 0x80));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, 1.1f * (float) getWidth(), (float) getHeight()), 1.0f);
}

//==============================================================================
std::unique_ptr<juce::AccessibilityHandler> MTreeView::createAccessibilityHandler()
{
    // Presents the tree to accessibility clients as a one-column table whose rows are the tree's
    // visible rows.
    class TableInterface : public juce::AccessibilityTableInterface
    {
    public:
        explicit TableInterface (MTreeView& viewToWrap) : view (viewToWrap) {}

        int getNumRows() const override { return view.getNumRowsInTree(); }
        int getNumColumns() const override { return 1; }
        // Rows have no separate cells, so cell lookup always gives null.
        const juce::AccessibilityHandler* getCellHandler (int, int) const override { return nullptr; }

        // Only rows with a row component, i.e. near the visible area, have a handler.
        const juce::AccessibilityHandler* getRowHandler (int row) const override
        {
            if (auto* rowComponent = view.getItemComponent (view.getItemOnRow (row)))
                return rowComponent->getAccessibilityHandler();

            return nullptr;
        }

        const juce::AccessibilityHandler* getHeaderHandler() const override { return nullptr; }

        // A row number of -1 from the item means it has no row, so no span is given.
        juce::Optional<Span> getRowSpan (const juce::AccessibilityHandler& handler) const override
        {
            if (auto* item = view.findItemForComponent (handler.getComponent()))
            {
                const int row = item->getRowNumberInTree();

                if (row != -1)
                    return Span { row, 1 };
            }

            return {};
        }

        juce::Optional<Span> getColumnSpan (const juce::AccessibilityHandler&) const override { return Span { 0, 1 }; }

        // Scrolls the cell's item into view via the deferred scroll.
        void showCell (const juce::AccessibilityHandler& handler) const override
        {
            view.scrollToKeepItemVisible (view.findItemForComponent (handler.getComponent()));
        }

    private:
        MTreeView& view;
    };

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::tree, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<TableInterface> (*this) });
}

//==============================================================================
bool MTreeView::isInterestedInFileDrag (const juce::StringArray&) { return true; }
// The view accepts every drag; whether an item takes it is decided per position in handleDrag and
// handleDrop.
bool MTreeView::isInterestedInDragSource (const SourceDetails&) { return true; }

void MTreeView::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    // File drags are wrapped as source details with an empty description and this view as source,
    // so both drag kinds share one path.
    handleDrag (files, SourceDetails (juce::var(), this, { x, y }));
}

void MTreeView::fileDragMove (const juce::StringArray& files, int x, int y)
{
    handleDrag (files, SourceDetails (juce::var(), this, { x, y }));
}

void MTreeView::fileDragExit (const juce::StringArray&) { hideDragHighlight(); }

void MTreeView::filesDropped (const juce::StringArray& files, int x, int y)
{
    handleDrop (files, SourceDetails (juce::var(), this, { x, y }));
}

void MTreeView::itemDragEnter (const SourceDetails& details) { handleDrag ({}, details); }
void MTreeView::itemDragMove (const SourceDetails& details) { handleDrag ({}, details); }
void MTreeView::itemDragExit (const SourceDetails&) { hideDragHighlight(); }
void MTreeView::itemDropped (const SourceDetails& details) { handleDrop ({}, details); }

// Auto-scrolls near the viewport's edges, then updates the highlight for the insert point under
// the pointer.
void MTreeView::handleDrag (const juce::StringArray& files, const SourceDetails& details)
{
    const auto inViewport = viewport->getLocalPoint (this, details.localPosition);
    const bool scrolled = viewport->autoScroll (inViewport.x, inViewport.y, autoScrollBorder, autoScrollMaxStep);

    const InsertPoint insertPoint (*this, files, details);

    // A refused position or a view with no root shows no highlight.
    if (insertPoint.item == nullptr)
    {
        hideDragHighlight();
        return;
    }

    // The highlight is redone only after a scroll or when the target parent or index changes.
    if (scrolled || dragInsertPointHighlight == nullptr
        || dragInsertPointHighlight->lastItem != insertPoint.item
        || dragInsertPointHighlight->lastIndex != insertPoint.insertIndex)
    {
        const bool interested = files.isEmpty() ? insertPoint.item->isInterestedInDragSource (details)
                                                : insertPoint.item->isInterestedInFileDrag (files);

        if (interested)
            showDragHighlight (insertPoint);
        else
            hideDragHighlight();
    }
}

// Hands the drop to the target item at the computed index, if that item accepts this kind of drag.
void MTreeView::handleDrop (const juce::StringArray& files, const SourceDetails& details)
{
    hideDragHighlight();

    const InsertPoint insertPoint (*this, files, details);
    // A null item without refusal falls back to the root; on a refused row nothing is dropped.
    auto* target = insertPoint.item != nullptr ? insertPoint.item : rootItem;

    if (target == nullptr || insertPoint.refused)
        return;

    if (! files.isEmpty())
    {
        if (target->isInterestedInFileDrag (files))
            target->filesDropped (files, insertPoint.insertIndex);
    }
    else if (target->isInterestedInDragSource (details))
    {
        target->itemDropped (details, insertPoint.insertIndex);
    }
}

// Keeps drag-move callbacks coming at dragRepeatMs so auto-scroll continues while the pointer is
// still, and creates both highlights together on first use.
void MTreeView::showDragHighlight (const InsertPoint& insertPoint)
{
    beginDragAutoRepeat (dragRepeatMs);

    if (dragInsertPointHighlight == nullptr)
    {
        dragInsertPointHighlight = std::make_unique<InsertPointHighlight>();
        dragTargetGroupHighlight = std::make_unique<TargetGroupHighlight>();
        addAndMakeVisible (*dragInsertPointHighlight);
        addAndMakeVisible (*dragTargetGroupHighlight);
    }

    dragInsertPointHighlight->setTargetPosition (insertPoint, viewport->getViewWidth());
    dragTargetGroupHighlight->setTargetPosition (*insertPoint.item);
}

// Destroying the highlights also removes them from the view; the auto-repeat is not stopped here.
void MTreeView::hideDragHighlight() noexcept
{
    dragTargetGroupHighlight = nullptr;
    dragInsertPointHighlight = nullptr;
}
