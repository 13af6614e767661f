/*
 * Exercises the preset browser's folder tree. It covers the name comparator that orders folders,
 * the MTreeView built over a hidden super root that holds a Favorites entry and the presets root,
 * and what its rows do on refresh, drag, drop and drawing. Each fixture test wipes the product
 * folder, lays out real folders, files and symbolic links, calls buildTree, then reads the result
 * back through rows and itemFor. Refreshes and drops may post work to the message thread, so tests
 * call settle before they check rows or selections. The fixture owns the super root and the view
 * only points at it, so TearDown detaches the view before it releases the root.
 */
#include <gtest/gtest.h>

#include "presets/LookAndFeel_MTree.h"
#include "presets/MTreeView.h"
#include "state/PresetFiles.h"
#include "state/ProductPaths.h"

#include "support/AlertRecorder.h"
#include "support/ComponentRender.h"

#include <unistd.h>

namespace
{
// Runs the message loop for 30 ms so that calls posted by async refreshes, drops and openness
// changes are delivered before the test looks at the tree; a posted call that needs longer than
// that would not be seen.
void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

juce::File makeFolder (const juce::File& f)
{
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value; a failure is reported with the path, and the test carries on with the returned
    // file.
    EXPECT_TRUE (f.createDirectory().wasOk()) << f.getFullPathName();
    return f;
}

juce::File makeFile (const juce::File& f, const juce::String& content = "blob")
{
    // The parent is created first so a nested path such as A/a.K480Preset can be made in one call;
    // createDirectory also succeeds when the folder is already there, so several files can share
    // one parent.
    EXPECT_TRUE (f.getParentDirectory().createDirectory().wasOk());
    EXPECT_TRUE (f.replaceWithText (content));
    return f;
}

void makeLink (const juce::File& link, const juce::File& target)
{
    // Uses POSIX symlink directly, so these tests need a platform with symbolic links. ASSERT_EQ
    // in a void helper returns only from the helper, so a failed link does not stop the calling
    // test.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
}

// The browser's tree: a hidden super root holding Favorites and the presets root, every folder
// open until the user closes it.
class FolderTree : public ::testing::Test
{
protected:
    // Every test starts from an empty product folder holding only the presets folder. The view is
    // shown inside a sized host so that row positions and drawing work, and an indent of 10 stays
    // in force unless lookAsTheBrowser changes it.
    void SetUp() override
    {
        // Clears whatever an earlier test, or an aborted run, left behind, so each test sees only
        // the folders it makes.
        ProductPaths::productFolder().deleteRecursively();
        makeFolder (presets);
        host.setSize (300, 400);
        host.addAndMakeVisible (view);
        view.setBounds (0, 0, 300, 400);
        view.setIndentSize (10);
    }

    void TearDown() override
    {
        // The view must stop pointing at the root before the root is destroyed; otherwise the view
        // would hold a dangling root item until it is destroyed itself.
        view.setRootItem (nullptr);
        root.reset();
        ProductPaths::productFolder().deleteRecursively();
    }

    // Rebuilds the whole tree from disk and may be called several times in one test, as the drop
    // table does once per case. The selection callback appends each chosen path to selections,
    // which is what the tests check as "what the browser hears".
    void buildTree()
    {
        // Detaches the old root first, because assigning a new unique_ptr below destroys the
        // previous super root and every item under it.
        view.setRootItem (nullptr);
        root = std::make_unique<SuperRootItem>();
        auto onSelect = [this] (const juce::File& f) {
            selections.add (f.getFullPathName());
        };
        // The super root takes ownership of both sub-items; presetsRoot is kept only as a
        // non-owning pointer for the tests to call into.
        root->addSubItem (new FavoritesTreeItem (onSelect));
        presetsRoot = new MTreeViewItem (presets, onSelect);
        root->addSubItem (presetsRoot);
        view.setRootItemVisible (true);
        view.setDefaultOpenness (true);
        view.setRootItem (root.get());
        // With the super root hidden, its two children come out as depth-0 rows, as the expected
        // row lists ("Favorites", "Presets", " Bass", ...) show.
        view.setRootItemVisible (false);
        // Tells the presets root that it is open so that it lists its folders now; settle then
        // lets any posted work finish before the test reads rows.
        presetsRoot->itemOpennessChanged (true);
        settle();
    }

    // Every row as its depth in spaces and its folder's name; Favorites by its label.
    juce::StringArray rows() const
    {
        juce::StringArray shown;

        for (int r = 0; r < view.getNumRowsInTree(); ++r)
        {
            auto* item = view.getItemOnRow (r);
            // Favorites is recognised by its type, because it also carries a folder path (the
            // favourites entry), whose file name would otherwise be printed.
            const auto name = dynamic_cast<FavoritesTreeItem*> (item) != nullptr ? "Favorites" : item->folder.getFileName();
            // One leading space per level of depth: the Sub folder at depth 2 becomes "  Sub", the
            // presets root at depth 0 becomes "Presets".
            shown.add (juce::String::repeatedString (" ", item->getItemDepth()) + name);
        }

        return shown;
    }

