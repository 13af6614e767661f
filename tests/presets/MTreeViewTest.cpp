/*
 * Tests for MTreeView covering row layout, content sizing, keyboard selection, mouse presses, drop
 * targeting, edge scrolling, painting, accessibility and real drags. A fixture builds a hidden
 * root holding Fav and Presets out of TestItem, a node that answers from flags and logs clicks,
 * double-clicks and drops into one shared static list. Most tests call the view's handlers
 * directly with made-up events, then pump the message loop through settle so that posted updates
 * land before the checks. The desktop tests put the view inside a DragHost window and feed mouse
 * and key events through its peer, and they are skipped when no display is set.
 */
#include <gtest/gtest.h>

#include "presets/MTreeView.h"

#include <map>
#include <vector>

namespace
{
// A node that answers from flags instead of the disk, and records what the view asks of it.
class TestItem : public MTreeViewItem
{
public:
    // The name is the item's identity in row lists, unique names and drop records; the base is
    // given empty values.
    explicit TestItem (const juce::String& itemName) : MTreeViewItem ({}, {}), name (itemName) {}

    // Having children is what makes an item a folder, so B turns into one once leaves are added to
    // it.
    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    void itemOpennessChanged (bool) override {}
    juce::String getUniqueName() const override { return name; }
    bool canBeSelected() const override { return selectable; }
    // Keeps the position exactly as delivered, so tests can check the view's translation: a press
    // at (33, 107) on B's row arrives as (13, 7), taken from B's indent position 20 and row top
    // 100.
    void itemClicked (const juce::MouseEvent& e) override { clicks.push_back (e.position); }
    void itemDoubleClicked (const juce::MouseEvent&) override { ++doubleClicks; }
    // Left as a void var, the item offers nothing to drag; the drag test relies on C staying that
    // way.
    juce::var getDragSourceDescription() override { return dragDescription; }
    // One flag governs both row drags and file drags, so a refusing item refuses both kinds.
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override { return acceptsDrops; }
    bool isInterestedInFileDrag (const juce::StringArray&) override { return acceptsDrops; }

    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override
    {
        // Records the chosen target and insert index in the shared list, so a test can tell which
        // node the view picked.
        drops().push_back ({ name, insertIndex });
    }

    void filesDropped (const juce::StringArray&, int insertIndex) override { drops().push_back ({ name, insertIndex }); }

    // Returns the raw child so the fixture can keep handles to nodes deep in the tree.
    TestItem* add (const juce::String& childName)
    {
        auto* child = new TestItem (childName);
        addSubItem (child);
        return child;
    }

    using Drop = std::pair<juce::String, int>;

    // A function-local static, so every item appends to one list that outlives each fixture; tests
    // clear it before each drop scenario.
    static std::vector<Drop>& drops()
    {
        static std::vector<Drop> all;
        return all;
    }

    const juce::String name;
    // Switched off per case by the keyboard test, which resets all of them at the start of every
    // case.
    bool selectable = true;
    bool acceptsDrops = true;
    juce::var dragDescription;
    std::vector<juce::Point<float>> clicks;
    int doubleClicks = 0;
};

// Runs the message loop for 30 ms so that messages the view posts are handled before the next
// assertion.
void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

// Hidden root holding Fav and Presets, like the browser's tree; every folder open by default.
//   row 0 Fav, 1 Presets, 2 A, 3 A1, 4 A2, 5 B, 6 C
class MTreeViewFixture : public ::testing::Test
{
protected:
    // Drops are cleared first because the list is static. A height of 160 holds all seven 20-pixel
    // rows (140), so nothing scrolls. Default openness opens every folder, and hiding the root
    // makes Fav row 0.
    void SetUp() override
    {
        TestItem::drops().clear();
        fav = root.add ("Fav");
        presets = root.add ("Presets");
        a = presets->add ("A");
        a1 = a->add ("A1");
        a2 = a->add ("A2");
        b = presets->add ("B");
        c = presets->add ("C");

        view.setBounds (0, 0, 200, 160);
        view.setIndentSize (10);
        view.setDefaultOpenness (true);
        view.setRootItemVisible (false);
        view.setRootItem (&root);
        settle();
    }

