#include "MTreeView.h"

MTreeViewItem::MTreeViewItem (const juce::File& folderToShow, SelectCallback selectCallback)
    : folder (folderToShow),
      onSelect (std::move (selectCallback))
{
}

MTreeViewItem::~MTreeViewItem()
{
    if (ownerView != nullptr)
    {
        // An owner that forgot to take its root out would leave the view pointing at freed memory.
        if (ownerView->getRootItem() == this)
            ownerView->setRootItem (nullptr);
        else
            ownerView->itemBeingDeleted (this);
    }

    for (int i = subItems.size(); --i >= 0;)
        subItems.remove (i);
}

//==============================================================================
bool MTreeViewItem::mightContainSubItems() { return false; }
juce::String MTreeViewItem::getUniqueName() const { return {}; }
void MTreeViewItem::itemOpennessChanged (bool) {}
int MTreeViewItem::getItemWidth() const { return itemWidth; }
bool MTreeViewItem::canBeSelected() const { return true; }
std::unique_ptr<juce::Component> MTreeViewItem::createItemComponent() { return nullptr; }
void MTreeViewItem::paintItem (juce::Graphics&, int, int) {}

void MTreeViewItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour, bool isMouseOver)
{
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
    paintHorizontalConnectingLine (g, line);
}

bool MTreeViewItem::customComponentUsesMTreeViewMouseHandler() const { return false; }
void MTreeViewItem::itemClicked (const juce::MouseEvent&) {}
void MTreeViewItem::itemDoubleClicked (const juce::MouseEvent&) {}
void MTreeViewItem::itemSelectionChanged (bool) {}
void MTreeViewItem::ownerViewChanged (MTreeView*) {}
juce::String MTreeViewItem::getTooltip() { return {}; }

juce::String MTreeViewItem::getAccessibilityName()
{
    const auto tooltip = getTooltip();

    if (tooltip.isNotEmpty())
        return tooltip;

    return "Level " + juce::String (getItemDepth()) + " row " + juce::String (getIndexInParent());
}

juce::var MTreeViewItem::getDragSourceDescription() { return {}; }
bool MTreeViewItem::isInterestedInFileDrag (const juce::StringArray&) { return false; }
void MTreeViewItem::filesDropped (const juce::StringArray&, int) {}
bool MTreeViewItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) { return false; }
void MTreeViewItem::itemDropped (const juce::DragAndDropTarget::SourceDetails&, int) {}

//==============================================================================
void MTreeViewItem::addSubItem (MTreeViewItem* newItem, int insertPosition)
{
    if (newItem == nullptr)
        return;

    newItem->setOwnerView (ownerView);
    newItem->y = 0;
    newItem->totalHeight = 0;
    newItem->totalWidth = 0;
    newItem->itemWidth = newItem->getItemWidth();
    newItem->parentItem = this;

    if (insertPosition < 0 || insertPosition > subItems.size())
        insertPosition = subItems.size();

    subItems.insert (insertPosition, newItem);
    treeHasChanged();

    if (newItem->isOpen())
        newItem->itemOpennessChanged (true);
}

void MTreeViewItem::removeAllSubItemsFromList()
{
    for (int i = subItems.size(); --i >= 0;)
    {
        subItems.remove (i);
        treeHasChanged();
    }
}

void MTreeViewItem::setOwnerView (MTreeView* newOwner) noexcept
{
    ownerView = newOwner;

    for (auto* child : subItems)
        child->setOwnerView (newOwner);

    ownerViewChanged (newOwner);
}

void MTreeViewItem::treeHasChanged() const
{
    if (ownerView != nullptr)
        ownerView->requestRelayout();
}

//==============================================================================
bool MTreeViewItem::isOpen() const noexcept
{
    if (openness == Openness::opennessDefault)
        return ownerView != nullptr && ownerView->areItemsOpenByDefault();

    return openness == Openness::opennessOpen;
}

void MTreeViewItem::setOpenness (Openness newState)
{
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

    while (top->parentItem != nullptr)
        top = top->parentItem;

    return top;
}

void MTreeViewItem::setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst)
{
    if (shouldBeSelected && ! canBeSelected())
        return;

    if (deselectOtherItemsFirst)
        getTopLevelItem()->deselectAllRecursively (this);

    if (shouldBeSelected == selected)
        return;

    selected = shouldBeSelected;

    if (ownerView != nullptr)
    {
        ownerView->repaint();

        if (selected)
            if (auto* row = ownerView->getItemComponent (this))
                if (auto* handler = row->getAccessibilityHandler())
                    handler->grabFocus();

        if (auto* handler = ownerView->getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::rowSelectionChanged);
    }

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

        index -= child->countSelectedItemsRecursively (-1);
    }

    return nullptr;
}

int MTreeViewItem::countSelectedItemsRecursively (int depth) const noexcept
{
    int count = selected ? 1 : 0;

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

    return ancestors - (ownerView->isRootItemVisible() ? 0 : 1);
}

int MTreeViewItem::getIndentX() const noexcept
{
    if (ownerView == nullptr)
        return 0;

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

    if (! parentItem->isOpen())
        return parentItem->getRowNumberInTree();

    int row = parentItem->getRowNumberInTree() + 1;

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
    int rows = 1;

    if (isOpen())
        for (auto* child : subItems)
            rows += child->getNumRows();

    return rows;
}

bool MTreeViewItem::isLastOfSiblings() const noexcept
{
    return parentItem == nullptr || parentItem->subItems.getLast() == this;
}

int MTreeViewItem::getIndexInParent() const noexcept
{
    return parentItem == nullptr ? 0 : parentItem->subItems.indexOf (this);
}

MTreeViewItem* MTreeViewItem::findItemOnRow (int rowsBelowThis) noexcept
{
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
    const int width = itemWidth >= 0 ? itemWidth : juce::jmax (0, ownerView->getViewport()->getViewWidth() - x);
    juce::Rectangle<int> position (x, y, width, totalHeight);

    if (relativeToTreeViewTopLeft)
        position -= ownerView->getViewport()->getViewPosition();

    return position;
}

void MTreeViewItem::updatePositions (int newY)
{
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