    // The browser's look, at its sizes for a 600 x 300 browser: indent 3 % of the width.
    void lookAsTheBrowser (LookAndFeel_MTree& lf, int height)
    {
        view.setLookAndFeel (&lf);
        view.setColour (MTreeView::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
        view.setBounds (0, 0, 300, height);
        // An indent of 18 is 3 % of a 600 px wide browser, so each deeper level moves the chevron
        // band right by 18 px: depth 1 spans x 18 to 36, depth 2 spans x 36 to 54. The height
        // argument lets a test choose how many 24 px rows fit.
        view.setIndentSize (18);
    }

    // Every row at the browser's size: 8 % of its height, wider with depth.
    void sizeRowsAsTheBrowser()
    {
        // A std::function captured by reference lets the lambda call itself. Counting starts at
        // the super root, so an item at view depth 1 (Bass) gets depth 2 here: height 24, width
        // 180 + 2 * 18 = 216.
        std::function<void (MTreeViewItem&, int)> size = [&size] (MTreeViewItem& item, int depth) {
            item.itemHeight = 24;
            item.itemWidth = 180 + depth * 18;

            for (int i = 0; i < item.getNumSubItems(); ++i)
                size (*item.getSubItem (i), depth + 1);
        };
        size (*root, 0);
    }

    // A folder's row; never the Favorites entry, which stands at a folder's path too.
    MTreeViewItem* itemFor (const juce::File& f) const
    {
        // Walks only the rows that are currently visible, so a folder inside a closed parent is
        // not found and nullptr comes back; most callers ASSERT_NE on the result before they use
        // it.
        for (int r = 0; r < view.getNumRowsInTree(); ++r)
            if (auto* item = view.getItemOnRow (r); item->folder == f && dynamic_cast<FavoritesTreeItem*> (item) == nullptr)
                return item;

        return nullptr;
    }

    // Evaluated when the fixture is constructed, before SetUp deletes and recreates the product
    // folder, so only the path is fixed here and the folder itself is made in SetUp.
    juce::File presets = ProductPaths::presetsFolder();
    juce::Component host;
    MTreeView view;
    std::unique_ptr<SuperRootItem> root;
    // Non-owning; it points into root's sub-items and is replaced by each buildTree.
    MTreeViewItem* presetsRoot = nullptr;
    // Filled by the selection callback with full paths; tests clear it before the action they
    // check.
    juce::StringArray selections;
};
} // namespace

//==============================================================================
TEST (MTreeItemComparator, FoldersFirstThenNaturalOrder)
{
    struct Case
    {
        const char* first;
        const char* second;
        // Expected result of compareNames (first, second): exactly -1, 0 or 1, not just a sign.
        int order;
    };

    // Runs of digits compare by value (9 before 10, A1 equal to a01, v000 equal to v0), a prefix
    // comes first ("a" before "a1", "" before "0"), letter case is ignored only for A to Z, and
    // anything else compares by code point.
    const Case cases[] = {
        { "Take 9", "Take 10", -1 },
        { "take 9", "Take 09", 0 },
        { "Take 10", "take 9", 1 },
        { "Bass", "bass 2", -1 },
        { "a", "a1", -1 },
        { "A1", "a01", 0 },
        { "abc", "ABC", 0 },
        { "x-y", "x_y", -1 }, // by code point: hyphen 45, underscore 95
        { "v000", "v0", 0 },
        { "", "0", -1 },
        { "\xc3\xa9", "z", 1 },         // e acute (233) after z (122)
        { "\xc3\x89", "\xc3\xa9", -1 }, // only A to Z are folded
        { "n99999999999999999999999999999999999999", "n99999999999999999999999999999999999999", 0 },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (juce::String (tc.first) + " / " + tc.second);
        const auto a = juce::String::fromUTF8 (tc.first);
        const auto b = juce::String::fromUTF8 (tc.second);
        EXPECT_EQ (MTreeItemFoldersFirstNaturalComparator::compareNames (a, b), tc.order);
        // Each pair is also checked reversed, which holds the comparator to antisymmetry; for the
        // equal cases the result must be 0 both ways.
        EXPECT_EQ (MTreeItemFoldersFirstNaturalComparator::compareNames (b, a), -tc.order);
    }

    // Runs too long for 64 bits wrap around instead of overflowing; the order stays antisymmetric.
    const juce::String huge ("n" + juce::String::repeatedString ("9", 400));
    // Only the relation between the two directions is checked here, not which way the 400-digit
    // run sorts against "n1".
    const auto forward = MTreeItemFoldersFirstNaturalComparator::compareNames (huge, "n1");
    EXPECT_EQ (MTreeItemFoldersFirstNaturalComparator::compareNames ("n1", huge), -forward);

    // createTempFile gives an unused name; making it a folder gives a scratch place outside the
    // product folder for the three items below.
    auto scratch = juce::File::createTempFile ("order");
    makeFolder (scratch);
    // Items with an empty callback, built only to be compared: compareElements puts an existing
    // folder before a file and a missing path last, whatever the names say, so folder "zzz" comes
    // before file "aaa", and missing "bbb" comes after both.
    const MTreeViewItem folder (makeFolder (scratch.getChildFile ("zzz")), {});
    const MTreeViewItem file (makeFile (scratch.getChildFile ("aaa")), {});
    const MTreeViewItem missing (scratch.getChildFile ("bbb"), {});
    EXPECT_EQ (MTreeItemFoldersFirstNaturalComparator::compareElements (&folder, &file), -1);
    EXPECT_EQ (MTreeItemFoldersFirstNaturalComparator::compareElements (&missing, &folder), 1);
    EXPECT_EQ (MTreeItemFoldersFirstNaturalComparator::compareElements (&file, &missing), -1);
    scratch.deleteRecursively();
}

//==============================================================================
TEST_F (FolderTree, ListsVisibleFoldersSortedAndSurvivesALinkLoop)
{
    // The layout holds a hidden .git folder, a preset file, a link from Sub back to its
    // grandparent and a link from the presets folder back to itself.
    makeFolder (presets.getChildFile ("Take 10"));
    makeFolder (presets.getChildFile ("take 9"));
    makeFolder (presets.getChildFile ("Bass").getChildFile (".git"));
    makeFolder (presets.getChildFile ("bass 2").getChildFile ("Sub"));
    makeFile (presets.getChildFile ("Default.K480Preset"));
    makeLink (presets.getChildFile ("bass 2").getChildFile ("Sub").getChildFile ("Back"), presets.getChildFile ("bass 2"));
    makeLink (presets.getChildFile ("Up"), presets);

    buildTree();

    // The .git folder and the preset file have no row; both links are listed as leaves, so the
    // loops add exactly one row each; "take 9" comes before "Take 10" and "Bass" before "bass 2"
    // by the comparator's order.
    EXPECT_EQ (rows(), juce::StringArray ({ "Favorites", "Presets", " Bass", " bass 2", "  Sub", "   Back", " take 9", " Take 10", " Up" }));

    auto* bass = itemFor (presets.getChildFile ("Bass"));
    ASSERT_NE (bass, nullptr);
    EXPECT_FALSE (bass->mightContainSubItems()) << "a hidden folder gives no open/close box";
    EXPECT_TRUE (itemFor (presets.getChildFile ("bass 2"))->mightContainSubItems());
    EXPECT_FALSE (itemFor (presets.getChildFile ("Up"))->mightContainSubItems()) << "links back to an ancestor are not descended";

    // Searching for a folder that is not there opens everything on the way and still ends.
    presetsRoot->refreshWholeTreeAndSelect (presets.getChildFile ("nowhere"));
    // Nothing matches the missing path, so nothing is selected, and the count stays at 9 rows:
    // opening everything on the way did not descend into either link.
    EXPECT_EQ (view.getNumSelectedItems(), 0);
    EXPECT_EQ (view.getNumRowsInTree(), 9);
}

TEST_F (FolderTree, ClosingKeepsChildrenAndOpeningRescans)
{
    makeFolder (presets.getChildFile ("A").getChildFile ("FAV"));
    buildTree();
    auto* a = itemFor (presets.getChildFile ("A"));
    ASSERT_NE (a, nullptr);

    // Closing must keep the listed FAV child in memory; only reopening lists the folder again, and
    // that is what makes New appear. A FAV folder below the top level is an ordinary folder.
    a->setOpen (false);
    EXPECT_EQ (a->getNumSubItems(), 1);
    makeFolder (presets.getChildFile ("A").getChildFile ("New"));
    a->setOpen (true);
    settle();
    EXPECT_EQ (rows(), juce::StringArray ({ "Favorites", "Presets", " A", "  FAV", "  New" }));

    // A double click on a folder without sub-folders changes nothing.
    auto* fresh = itemFor (presets.getChildFile ("A").getChildFile ("New"));
    // The argument 2 is the click count, so this is a double click; the row was open by default
    // and stays open.
    fresh->itemDoubleClicked ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &view, &view, {}, {}, {}, 2, false });
    EXPECT_TRUE (fresh->isOpen());
}