    // Detaches the tree so the view holds no pointer to root while the members are destroyed.
    void TearDown() override { view.setRootItem (nullptr); }

    // Row components live in the viewport's viewed component, and mouse events in these tests are
    // given in its coordinates.
    juce::Component& content() { return *view.getViewport()->getViewedComponent(); }

    // Uses the content as both event and originating component, with the press position defaulting
    // to the event position; the click count lets the tests tell double clicks from triple clicks.
    juce::MouseEvent mouseEvent (juce::Point<float> at, juce::ModifierKeys mods = {}, int clicks = 1,
                                 std::optional<juce::Point<float>> downAt = {}, bool dragged = false)
    {
        auto& target = content();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, downAt.value_or (at), now,
                                 clicks, dragged);
    }

    // The casts hold because every node in the fixture's tree is a TestItem.
    std::vector<juce::String> rowNames()
    {
        std::vector<juce::String> names;

        for (int r = 0; r < view.getNumRowsInTree(); ++r)
            names.push_back (static_cast<TestItem*> (view.getItemOnRow (r))->name);

        return names;
    }

    TestItem root { "root" };
    TestItem *fav, *presets, *a, *a1, *a2, *b, *c;
    MTreeView view;
};
} // namespace

//==============================================================================
TEST_F (MTreeViewFixture, RowsPositionsAndDepthFollowOpenness)
{
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Fav", "Presets", "A", "A1", "A2", "B", "C" }));

    // Row number, y, depth and indent position of each item, with 20-pixel rows and a 10-pixel indent.
    const std::vector<std::tuple<TestItem*, int, int, int, int>> expected {
        { fav, 0, 0, 0, 10 }, { presets, 1, 20, 0, 10 }, { a, 2, 40, 1, 20 }, { a1, 3, 60, 2, 30 }, { a2, 4, 80, 2, 30 }, { b, 5, 100, 1, 20 }, { c, 6, 120, 1, 20 }
    };

    // The indent position is one indent more than depth × 10 because the root is hidden: Fav at
    // depth 0 sits at 10. Each item spans all its visible rows, so open Presets covers six rows
    // and is 120 pixels high, with the 50-pixel width items keep when left at their default.
    for (auto& [item, row, y, depth, x] : expected)
    {
        SCOPED_TRACE (item->name.toStdString());
        EXPECT_EQ (item->getRowNumberInTree(), row);
        EXPECT_EQ (view.getItemOnRow (row), item);
        EXPECT_EQ (item->getItemPosition (false), juce::Rectangle<int> (x, y, 50, item->getNumRows() * 20));
        EXPECT_EQ (item->getItemDepth(), depth);
        EXPECT_EQ (item->getIndentX(), x);
    }

    // The hidden root shares row 0 with Fav.
    EXPECT_EQ (root.getRowNumberInTree(), 0);
    EXPECT_EQ (view.getItemOnRow (7), nullptr);
    EXPECT_EQ (view.getItemOnRow (-1), nullptr);
    // Seven rows of 20 pixels.
    EXPECT_EQ (content().getHeight(), 140);

    a->setOpen (false);
    settle();
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Fav", "Presets", "A", "B", "C" }));
    EXPECT_EQ (a1->getRowNumberInTree(), 2) << "an item inside a closed folder takes the folder's row";
    // With A's two children hidden, B moves up to row 3: 3 × 20 = 60.
    EXPECT_EQ (b->getItemPosition (false).getY(), 60);
    // Five rows remain: 5 × 20 = 100.
    EXPECT_EQ (content().getHeight(), 100);
    // A closed descendant is enough to stop Presets from being fully open.
    EXPECT_FALSE (presets->isFullyOpen());

    a->setOpen (true);
    settle();
    EXPECT_EQ (view.getNumRowsInTree(), 7);
    EXPECT_TRUE (presets->isFullyOpen());
}