TEST_F (FolderTree, SelectionByClickOrKeyReachesTheCallback)
{
    makeFolder (presets.getChildFile ("A"));
    makeFolder (presets.getChildFile ("FAV"));
    buildTree();
    selections.clear();

    auto* favourites = view.getItemOnRow (0);
    // The entry is named by a fixed string rather than by a folder path.
    EXPECT_EQ (favourites->getUniqueName(), "virtual:FAVORITES");
    // A single click (click count 1) must both select the entry and pass its favourites entry path
    // to the callback.
    favourites->itemClicked ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &view, &view, {}, {}, {}, 1, false });
    EXPECT_TRUE (favourites->isSelected());
    EXPECT_EQ (selections[0], ProductPaths::favouritesEntry().getFullPathName());

    selections.clear();
    // From the Favorites row at 0, moving by 2 lands on row 2: rows are Favorites, Presets, A,
    // FAV.
    view.moveSelectedRow (2); // the A row, selected from code
    EXPECT_EQ (selections, juce::StringArray (presets.getChildFile ("A").getFullPathName()));

    selections.clear();
    // From row 2, moving by 2 asks for row 4, which does not exist, so the move stops at the last
    // row, the FAV folder at 3.
    view.moveSelectedRow (2); // the real FAV folder: the browser hears the same path as Favorites
    EXPECT_EQ (selections, juce::StringArray (ProductPaths::favouritesEntry().getFullPathName()));
}

//==============================================================================
TEST_F (FolderTree, SnapshotRecordsClosedFoldersAndTheOpenOnesAboveThem)
{
    for (auto path : { "A/A1/A2", "A/A3", "B/B1" })
        makeFolder (presets.getChildFile (path));

    buildTree();
    // With every folder open, the default, getOpennessState returns no XML at all.
    EXPECT_EQ (presetsRoot->getOpennessState(), nullptr) << "fully open by default: nothing to record";

    itemFor (presets.getChildFile ("A/A1"))->setOpen (false);
    itemFor (presets.getChildFile ("B"))->setOpen (false);
    const auto state = presetsRoot->getOpennessState();
    ASSERT_NE (state, nullptr);

    const auto id = [this] (const char* path) {
        return presets.getChildFile (path).getFullPathName();
    };
    // Only closed folders and the open folders above them are written, each under its full path:
    // A1 sits under A, B sits directly under the root, and A3 and B1 do not appear.
    EXPECT_EQ (state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<OPEN id=\"" + presets.getFullPathName() + "\"><OPEN id=\"" + id ("A") + "\"><CLOSED id=\"" + id ("A/A1")
                   + "\"/></OPEN><CLOSED id=\"" + id ("B") + "\"/></OPEN>");

    // A rescan under a restorer brings the closed folders back closed.
    {
        // The restorer records the openness before the rescan; the block ends before settle so its
        // destructor applies the saved state to the rebuilt items.
        MTreeViewItem::OpennessRestorer restorer (*presetsRoot);
        presetsRoot->refreshWholeTreeAndSelect ({});
    }
    settle();
    // A1 is back closed, so A2 is hidden, and B is closed, so B1 is hidden.
    EXPECT_EQ (rows(), juce::StringArray ({ "Favorites", "Presets", " A", "  A1", "  A3", " B" }));
}

TEST_F (FolderTree, PostedRefreshKeepsClosedFoldersClosedAndSelectsTheTarget)
{
    for (auto path : { "A/A1", "B/B1/B2", "C" })
        makeFolder (presets.getChildFile (path));

    buildTree();
    itemFor (presets.getChildFile ("A"))->setOpen (false);
    itemFor (presets.getChildFile ("B/B1"))->setOpen (false);
    // Made after the tree was built, so it shows up only once a refresh lists C again.
    makeFolder (presets.getChildFile ("C/New"));

    presetsRoot->refreshEntireTreeAsyncSelect (presets.getChildFile ("B/B1/B2"));
    // Favorites, Presets, A (closed), B, B1 (closed) and C (New not listed yet) make 6 rows; the
    // refresh only runs when the message loop does.
    EXPECT_EQ (view.getNumRowsInTree(), 6) << "nothing happens before the posted call runs";
    settle();

    // C/New now appears, while A and B/B1 stay closed as they were.
    EXPECT_EQ (rows(), juce::StringArray ({ "Favorites", "Presets", " A", " B", "  B1", " C", "  New" }));
    ASSERT_EQ (view.getNumSelectedItems(), 1);
    EXPECT_EQ (view.getSelectedItem (0)->folder, presets.getChildFile ("B/B1/B2")) << "the target stays selected inside its closed folder";

    // The synchronous refresh leaves every folder on the way to the target open.
    presetsRoot->refreshWholeTreeAndSelect (presets.getChildFile ("A/A1"));
    EXPECT_EQ (view.getSelectedItem (0)->folder, presets.getChildFile ("A/A1"));
    // Unlike the posted refresh above, which left B1 closed around its target, this one opens A so
    // that A1 can be seen.
    EXPECT_TRUE (itemFor (presets.getChildFile ("A"))->isOpen());
}

//==============================================================================
TEST (MTreeDragDescriptions, FolderDescriptionRoundTripsAndOthersAreRead)
{
    auto scratch = juce::File::createTempFile ("drag");
    MTreeViewItem item (makeFolder (scratch), {});
    // For an existing folder the description is a value that parseDirDrag turns back into the same
    // folder.
    const auto description = item.getDragSourceDescription();

    juce::File parsed;
    ASSERT_TRUE (MTreeViewItem::parseDirDrag (description, parsed));
    EXPECT_EQ (parsed, scratch);
    // A folder that is not on disk offers no drag at all.
    EXPECT_TRUE (MTreeViewItem (scratch.getChildFile ("missing"), {}).getDragSourceDescription().isVoid());
    scratch.deleteRecursively();

    // Builds the object form that parseFilesDrag reads: a "kind" string and a "paths" array.
    auto make = [] (const char* kind, juce::Array<juce::var> paths) {
        auto* object = new juce::DynamicObject();
        object->setProperty ("kind", kind);
        object->setProperty ("paths", paths);
        return juce::var (object);
    };

    juce::Array<juce::File> files;
    EXPECT_TRUE (MTreeViewItem::parseFilesDrag (make ("files", { "/a/x.K480Preset", "/b/y.K480Preset" }), files));
    EXPECT_EQ (files, juce::Array<juce::File> ({ juce::File ("/a/x.K480Preset"), juce::File ("/b/y.K480Preset") }));
    EXPECT_FALSE (MTreeViewItem::parseFilesDrag (make ("files", {}), files));
    // The kind is compared case-sensitively, so "Files" is refused; an empty paths array is
    // refused as well.
    EXPECT_FALSE (MTreeViewItem::parseFilesDrag (make ("Files", { "/a/x.K480Preset" }), files));
    EXPECT_FALSE (MTreeViewItem::parseDirDrag (make ("files", {}), parsed));
    // The folder parser refuses both a files object and a bare string.
    EXPECT_FALSE (MTreeViewItem::parseDirDrag ("dir", parsed));

    // A relative path names nothing, so the interest tests refuse it.
    EXPECT_TRUE (MTreeViewItem::parseFilesDrag (make ("files", { "x.K480Preset" }), files));
    EXPECT_EQ (files[0], juce::File());
}

namespace
{
// Which drag a drop case makes: a folder row's own description, a hand-built files description for
// presets inside the tree, or paths from the operating system's file drag for imports.
enum class Drag
{
    folder,
    presets,
    import
};

struct DropCase
{
    const char* what;
    Drag kind;
    std::vector<const char*> sources; // relative to the presets folder, or to "outside/" for imports
    // Relative to the presets folder; "" means the presets root itself and "FAV" means the
    // Favorites entry at row 0.
    const char* target;
    // Held down during the drop; with Shift the drop copies instead of moving.
    bool shift;
    // What the target's interest test must answer; the drop itself runs only when that answer is
    // true.
    bool accepted;
    std::vector<const char*> afterwards; // "+path" must exist, "-path" must not
    const char* alertTitle;
    // Both null when no alert may be shown; otherwise exactly one alert with this title and text
    // is expected.
    const char* alertText;
};
} // namespace