TEST_F (MTreeViewFixture, ContentWidthIndentAndRowComponents)
{
    const int narrow = content().getWidth();
    EXPECT_GE (narrow, view.getViewport()->getMaximumVisibleWidth());

    // A1 is the widest row here, and it alone sets the 450-pixel content width.
    a1->itemWidth = 400;
    c->itemWidth = -1; // up to the right edge: counts as 0 for the content width
    view.resized();
    settle();
    EXPECT_EQ (content().getWidth(), 450);
    // C starts at its indent position 20 and runs to the viewport's right edge, hence the view
    // width minus 20.
    EXPECT_EQ (c->getItemPosition (false).getWidth(), view.getViewport()->getViewWidth() - 20);

    // A view with no root keeps the default indent of 8 and an empty content area.
    MTreeView fresh;
    EXPECT_EQ (fresh.getIndentSize(), 8);
    fresh.setIndentSize (0);
    EXPECT_EQ (fresh.getIndentSize(), 0);
    EXPECT_EQ (fresh.getViewport()->getViewedComponent()->getBounds(), juce::Rectangle<int>());

    // Only the rows in sight and two beyond each edge have components.
    for (int i = 0; i < 40; ++i)
        b->add ("leaf " + juce::String (i));

    // Sixty pixels show three rows.
    view.setSize (200, 60);
    settle();
    EXPECT_NE (view.getItemComponent (fav), nullptr);
    EXPECT_NE (view.getItemComponent (b), nullptr); // row 5: two past the row that starts at the bottom edge
    EXPECT_EQ (view.getItemComponent (b->getSubItem (0)), nullptr);
    // Rows 0 to 5 at most, with B's leaves further down left without components.
    EXPECT_LE (content().getNumChildComponents(), 7);

    // Row 20 begins at 20 × 20 = 400.
    view.getViewport()->setViewPosition (0, 400); // rows 20 to 22 in sight
    settle();
    EXPECT_EQ (view.getItemComponent (fav), nullptr);
    EXPECT_NE (view.getItemComponent (view.getItemOnRow (21)), nullptr);

    // Deleting shown items drops their rows; painting afterwards touches none of them.
    b->removeAllSubItemsFromList();
    // Painting after the removal must not touch the deleted leaves; B becomes a leaf again and the
    // tree is back to seven rows.
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, false);
    settle();
    EXPECT_EQ (view.getNumRowsInTree(), 7);
}