TEST_F (FolderTree, DropsMoveOrCopyWithoutReplacingAndSayWhatFailedOnce)
{
    // A folder beside the presets folder; the Out link inside presets leads to it, and imports are
    // taken from it.
    const auto outside = ProductPaths::productFolder().getChildFile ("outside");
    const char* moveFailed = "Some files could not be moved.";

    // The layout below explains the outcomes: B already holds a.K480Preset, so moving or importing
    // that name into B leaves it where it was and raises one alert, while the other files go
    // through; D holds X, Y and a folder a, so x, y and A all count as taken there. A drag holding
    // the Default preset, a folder dropped onto itself or its own sub-folder, a copy through the
    // Out link, a folder in an import and any drop on Favorites are all refused outright.
    const DropCase cases[] = {
        { "preset onto its own folder", Drag::presets, { "A/a.K480Preset" }, "A", false, true, { "+A/a.K480Preset" }, "Move Preset", moveFailed },
        { "presets move, one name taken", Drag::presets, { "A/a.K480Preset", "A/x.K480Preset" }, "B", false, true, { "+A/a.K480Preset", "-A/x.K480Preset", "+B/x.K480Preset" }, "Move Preset", moveFailed },
        { "presets copy with Shift", Drag::presets, { "A/x.K480Preset" }, "C", true, true, { "+A/x.K480Preset", "+C/x.K480Preset" }, nullptr, nullptr },
        { "a Default in the drag", Drag::presets, { "A/x.K480Preset", "Default.K480Preset" }, "C", false, false, { "+A/x.K480Preset", "-C/x.K480Preset" }, nullptr, nullptr },
        { "folder onto its parent", Drag::folder, { "A" }, "", false, true, { "+A/a.K480Preset" }, "Move Folder", "A folder with the same name already exists here." },
        { "folder onto itself", Drag::folder, { "A" }, "A", true, false, {}, nullptr, nullptr },
        { "folder onto its sub-folder", Drag::folder, { "A" }, "A/A1", false, false, {}, nullptr, nullptr },
        { "folder copied onto its sub-folder", Drag::folder, { "A" }, "A/A1", true, false, { "-A/A1/A" }, nullptr, nullptr },
        { "folder moved", Drag::folder, { "A" }, "C", false, true, { "-A", "+C/A/a.K480Preset", "+C/A/A1" }, nullptr, nullptr },
        { "folder copied", Drag::folder, { "A" }, "C", true, true, { "+A/a.K480Preset", "+C/A/a.K480Preset" }, nullptr, nullptr },
        { "folder through a link that leads out", Drag::folder, { "B" }, "Out", false, false, { "+B/a.K480Preset" }, nullptr, nullptr },
        // A copy would read all that the link leads to; the link itself moves.
        { "a link that leads out, copied", Drag::folder, { "Out" }, "C", true, false, { "+Out", "-C/Out" }, nullptr, nullptr },
        { "a link that leads out, moved", Drag::folder, { "Out" }, "C", false, true, { "-Out", "+C/Out/a.K480Preset", "+outside/a.K480Preset" }, nullptr, nullptr },
        { "import, one name taken", Drag::import, { "a.K480Preset", "y.k480preset" }, "B", false, true, { "+B/y.k480preset", "+outside/y.k480preset" }, "Import Preset", "Some files could not be copied." },
        { "import with a folder", Drag::import, { "y.k480preset", "Sub" }, "B", false, false, { "-B/y.k480preset" }, nullptr, nullptr },
        { "import onto Favorites", Drag::import, { "y.k480preset" }, "FAV", false, false, {}, nullptr, nullptr },
        // A name that the target folder holds in another letter case counts as taken.
        { "preset moved onto its name in another case", Drag::presets, { "A/x.K480Preset" }, "D", false, true, { "+A/x.K480Preset", "-D/x.K480Preset", "+D/X.K480Preset" }, "Move Preset", moveFailed },
        { "preset copied onto its name in another case", Drag::presets, { "A/x.K480Preset" }, "D", true, true, { "+A/x.K480Preset", "-D/x.K480Preset" }, "Copy Preset", "Some files could not be copied." },
        { "folder onto its name in another case", Drag::folder, { "A" }, "D", false, true, { "+A/a.K480Preset", "-D/A" }, "Move Folder", "A folder with the same name already exists here." },
        { "import onto its name in another case", Drag::import, { "y.k480preset" }, "D", false, true, { "-D/y.k480preset", "+D/Y.K480Preset" }, "Import Preset", "Some files could not be copied." },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.what);
        // Every case starts from the same freshly made layout and a rebuilt tree, so no case
        // depends on what the one before it moved.
        presets.deleteRecursively();
        outside.deleteRecursively();
        makeFile (presets.getChildFile ("Default.K480Preset"));
        makeFile (presets.getChildFile ("A/a.K480Preset"), "from A");
        makeFile (presets.getChildFile ("A/x.K480Preset"));
        makeFolder (presets.getChildFile ("A/A1"));
        makeFile (presets.getChildFile ("B/a.K480Preset"), "from B");
        makeFolder (presets.getChildFile ("C"));
        makeFile (presets.getChildFile ("D/X.K480Preset"));
        makeFile (presets.getChildFile ("D/Y.K480Preset"));
        makeFolder (presets.getChildFile ("D/a"));
        makeFile (outside.getChildFile ("a.K480Preset"));
        makeFile (outside.getChildFile ("y.k480preset"));
        makeFolder (outside.getChildFile ("Sub"));
        makeLink (presets.getChildFile ("Out"), outside);
        buildTree();
        selections.clear();

        const auto targetFolder = juce::String (tc.target) == "FAV" ? ProductPaths::favouritesEntry() : presets.getChildFile (tc.target);
        // For "", getChildFile returns the presets folder itself, and itemFor finds the presets
        // root's row.
        auto* target = juce::String (tc.target) == "FAV" ? view.getItemOnRow (0) : itemFor (targetFolder);
        ASSERT_NE (target, nullptr);

        // Records each alert as a title and text pair instead of showing it.
        testsupport::AlertRecorder recorder;
        const auto& alerts = recorder.alerts;
        // Shift is set through the global modifier state because the drop code reads the modifiers
        // while the drop is handled.
        juce::ModifierKeys::currentModifiers = tc.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();

        bool accepted = false;

        if (tc.kind == Drag::import)
        {
            juce::StringArray paths;
            for (auto* s : tc.sources)
                paths.add (outside.getChildFile (s).getFullPathName());

            // Mirrors the view: the drop runs only when the interest test accepts the paths, so a
            // refused case must leave the disk untouched.
            accepted = target->isInterestedInFileDrag (paths);
            if (accepted)
                target->filesDropped (paths, 0);
        }
        else
        {
            juce::var description;

            if (tc.kind == Drag::folder)
            {
                // The source row is looked up before the drop, while the tree still lists it.
                description = itemFor (presets.getChildFile (tc.sources[0]))->getDragSourceDescription();
            }
            else
            {
                juce::Array<juce::var> paths;
                for (auto* s : tc.sources)
                    paths.add (presets.getChildFile (s).getFullPathName());

                auto* object = new juce::DynamicObject();
                object->setProperty ("kind", "files");
                object->setProperty ("paths", paths);
                description = object;
            }

            // The source component is the view; the position is left empty because the item's own
            // methods are called directly rather than through the view's hit testing.
            const juce::DragAndDropTarget::SourceDetails details (description, &view, {});
            accepted = target->isInterestedInDragSource (details);
            if (accepted)
                target->itemDropped (details, 0);
        }

        // Cleared at once so that Shift does not leak into later cases or later tests.
        juce::ModifierKeys::currentModifiers = {};
        // Drops can finish through a posted refresh, so the tree and selection are checked only
        // after the loop has run.
        settle();

        EXPECT_EQ (accepted, tc.accepted);

        for (auto* expectation : tc.afterwards)
        {
            const juce::String e (expectation);
            const auto path = e.substring (1);
            // "+outside/a.K480Preset" becomes outside/a.K480Preset and must exist;
            // "-A/x.K480Preset" becomes presets/A/x.K480Preset and must not.
            const auto f = path.startsWith ("outside/") ? outside.getChildFile (path.fromFirstOccurrenceOf ("/", false, false))
                                                        : presets.getChildFile (path);
            EXPECT_EQ (f.exists(), e[0] == '+') << e;
        }

        // Checked in every case, including those that move or import another a.K480Preset into B.
        EXPECT_EQ (presets.getChildFile ("B/a.K480Preset").loadFileAsString(), "from B") << "never overwritten";

        if (tc.alertTitle != nullptr)
        {
            // Exactly one alert even when several files fail in one drop.
            ASSERT_EQ (alerts.size(), 1u);
            EXPECT_EQ (alerts[0].first, tc.alertTitle);
            EXPECT_EQ (alerts[0].second, tc.alertText);
        }
        else
        {
            EXPECT_TRUE (alerts.empty());
        }

        // A drop that went through lists the target folder at once and selects it in the rebuilt tree.
        if (accepted && juce::String (tc.alertText) != "A folder with the same name already exists here.")
        {
            // The last path the callback heard must be the target folder, and that folder must be
            // the only selected row.
            EXPECT_EQ (selections.strings.getLast(), targetFolder.getFullPathName());
            ASSERT_EQ (view.getNumSelectedItems(), 1);
            EXPECT_EQ (view.getSelectedItem (0)->folder, targetFolder);
        }
    }
}

// A folder named FAV in any case, made outside the browser at the top of the presets folder, is
// listed as a folder too; choosing either row shows the favourites, never that folder's contents.
TEST_F (FolderTree, NeitherTheFavoritesEntryNorTheRowOfAFolderAtItsPathTakesADrop)
{
    const auto outside = ProductPaths::productFolder().getChildFile ("outside");

    // Each way of reaching the Favorites entry or the FAV folder's row; the tried labels below are
    // indexed by these values, so both must keep the same order.
    enum class Try
    {
        presetDrop,
        folderDrop,
        importDrop,
        entryDrag
    };
    const char* tried[] = { "a preset dropped", "a folder dropped", "a file imported", "the entry dragged" };

    for (const auto* name : { "FAV", "fav", "Fav" })
    {
        for (const bool onFolderRow : { false, true })
        {
            for (const auto attempt : { Try::presetDrop, Try::folderDrop, Try::importDrop, Try::entryDrag })
            {
                // The folder's own row keeps its drag: it is how its contents get out again.
                if (onFolderRow && attempt == Try::entryDrag)
                    continue;

                // The drop is tried 2 px below the row's top edge and at the row's centre.
                for (const bool nearTop : { false, true })
                {
                    SCOPED_TRACE (juce::String (name) + (onFolderRow ? ", the folder's row: " : ", the entry: ") + tried[(int) attempt]
                                  + (nearTop ? ", near its top" : ", on its middle"));
                    presets.deleteRecursively();
                    outside.deleteRecursively();
                    // The folder in each of the three spellings, holding one preset whose presence
                    // is checked at the end.
                    const auto reserved = makeFolder (presets.getChildFile (name));
                    makeFile (reserved.getChildFile ("inside.K480Preset"));
                    const auto preset = makeFile (presets.getChildFile ("A/a.K480Preset"));
                    const auto folder = makeFolder (presets.getChildFile ("B"));
                    const auto imported = makeFile (outside.getChildFile ("y.K480Preset"));
                    buildTree();
                    testsupport::AlertRecorder recorder;

                    MTreeViewItem* row = view.getItemOnRow (0);
                    ASSERT_NE (dynamic_cast<FavoritesTreeItem*> (row), nullptr);

                    if (onFolderRow)
                    {
                        row = itemFor (reserved);
                        ASSERT_NE (row, nullptr);
                        // The folder's row must sit directly under the presets root, the spot
                        // where it shares Favorites' path.
                        ASSERT_EQ (row->getParentItem(), presetsRoot);
                    }

                    const auto area = row->getItemPosition (true);
                    // The position of the row within the view, taken from getItemPosition (true)
                    // and fed to the view's own drag and drop entry points.
                    const auto at = nearTop ? juce::Point<int> (area.getCentreX(), area.getY() + 2) : area.getCentre();

                    if (attempt == Try::importDrop)
                    {
                        view.fileDragMove ({ imported.getFullPathName() }, at.x, at.y);
                        // One child component means no marker was added; the accepted folder drag
                        // at the end shows 3.
                        EXPECT_EQ (view.getNumChildComponents(), 1) << "no drop marker";
                        view.filesDropped ({ imported.getFullPathName() }, at.x, at.y);
                    }
                    else
                    {
                        juce::var description;
                        auto dropAt = at;

                        if (attempt == Try::presetDrop)
                        {
                            auto* object = new juce::DynamicObject();
                            object->setProperty ("kind", "files");
                            object->setProperty ("paths", juce::Array<juce::var> { preset.getFullPathName() });
                            description = object;
                        }
                        else if (attempt == Try::folderDrop)
                        {
                            description = itemFor (folder)->getDragSourceDescription();
                        }
                        else
                        {
                            // The view starts a drag only with a description, and the entry has none.
                            description = row->getDragSourceDescription();
                            EXPECT_TRUE (description.isVoid());
                            // The void description is then dropped on B, to show that it moves
                            // nothing even there.
                            dropAt = itemFor (folder)->getItemPosition (true).getCentre();
                        }

                        const juce::DragAndDropTarget::SourceDetails details (description, &view, dropAt);
                        view.itemDragMove (details);
                        EXPECT_EQ (view.getNumChildComponents(), 1) << "no drop marker";
                        view.itemDropped (details);
                    }

                    settle();

                    juce::StringArray inReserved;
                    // Lists everything under the folder, recursively, as paths relative to it;
                    // anything dropped in would add to the single expected entry.
                    for (const auto& f : reserved.findChildFiles (juce::File::findFilesAndDirectories, true))
                        inReserved.add (f.getRelativePathFrom (reserved));

                    EXPECT_EQ (inReserved.joinIntoString (", "), "inside.K480Preset");
                    EXPECT_TRUE (preset.existsAsFile()) << "moved nowhere";
                    EXPECT_TRUE (folder.isDirectory()) << "moved nowhere";
                    EXPECT_TRUE (reserved.isDirectory());
                    // Every attempt is refused before any file is touched, so no failure is
                    // reported either.
                    EXPECT_TRUE (recorder.alerts.empty()) << "nothing tried, so nothing to report";
                }
            }
        }
    }

    // The folder's row dragged into another folder takes its contents there, where they are listed.
    presets.deleteRecursively();
    // The counter-case: the FAV folder's own row, dragged into B, is accepted and takes its
    // contents along.
    const auto reserved = makeFolder (presets.getChildFile ("FAV"));
    makeFile (reserved.getChildFile ("inside.K480Preset"));
    const auto folder = makeFolder (presets.getChildFile ("B"));
    buildTree();

    auto* row = itemFor (reserved);
    ASSERT_NE (row, nullptr);
    const juce::DragAndDropTarget::SourceDetails details (row->getDragSourceDescription(), &view,
                                                          itemFor (folder)->getItemPosition (true).getCentre());
    view.itemDragMove (details);
    EXPECT_EQ (view.getNumChildComponents(), 3) << "the drop marker shows";
    view.itemDropped (details);
    settle();
    EXPECT_TRUE (folder.getChildFile ("FAV/inside.K480Preset").existsAsFile());
}