//==============================================================================
TEST_F (MTreeViewFixture, KeyboardMovesTheSelectionThroughTheHandler)
{
    // Maps keys to the view's movement helpers and declines any other key; the huge deltas for
    // Home and End reach past the first and last rows, which the view clamps to.
    view.onKeyPress = [this] (const juce::KeyPress& key) {
        const std::map<int, std::function<void()>> actions {
            { juce::KeyPress::upKey, [this] {
                 view.moveSelectedRow (-1);
             } },
            { juce::KeyPress::downKey, [this] {
                 view.moveSelectedRow (1);
             } },
            { juce::KeyPress::homeKey, [this] {
                 view.moveSelectedRow (-0x3fffffff);
             } },
            { juce::KeyPress::endKey, [this] {
                 view.moveSelectedRow (0x3fffffff);
             } },
            { juce::KeyPress::pageUpKey, [this] {
                 view.moveByPages (-1);
             } },
            { juce::KeyPress::pageDownKey, [this] {
                 view.moveByPages (1);
             } },
            { juce::KeyPress::returnKey, [this] {
                 view.toggleOpenSelectedItem();
             } },
        };
        const auto found = actions.find (key.getKeyCode());

        if (found == actions.end())
            return false;

        found->second();
        return true;
    };

    // Three 20-pixel rows per page: a page down from row 0 lands on row 2, and a page up from row
    // 6 on row 4.
    view.setSize (200, 60); // three rows to a page

    // The start row is selected, the key is pressed, and the selection should end on end;
    // unselectableRow of -1 means every row may be selected.
    struct Case
    {
        int start;
        int key;
        int unselectableRow;
        int end;
    };

    const Case cases[] = {
        { 0, juce::KeyPress::downKey, -1, 1 },
        { 6, juce::KeyPress::downKey, -1, 6 },
        { 0, juce::KeyPress::upKey, -1, 0 },
        { 3, juce::KeyPress::homeKey, -1, 0 },
        { 0, juce::KeyPress::endKey, -1, 6 },
        { 4, juce::KeyPress::downKey, 5, 6 }, // skips the row that cannot be selected
        { 2, juce::KeyPress::upKey, 1, 0 },
        { 5, juce::KeyPress::downKey, 6, 5 }, // the clamped target cannot be selected: no change
        { 0, juce::KeyPress::endKey, 6, 0 },
        { 0, juce::KeyPress::pageDownKey, -1, 2 },
        { 6, juce::KeyPress::pageUpKey, -1, 4 },
        { 5, juce::KeyPress::pageDownKey, -1, 6 },
        { 0, 'x', -1, 0 },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE ("start " + std::to_string (tc.start) + " key " + std::to_string (tc.key));

        // Earlier cases leave items unselectable, so each case starts with all of them selectable
        // again.
        for (auto* item : { fav, presets, a, a1, a2, b, c })
            item->selectable = true;

        // The second argument clears every other selection, so exactly one row starts selected.
        view.getItemOnRow (tc.start)->setSelected (true, true);

        // Marked after the start row is selected, so that row stays selected even when it is the
        // one made unselectable.
        if (tc.unselectableRow >= 0)
            static_cast<TestItem*> (view.getItemOnRow (tc.unselectableRow))->selectable = false;

        // The key 'x' is declined by the handler yet the view still reports the key as handled.
        EXPECT_TRUE (view.keyPressed (juce::KeyPress (tc.key)));
        // Asserted first, because the next line reads the first selected item.
        ASSERT_EQ (view.getNumSelectedItems(), 1);
        EXPECT_EQ (view.getSelectedItem (0)->getRowNumberInTree(), tc.end);
    }

    // Return closes and opens the selected folder; a leaf is not toggled.
    a->setSelected (true, true);
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (a->isOpen());
    EXPECT_TRUE (view.toggleOpenSelectedItem());
    EXPECT_TRUE (a->isOpen());
    b->setSelected (true, true);
    // B has no sub-items, so there is nothing to toggle and the call reports false.
    EXPECT_FALSE (view.toggleOpenSelectedItem());
}

TEST (MTreeViewKeys, EveryKeyIsTakenAndTheViewportNeverScrollsByKeys)
{
    MTreeView empty;
    // With no root at all, keys are still taken and the movement calls have nothing to move.
    EXPECT_TRUE (empty.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    empty.moveSelectedRow (1);
    empty.moveByPages (1);
    EXPECT_FALSE (empty.toggleOpenSelectedItem());

    TestItem root ("root");
    for (int i = 0; i < 30; ++i)
        root.add ("item " + juce::String (i));

    MTreeView view;
    view.setBounds (0, 0, 100, 60);
    view.setDefaultOpenness (true);
    view.setRootItem (&root);
    settle();

    int handled = 0;
    // The handler declines every key, yet the viewport still reports each one as handled.
    view.onKeyPress = [&handled] (const juce::KeyPress&) {
        ++handled;
        return false;
    };

    auto* viewport = view.getViewport();
    EXPECT_TRUE (viewport->keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)));
    EXPECT_TRUE (viewport->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 's')));
    EXPECT_EQ (handled, 2);
    // PageDown did not scroll the viewport, even with 30 rows to scroll through.
    EXPECT_EQ (viewport->getViewPositionY(), 0);
    // Detached before the local root goes out of scope.
    view.setRootItem (nullptr);
}