TEST_F (FolderTree, RendersFolderRowsWithChevronsInTheBrowsersLook)
{
    for (auto path : { "Bass/Deep", "Bass/Short", "Keys", "Vocals/Lead" })
        makeFolder (presets.getChildFile (path));

    LookAndFeel_MTree lf;
    lookAsTheBrowser (lf, 200);
    buildTree();
    sizeRowsAsTheBrowser();
    // Vocals is closed so its chevron can be compared with open ones; Short is selected for the
    // lighter-row check.
    itemFor (presets.getChildFile ("Vocals"))->setOpen (false);
    itemFor (presets.getChildFile ("Bass/Short"))->setSelected (true, true);
    // Lays out the rows again so the sizes set by sizeRowsAsTheBrowser take effect before drawing.
    view.resized();
    settle();

    const auto image = testsupport::renderToPng (view, "folder-tree");

    // The pointer in Vocals' box band brightens its chevron; leaving the band dims it again.
    auto& content = *view.getViewport()->getViewedComponent();
    auto hoverAt = [&] (float x, float y) {
        const auto at = juce::Point<float> (x, y);
        content.mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0, 0, 0, 0, 0, &content, &content, {}, at, {}, 0, false });
        return testsupport::renderComponent (view);
    };
    // Rows are 24 px and Vocals is row 6, so y runs 144 to 168; at depth 1 its box band is x 18 to
    // 36. The brightest red value there stands for the chevron.
    auto chevronBrightnessIn = [] (const juce::Image& img) {
        int best = 0;
        for (int y = 144; y < 168; ++y)
            for (int x = 18; x < 36; ++x)
                best = std::max (best, (int) img.getPixelAt (x, y).getRed());
        return best;
    };

    const int resting = chevronBrightnessIn (image);
    // x 27 is the middle of the box band and x 120 is in the same row but outside it.
    EXPECT_GT (chevronBrightnessIn (hoverAt (27.0f, 156.0f)), resting);
    EXPECT_EQ (chevronBrightnessIn (hoverAt (120.0f, 156.0f)), resting);
    // The look and feel is a local that is destroyed before the fixture, so the view must stop
    // using it first.
    view.setLookAndFeel (nullptr);

    // Rows of 24 px: Favorites, Presets, Bass, Deep, Short, Keys, Vocals. A chevron is white in the
    // box band left of a folder that has sub-folders, and absent beside a leaf.
    auto brightestIn = [&image] (juce::Rectangle<int> area) {
        float best = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best = std::max (best, image.getPixelAt (x, y).getBrightness());
        return best;
    };

    // Each area is a box band: row r starts at y = 24 * r and depth d spans x 18 * d to 18 * (d +
    // 1); Presets is row 1 at depth 0, Bass is row 2 at depth 1, Keys row 5 and Vocals row 6 are
    // at depth 1.
    EXPECT_GT (brightestIn ({ 0, 24, 18, 24 }), 0.8f) << "Presets, open";
    EXPECT_GT (brightestIn ({ 18, 48, 18, 24 }), 0.8f) << "Bass, open";
    EXPECT_GT (brightestIn ({ 18, 144, 18, 24 }), 0.8f) << "Vocals, closed";
    EXPECT_LT (brightestIn ({ 18, 120, 18, 24 }), 0.5f) << "Keys has no sub-folder";

    EXPECT_EQ (view.getItemOnRow (4)->folder.getFileName(), "Short");
    // x 250 lies right of the names; y 108 is in Short's row (96 to 120) and y 84 in Deep's row
    // (72 to 96), and the selected row must be brighter by more than 0.2.
    EXPECT_GT (image.getPixelAt (250, 108).getBrightness(), image.getPixelAt (250, 84).getBrightness() + 0.2f) << "the selected row is lighter";

    bool yellow = false;
    // Searches the Favorites row (y 0 to 24) for any strongly yellow pixel: red and green above
    // 200, blue below 80.
    for (int x = 0; x < 200 && ! yellow; ++x)
        for (int y = 0; y < 24 && ! yellow; ++y)
        {
            const auto c = image.getPixelAt (x, y);
            yellow = c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 80;
        }

    EXPECT_TRUE (yellow) << "Favorites is written in yellow";
}

//==============================================================================
namespace
{
// A tree of folders, `breadth` wide at every level and `depth` levels deep.
void makeTree (const juce::File& top, int breadth, int depth)
{
    // Folders are named L<depth>-<index>; with breadth 3 and depth 3 the top holds L3-0 to L3-2,
    // each holds L2-0 to L2-2, and each of those holds L1-0 to L1-2, which are empty.
    makeFolder (top);

    if (depth > 0)
        for (int i = 0; i < breadth; ++i)
            makeTree (top.getChildFile ("L" + juce::String (depth) + "-" + juce::String (i)), breadth, depth - 1);
}

// Counts the item and every descendant that has been listed, whether or not its parent is
// currently open.
int countItems (const MTreeViewItem& item)
{
    int count = 1;

    for (int i = 0; i < item.getNumSubItems(); ++i)
        count += countItems (*item.getSubItem (i));

    return count;
}
} // namespace

TEST_F (FolderTree, ALinkThatLeadsOutIsListedClosedAndOpensOneLevelAtATime)
{
    // Far lies beside the presets folder and holds 39 folders and a link back to its own top.
    const auto far = ProductPaths::productFolder().getChildFile ("Far");
    makeTree (far, 3, 3);
    // A link from one of Far's folders back up to Far, a loop that only shows up once the user
    // descends behind Zlink.
    makeLink (far.getChildFile ("L3-0").getChildFile ("Loop"), far);

    makeFolder (presets.getChildFile ("A/A1"));
    makeFolder (presets.getChildFile ("Zz"));
    makeLink (presets.getChildFile ("Zlink"), far);
    // Leads to A inside the presets folder, so it is listed with A's sub-folder just like A.
    makeLink (presets.getChildFile ("In"), presets.getChildFile ("A")); // stays inside: walked as ever

    buildTree();

    EXPECT_EQ (rows(), juce::StringArray ({ "Favorites", "Presets", " A", "  A1", " In", "  A1", " Zlink", " Zz" }));
    auto* link = itemFor (presets.getChildFile ("Zlink"));
    ASSERT_NE (link, nullptr);
    EXPECT_TRUE (link->leadsOutside());
    EXPECT_FALSE (itemFor (presets.getChildFile ("In"))->leadsOutside());
    EXPECT_FALSE (link->isOpen());
    EXPECT_EQ (link->getNumSubItems(), 0) << "nothing is listed behind the link before the user opens it";
    EXPECT_TRUE (link->mightContainSubItems()) << "it shows an open/close box";
    EXPECT_EQ (presetsRoot->getOpennessState(), nullptr) << "a closed outside link is the default: nothing to record";

    // Searches and refreshes that pass it by leave it closed.
    presetsRoot->refreshWholeTreeAndSelect (presets.getChildFile ("Zz"));
    presetsRoot->refreshEntireTreeAsyncSelect (presets.getChildFile ("Zz"));
    settle();
    presetsRoot->refreshWholeTreeAndSelect (presets.getChildFile ("nowhere"));
    link = itemFor (presets.getChildFile ("Zlink"));
    EXPECT_FALSE (link->isOpen());
    // The presets root, A, A1, In, In's A1, Zlink and Zz make 7 items: the refreshes listed
    // nothing behind the link.
    EXPECT_EQ (countItems (*presetsRoot), 7);

    // The user opens it: one level, each folder closed in turn.
    link->setOpen (true);
    settle();
    // Only Far's three top folders appear, each closed and not yet listed.
    EXPECT_EQ (rows(), juce::StringArray ({ "Favorites", "Presets", " A", "  A1", " In", "  A1", " Zlink", "  L3-0", "  L3-1", "  L3-2", " Zz" }));
    auto* level = itemFor (presets.getChildFile ("Zlink/L3-0"));
    ASSERT_NE (level, nullptr);
    EXPECT_FALSE (level->isOpen());
    EXPECT_EQ (level->getNumSubItems(), 0);
    level->setOpen (true);
    // Opening L3-0 lists L2-0 to L2-2 and the Loop link, and does so at once, without waiting for
    // the message loop.
    EXPECT_EQ (level->getNumSubItems(), 4) << "three folders and the loop link";

    // A posted refresh keeps what the user opened, and no more.
    presetsRoot->refreshEntireTreeAsyncSelect (presets.getChildFile ("Zz"));
    settle();
    // The 7 items from before plus the three L3 folders plus the four items in L3-0: the refresh
    // neither dropped what the user opened nor opened anything more.
    EXPECT_EQ (countItems (*presetsRoot), 7 + 3 + 4);
    EXPECT_EQ (view.getSelectedItem (0)->folder, presets.getChildFile ("Zz"));

    // A search for a folder behind the link opens only the folders on its way.
    const auto deep = presets.getChildFile ("Zlink/L3-1/L2-2/L1-0");
    presetsRoot->refreshWholeTreeAndSelect (deep);
    ASSERT_EQ (view.getNumSelectedItems(), 1);
    EXPECT_EQ (view.getSelectedItem (0)->folder, deep);
    // The search opens L3-1 and its L2-2, listing three folders in each; the target L1-0 is empty,
    // so 14 + 3 + 3 = 20.
    EXPECT_EQ (countItems (*presetsRoot), 7 + 3 + 4 + 3 + 3);
}