//==============================================================================
TEST_F (MTreeViewFixture, PressesToggleInTheIndentBandAndSelectAndClickInTheBody)
{
    // A's row: y 40..60, indent position 20, box band 10..20.
    content().mouseDown (mouseEvent ({ 15.0f, 45.0f }));
    // A press inside the indent band toggles openness without selecting.
    EXPECT_FALSE (a->isOpen());
    EXPECT_FALSE (a->isSelected());
    settle();

    // The band runs from 10 to 20 for A, so x 5 falls outside it.
    content().mouseDown (mouseEvent ({ 5.0f, 45.0f })); // further left: nothing
    EXPECT_FALSE (a->isOpen());

    content().mouseDown (mouseEvent ({ 15.0f, 45.0f }));
    EXPECT_TRUE (a->isOpen());
    settle();

    // B has no sub-items, but the band toggles it all the same.
    content().mouseDown (mouseEvent ({ 12.0f, 105.0f }));
    EXPECT_FALSE (b->isOpen());
    // The second press reopens B, so the layout is unchanged for the checks that follow.
    content().mouseDown (mouseEvent ({ 12.0f, 105.0f }));

    // A press in the body at (33, 107) selects B and delivers the click relative to B's indent
    // position and row top.
    content().mouseDown (mouseEvent ({ 33.0f, 107.0f }));
    EXPECT_TRUE (b->isSelected());
    EXPECT_EQ (view.getNumSelectedItems(), 1);
    ASSERT_EQ (b->clicks.size(), 1u);
    EXPECT_EQ (b->clicks[0], juce::Point<float> (13.0f, 7.0f));

    content().mouseDown (mouseEvent ({ 33.0f, 125.0f }));
    EXPECT_FALSE (b->isSelected());
    EXPECT_TRUE (c->isSelected());

    // The three double-click events: a count of 2 on C's body, a count of 3, and a count of 2 left
    // of the row.
    content().mouseDoubleClick (mouseEvent ({ 33.0f, 125.0f }, {}, 2));
    content().mouseDoubleClick (mouseEvent ({ 33.0f, 125.0f }, {}, 3));
    content().mouseDoubleClick (mouseEvent ({ 5.0f, 125.0f }, {}, 2));
    EXPECT_EQ (c->doubleClicks, 1) << "a triple click and a press left of the row deliver nothing";

    // A disabled view ignores presses, so A is not selected.
    view.setEnabled (false);
    content().mouseDown (mouseEvent ({ 33.0f, 45.0f }));
    EXPECT_FALSE (a->isSelected());
}

//==============================================================================
namespace
{
// One drop scenario: a label, the pointer in view coordinates, the name and insert index expected
// at the target, and the point the insert marker should mark.
struct DropCase
{
    const char* what;
    juce::Point<int> pointer;
    const char* target;
    int index;
    juce::Point<int> marker;
};
} // namespace

TEST_F (MTreeViewFixture, DropTargetAndInsertPointFollowThePointer)
{
    // C refuses drops, so a pointer over C falls back to its parent, Presets.
    c->acceptsDrops = false;

    // Rows: Presets 20..40 (x 10), A 40..60 open (x 20), A1 60..80, A2 80..100 (x 30), B 100..120, C 120..140 (x 20).
    const DropCase cases[] = {
        { "middle half of a leaf that accepts", { 50, 110 }, "B", 0, { 30, 120 } },
        { "upper quarter of a leaf", { 50, 104 }, "Presets", 1, { 20, 100 } },
        { "lower quarter of a leaf", { 50, 116 }, "Presets", 2, { 20, 120 } },
        { "middle of a leaf that refuses, upper half", { 50, 130 }, "Presets", 2, { 20, 120 } },
        { "middle of a leaf that refuses, lower half", { 50, 131 }, "Presets", 3, { 20, 140 } },
        { "lower half of the last child, pointer left of it", { 5, 131 }, "root", 2, { 10, 140 } },
        { "row of an open folder", { 50, 57 }, "Presets", 0, { 20, 40 } },
        { "last child of A, pointer at its indent position", { 30, 95 }, "Presets", 1, { 20, 100 } },
        { "last child of A, pointer right of it", { 50, 95 }, "A", 2, { 30, 100 } },
        { "below the last row", { 50, 150 }, "root", 2, { 10, 140 } },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.what);
        TestItem::drops().clear();
        // A row drag with the view as its source, positioned at the case's pointer.
        const juce::DragAndDropTarget::SourceDetails details ("row", &view, tc.pointer);

        view.itemDragMove (details);
        // The message names the three children expected while the drag hovers.
        ASSERT_EQ (view.getNumChildComponents(), 3) << "viewport and the two highlights";
        const auto* insertMarker = view.getChildComponent (1);
        // The marker is drawn 6 pixels up and left of the insert point, and it runs to the
        // viewport's view width.
        EXPECT_EQ (insertMarker->getPosition(), tc.marker - juce::Point<int> (6, 6));
        EXPECT_EQ (insertMarker->getRight(), view.getViewport()->getViewWidth());

        // The view passes the drop to the chosen target, which records it in the shared list.
        view.itemDropped (details);
        EXPECT_EQ (view.getNumChildComponents(), 1) << "a drop hides the highlights";
        ASSERT_EQ (TestItem::drops().size(), 1u);
        EXPECT_EQ (TestItem::drops()[0], TestItem::Drop (tc.target, tc.index));
    }

    // The group highlight frames the target's own row.
    view.itemDragMove ({ "row", &view, { 50, 110 } });
    // A pointer in B's middle half targets B itself, so the highlight covers B's row: x 20, y 100,
    // 50 wide, 20 high.
    EXPECT_EQ (view.getChildComponent (2)->getBounds(), juce::Rectangle<int> (20, 100, 50, 20));
    view.itemDragExit ({ "row", &view, { 50, 110 } });
    // Leaving the view removes both highlights.
    EXPECT_EQ (view.getNumChildComponents(), 1);

    // A target that refuses shows nothing and gets nothing; files go the same way as rows.
    root.acceptsDrops = false;
    // A pointer below the last row targets the root, which now refuses, so no highlight appears.
    view.itemDragMove ({ "row", &view, { 50, 150 } });
    EXPECT_EQ (view.getNumChildComponents(), 1);
    TestItem::drops().clear();
    view.filesDropped ({ "/tmp/x.K480Preset" }, 50, 150);
    EXPECT_TRUE (TestItem::drops().empty());
    // A file drop over B's middle goes into B at index 0, just as a row drag does.
    view.filesDropped ({ "/tmp/x.K480Preset" }, 50, 110);
    EXPECT_EQ (TestItem::drops(), (std::vector<TestItem::Drop> { { "B", 0 } }));
}

TEST_F (MTreeViewFixture, DragNearAnEdgeScrollsByAtMostTenPixels)
{
    // Three rows show; starting at 60 leaves room to scroll both ways.
    view.setSize (200, 60);
    settle();
    auto* viewport = view.getViewport();
    viewport->setViewPosition (0, 60);

    view.itemDragMove ({ "row", &view, { 50, 15 } });
    // In these cases y 15 scrolls up 5, y 2 up 10, y 58 down 10, and y 30 in the middle not at
    // all.
    EXPECT_EQ (viewport->getViewPositionY(), 55);
    view.itemDragMove ({ "row", &view, { 50, 2 } });
    EXPECT_EQ (viewport->getViewPositionY(), 45);
    view.itemDragMove ({ "row", &view, { 50, 58 } });
    EXPECT_EQ (viewport->getViewPositionY(), 55);
    view.itemDragMove ({ "row", &view, { 50, 30 } });
    EXPECT_EQ (viewport->getViewPositionY(), 55);
    // Ends the drag so no highlights remain.
    view.itemDragExit ({ "row", &view, { 50, 30 } });
}