TEST_F (FolderTree, ABigFolderBehindALinkListsOnlySoManyEntriesAndSaysSo)
{
    // Five more entries than are read from a folder outside the presets folder, so the cut is
    // reached and shows.
    const auto entries = (int) PresetFiles::outsideEntriesRead + 5;
    const auto far = ProductPaths::productFolder().getChildFile ("Far");
    makeFolder (far);
    makeFolder (presets.getChildFile ("Many"));

    for (int i = 0; i < entries; ++i)
    {
        makeFolder (far.getChildFile ("F" + juce::String (i)));
        makeFolder (presets.getChildFile ("Many/F" + juce::String (i)));
    }

    makeLink (presets.getChildFile ("Zlink"), far);
    buildTree();

    auto* many = itemFor (presets.getChildFile ("Many"));
    ASSERT_NE (many, nullptr);
    EXPECT_EQ (many->getNumSubItems(), entries) << "a folder inside the presets folder is listed whole";
    EXPECT_FALSE (many->isListingCut());
    // Closed so that only the rows of the link show when the view is drawn below.
    many->setOpen (false);

    auto* link = itemFor (presets.getChildFile ("Zlink"));
    ASSERT_NE (link, nullptr);
    link->setOpen (true);
    settle();
    ASSERT_TRUE (link->isListingCut());
    // The limit's number of folders plus one row for the note.
    ASSERT_EQ (link->getNumSubItems(), (int) PresetFiles::outsideEntriesRead + 1);

    // The note is the last row, after the folders: it cannot be selected, dragged or opened.
    auto* note = link->getSubItem (link->getNumSubItems() - 1);
    EXPECT_NE (dynamic_cast<ListingCutNoteItem*> (note), nullptr);
    EXPECT_EQ (view.getItemOnRow (view.getNumRowsInTree() - 1), note);
    EXPECT_FALSE (note->canBeSelected());
    EXPECT_FALSE (note->mightContainSubItems());
    EXPECT_TRUE (note->getDragSourceDescription().isVoid());
    EXPECT_EQ (note->getAccessibilityName(), ListingCutNoteItem::text);
    // A jump far past the last row must still stop short of the note, which cannot be selected.
    view.moveSelectedRow (1 << 20);
    EXPECT_NE (view.getSelectedItem (0), note);

    // Drawn as the browser shows it, scrolled to the end.
    LookAndFeel_MTree lf;
    // At 120 px only five rows of 24 fit, so the note has to be scrolled into view before the
    // picture is written.
    lookAsTheBrowser (lf, 120);
    sizeRowsAsTheBrowser();
    view.resized();
    settle();
    view.scrollToKeepItemVisible (note);
    settle();
    testsupport::renderToPng (view, "folder-tree-listing-cut");
    view.setLookAndFeel (nullptr);
}

TEST_F (FolderTree, AFolderBehindALinkWithNoSubFolderAmongTheEntriesReadShowsNoOpenBox)
{
    const auto far = ProductPaths::productFolder().getChildFile ("Far");
    const auto files = makeFolder (far.getChildFile ("Files"));
    makeFolder (far.getChildFile ("Few"));

    // Files holds only preset files, more than are read; Few is empty.
    for (int i = 0; i < (int) PresetFiles::outsideEntriesRead + 5; ++i)
        ASSERT_TRUE (files.getChildFile ("p" + juce::String (i) + ".K480Preset").create().wasOk());

    makeLink (presets.getChildFile ("Zlink"), far);

    LookAndFeel_MTree lf;
    lookAsTheBrowser (lf, 120);
    buildTree();
    itemFor (presets.getChildFile ("Zlink"))->setOpen (true);
    settle();

    auto* item = itemFor (presets.getChildFile ("Zlink/Files"));
    ASSERT_NE (item, nullptr);
    // None of the entries read is a folder, so no open box is offered even though the folder holds
    // more entries than were read.
    EXPECT_FALSE (item->mightContainSubItems());

    // Opened all the same (a search passing through would), it holds no note alone.
    item->setOpen (true);
    // Opening it lists no folders and adds no note on its own, although its entries went past the
    // limit.
    EXPECT_EQ (item->getNumSubItems(), 0);
    item->setOpen (false);

    sizeRowsAsTheBrowser();
    view.resized();
    settle();

    // Rows of 24 px: Favorites, Presets, Zlink, Few, Files; the box band of depth 2 is x 36 to 54.
    ASSERT_EQ (view.getItemOnRow (4), item);
    const auto image = testsupport::renderToPng (view, "folder-tree-files-only-behind-link");
    float brightest = 0.0f;

    for (int y = 96; y < 120; ++y)
        for (int x = 36; x < 54; ++x)
            brightest = std::max (brightest, image.getPixelAt (x, y).getBrightness());

    EXPECT_LT (brightest, 0.5f) << "no open box beside Files";
    // Detaches the local look and feel before it is destroyed at the end of the test.
    view.setLookAndFeel (nullptr);
}