//==============================================================================
TEST_F (MTreeViewFixture, PaintsItsBackgroundAndAFrameWithoutARightEdge)
{
    juce::Image image (juce::Image::ARGB, 200, 160, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }

    // The left-edge pixel is on the frame, and the two pixels below it sit in the empty area below
    // the seven rows.
    const auto frame = image.getPixelAt (0, 80);
    const auto inside = image.getPixelAt (100, 150);
    const auto rightEdge = image.getPixelAt (199, 150);
    // A lit right-edge pixel would differ from the inside, so equal pixels mean the right edge has
    // no frame.
    EXPECT_EQ (inside, rightEdge);
    EXPECT_GT (frame.getBrightness(), inside.getBrightness() + 0.2f);
    // The top and bottom edges are painted alike.
    EXPECT_EQ (image.getPixelAt (100, 0), image.getPixelAt (100, 159));
    // The background is fully opaque.
    EXPECT_EQ (inside.getAlpha(), 0xff);
}

//==============================================================================
// The accessibility layer, drags and key dispatch need a window: these run on the test display.
namespace
{
// Counts every key it sees and reports each as handled; a count of 0 proves no key reached it.
class DragHost : public juce::Component,
                 public juce::DragAndDropContainer,
                 public juce::KeyListener
{
public:
    bool keyPressed (const juce::KeyPress&) override { return ++keysSeen > 0; }
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return ++keysSeen > 0; }

    int keysSeen = 0;
};

class MTreeViewOnDesktop : public MTreeViewFixture
{
protected:
    void SetUp() override
    {
        // Checked before the base SetUp, so a skipped test builds nothing.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (the test scripts provide a virtual one)";

        MTreeViewFixture::SetUp();
        host.setBounds (0, 0, 200, 160);
        host.addAndMakeVisible (view);
        // The host listens to its own keys, so any key that bubbles up from the tree is counted.
        host.addKeyListener (&host);
        host.addToDesktop (0);
        host.setVisible (true);
        settle();
    }

    void TearDown() override
    {
        // A skipped test built nothing, so there is nothing to undo.
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        // A drag that ends nowhere flies its image back; that window must go while the display is open.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
        MTreeViewFixture::TearDown();
    }

    // Each event is fed through the host's peer like real input, 20 ms after the last, so
    // timestamps keep rising.
    void mouse (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        time += 20;
        host.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, time);
    }

    DragHost host;
    // Starts at the current time, so the first event is not dated in the past.
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (MTreeViewOnDesktop, AccessibilityOffersATreeWithTitledRows)
{
    auto* handler = view.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::tree);
    // The viewport and content are ignored, so the rows appear directly under the tree.
    EXPECT_TRUE (view.getViewport()->getAccessibilityHandler()->isIgnored());
    EXPECT_TRUE (content().getAccessibilityHandler()->isIgnored());

    auto* table = handler->getTableInterface();
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getNumRows(), 7);
    EXPECT_EQ (table->getNumColumns(), 1);
    EXPECT_EQ (table->getHeaderHandler(), nullptr);

    // Each title gives the row's depth and its index among its siblings: A2 is "Level 2 row 1".
    const char* titles[] = { "Level 0 row 0", "Level 0 row 1", "Level 1 row 0", "Level 2 row 0",
                             "Level 2 row 1", "Level 1 row 1", "Level 1 row 2" };

    for (int r = 0; r < 7; ++r)
    {
        SCOPED_TRACE (r);
        auto* row = table->getRowHandler (r);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getRole(), juce::AccessibilityRole::treeItem);
        EXPECT_EQ (row->getTitle(), titles[r]);
        EXPECT_EQ (table->getRowSpan (*row)->begin, r);
        EXPECT_EQ (table->getColumnSpan (*row)->begin, 0);
        EXPECT_EQ (row->getCellInterface()->getTableHandler(), handler);
    }

    auto* rowA = table->getRowHandler (2);
    // A sits at depth 1 and discloses its two children while open.
    EXPECT_EQ (rowA->getCellInterface()->getDisclosureLevel(), 1);
    EXPECT_EQ (rowA->getCellInterface()->getDisclosedRows().size(), 2u);
    EXPECT_TRUE (rowA->getCurrentState().isExpanded());
    // B has no sub-items, so its row cannot be expanded.
    EXPECT_FALSE (table->getRowHandler (5)->getCurrentState().isExpandable());

    a->setOpen (false);
    settle();
    // Closing A hides A1 and A2, leaving five rows.
    EXPECT_EQ (table->getNumRows(), 5);
    EXPECT_TRUE (rowA->getCurrentState().isCollapsed());
    EXPECT_TRUE (rowA->getCellInterface()->getDisclosedRows().empty());

    // Toggle selects an unselected row alone and leaves none selected when pressed on a selected one.
    auto* rowC = table->getRowHandler (4);
    // With A closed, C is row 4.
    EXPECT_EQ (rowC->getTitle(), "Level 1 row 2");
    // The first toggle selects C alone; the second leaves nothing selected.
    ASSERT_TRUE (rowC->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_TRUE (c->isSelected());
    EXPECT_TRUE (rowC->getCurrentState().isSelected());
    rowC->getActions().invoke (juce::AccessibilityActionType::toggle);
    EXPECT_EQ (view.getNumSelectedItems(), 0);

    // A press reaches C's itemClicked at its indent position 20 and the top of row 4, 4 × 20 = 80.
    rowC->getActions().invoke (juce::AccessibilityActionType::press);
    ASSERT_EQ (c->clicks.size(), 1u);
    EXPECT_EQ (c->clicks[0], juce::Point<float> (20.0f, 80.0f)) << "at the item's indent position and top";

    // A row far out of sight has no component, so no handler.
    for (int i = 0; i < 40; ++i)
        c->add ("leaf " + juce::String (i));

    settle();
    // Five rows plus forty leaves.
    EXPECT_EQ (table->getNumRows(), 45);
    // Row 40 lies far below the 160-pixel view, so it has no component and no handler.
    EXPECT_EQ (table->getRowHandler (40), nullptr);
}

TEST_F (MTreeViewOnDesktop, KeysNeverReachTheParentsOfTheFocusedTree)
{
    // The focus goes to the viewport, not to the view itself.
    view.getViewport()->grabKeyboardFocus();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), view.getViewport());

    int handled = 0;
    view.onKeyPress = [&handled] (const juce::KeyPress&) {
        ++handled;
        return false;
    };

    // Command-S goes through the peer; the tree's handler sees it once, and the host's listener
    // never sees it, although the handler declined it.
    EXPECT_TRUE (host.getPeer()->handleKeyPress (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 's')));
    EXPECT_EQ (handled, 1);
    EXPECT_EQ (host.keysSeen, 0);
}

TEST_F (MTreeViewOnDesktop, ADragStartsAfterFivePixelsWithTheLeftButtonOnly)
{
    b->dragDescription = "B";
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    // Presses, moves sideways with the same buttons, notes whether a drag is active and what it
    // carries, then releases and settles; the result is void when no drag began.
    auto dragFrom = [&] (juce::Point<float> start, float distance, juce::ModifierKeys buttons) {
        mouse (start, buttons);
        mouse (start.translated (distance, 0.0f), buttons);
        const bool started = host.isDragAndDropActive();
        const auto description = host.getCurrentDragDescription();
        mouse (start.translated (distance, 0.0f), {});
        settle();
        return started ? description : juce::var();
    };

    // Four pixels fall short of the five needed.
    EXPECT_TRUE (dragFrom ({ 35.0f, 110.0f }, 4.0f, left).isVoid());
    EXPECT_TRUE (dragFrom ({ 35.0f, 110.0f }, 8.0f, right).isVoid());
    EXPECT_TRUE (dragFrom ({ 35.0f, 130.0f }, 8.0f, left).isVoid()) << "C offers no description";
    // A press in B's box band does not start a drag.
    EXPECT_TRUE (dragFrom ({ 15.0f, 110.0f }, 8.0f, left).isVoid()) << "a press in the box band";

    // Ctrl is set on the global modifiers here and cleared right after, so later tests are not
    // affected.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (dragFrom ({ 35.0f, 110.0f }, 8.0f, left).isVoid());
    juce::ModifierKeys::currentModifiers = {};

    // Exactly five pixels with the left button start a drag carrying B's description.
    EXPECT_EQ (dragFrom ({ 35.0f, 110.0f }, 5.0f, left), juce::var ("B"));
}
