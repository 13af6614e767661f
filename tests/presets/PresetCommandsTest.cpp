/*
 * Drives the preset browser's commands end to end through its own buttons, panels, rows and tree
 * items, and checks the results on disk, in the favourites file, in the captured alerts and in the
 * recorded preset name. These commands are save, save as, rename, delete, new folder and
 * drag-and-drop. The fixture builds on BrowserFixture, makes a fresh "Sub" folder inside the
 * presets folder for each test, and adds helpers that list or choose folders, select or click
 * rows, and drop drag descriptions on tree items. Most tests keep one order: list a folder, select
 * a row, trigger a button, pump messages so its panel appears, then confirm or submit on that
 * panel. Every alert goes to a scoped sink, so a test can compare the exact title and text pairs
 * in the order they were raised. FileSizeLimit lowers the process file-size limit to make writes
 * fail, for the overwrite test.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "presets/Alerts.h"
#include "state/NoReplace.h"
#include "state/PresetFiles.h"
#include "tests/presets/BrowserFixture.h"
#include "tests/support/ComponentRender.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/ScreenWindow.h"
#include "tests/support/WithoutFileOverride.h"

namespace
{
/** Caps the size of files this process writes while it lives; a write past it fails. */
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored before the limit is lowered, so a write that crosses the limit fails with
    // an error instead of the signal's default action ending the test process. Only the soft limit
    // changes; the hard limit stays as getrlimit read it. With bytes set to 1, the first byte of a
    // write fits and the rest of it is refused.
    explicit FileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    // The limit is restored before the old handler, so SIGXFSZ stays ignored for as long as the
    // lowered limit is in force.
    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    // The limits as found at construction, written back unchanged by the destructor.
    rlimit previous {};
    // The disposition std::signal returned when SIGXFSZ was set to be ignored.
    void (*previousHandler) (int) = nullptr;
};

using testsupport::WithoutFileOverride;

class PresetCommands : public BrowserFixture
{
protected:
    // The base set-up runs first, before presets is used. ASSERT_TRUE then ends the test at once
    // if Sub cannot be made, because every helper and case below writes into it.
    void SetUp() override
    {
        BrowserFixture::SetUp();
        sub = presets.getChildFile ("Sub");
        ASSERT_TRUE (sub.createDirectory());
    }

    /** Opens the browser the way a user does, through the name button. */
    void open()
    {
        // The name button is clicked only while the close button is hidden, so calling open on a
        // browser that is already open does not toggle it shut. The tests use the close button's
        // visibility as the sign that the browser is open.
        if (! browser->closeButton.isVisible())
            browser->presetNameButton.triggerClick();

        pumpMessages();
    }

    // Calls the selection handler directly, without touching the tree's own selection; choose is
    // the path that goes through tree items.
    void list (const juce::File& folder)
    {
        browser->onItemSelected (folder);
    }

    /** Chooses a folder, or the Favorites entry, in the tree, as a click on its row does. */
    void choose (const juce::File& folder)
    {
        // The Favorites entry cannot be found by searching the tree for a directory, so it is
        // matched against favouritesFolder instead. Every other folder is looked up from the tree
        // root. The second true deselects other items first, so only this row stays selected, as
        // after a real click.
        auto* item = folder == browser->favouritesFolder ? browser->favouritesItem
                                                         : MPresetManager::findItemForDir (browser->tree.getRootItem(), folder);
        ASSERT_NE (item, nullptr) << folder.getFullPathName();
        item->setSelected (true, true);
    }

    /** Presses and releases the mouse on a preset's row, right of its star, as a user does. */
    void clickRow (const juce::File& file)
    {
        // Only rows the list box has built own components, so the row's component is found by
        // scanning the viewport's viewed component for a child that maps back to this row. If the
        // file is not listed, its index matches no child and the assert below stops the test.
        const auto row = browser->listModel.indexOfFile (file);
        juce::Component* rowComponent = nullptr;

        for (auto* child : browser->listBox.getViewport()->getViewedComponent()->getChildren())
            if (browser->listBox.getRowNumberOfComponent (child) == row)
                rowComponent = child;

        ASSERT_NE (rowComponent, nullptr) << file.getFullPathName();
        // The event sits at the row's centre and carries a click count of 1. The same event is
        // given to mouseDown and mouseUp, making one plain click with no drag between the two.
        const auto at = rowComponent->getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, {}, juce::MouseInputSource::defaultPressure,
                                  0.0f, 0.0f, 0.0f, 0.0f, rowComponent, rowComponent, now, at, now, 1, false);
        rowComponent->mouseDown (e);
        rowComponent->mouseUp (e);
    }

    /** The paths of the listed rows, sorted. */
    juce::String shown() const
    {
        // The paths are sorted so a comparison does not depend on the order in which the list
        // model holds its files.
        juce::StringArray paths;

        for (const auto& f : browser->listModel.files)
            paths.add (f.getFullPathName());

        return sorted (paths);
    }

    void select (const juce::File& file)
    {
        // indexOfFile gives a negative row for a file that is not listed, so the assert fails
        // before selectRow could be handed a bad index.
        const auto row = browser->listModel.indexOfFile (file);
        ASSERT_GE (row, 0) << file.getFullPathName();
        browser->listBox.selectRow (row);
    }

    juce::StringArray namesIn (const juce::File& folder) const
    {
        juce::StringArray names;

        // Only direct children are read, files and folders alike, and only their names are kept.
        // The sort is case-sensitive, so "B.K480Preset" comes before "a.K480Preset", which is the
        // order one test expects after a rename.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());

        names.sort (false);
        return names;
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        // The raw bytes are read so a test can check that a refused or failed command left a file
        // exactly as it was, byte for byte.
        file.loadFileAsData (block);
        return block;
    }

    /** Paths sorted, one a line, as a failure prints them. */
    static juce::String sorted (juce::StringArray paths)
    {
        // A case-sensitive sort makes equality ignore the original order. The newline join makes
        // gtest print one path per line on failure.
        paths.sort (false);
        return paths.joinIntoString ("\n");
    }

    static juce::String sortedPaths (std::initializer_list<juce::File> files)
    {
        juce::StringArray paths;

        for (const auto& f : files)
            paths.add (f.getFullPathName());

        return sorted (paths);
    }

    /** The stars the favourites file holds, written out first; they must be the ones the
        browser holds. */
    juce::String stars() const
    {
        // Pending settings are flushed first, so the file read back reflects what the browser
        // holds in memory. EXPECT is used rather than ASSERT so the stored list is still returned
        // to the caller's own comparison when the two disagree.
        browser->settingsFile->flush();
        const auto stored = sorted (PresetSettingsFile (ProductPaths::settingsFile()).readFavourites());
        EXPECT_EQ (sorted (browser->listModel.favourites), stored);
        return stored;
    }

    juce::var presetsDrag (const juce::File& preset)
    {
        // The drag description is built from list rows, so the preset's folder must be listed
        // first. The range row to row + 1 covers exactly that one row.
        list (preset.getParentDirectory());
        juce::SparseSet<int> rows;
        const auto row = browser->listModel.indexOfFile (preset);
        EXPECT_GE (row, 0) << preset.getFullPathName();
        rows.addRange ({ row, row + 1 });
        return browser->listModel.getDragSourceDescription (rows);
    }

    juce::var folderDrag (const juce::File& folder) const
    {
        // A folder missing from the tree yields an empty var; drop then reports whether the target
        // item accepts that description.
        auto* item = MPresetManager::findItemForDir (browser->tree.getRootItem(), folder);
        return item != nullptr ? item->getDragSourceDescription() : juce::var();
    }

    /** Drops a drag description on a folder's tree item, as a move or, Shift held, a copy. */
    void drop (const juce::var& description, const juce::File& target, bool copy)
    {
        // The copy choice is made through the global modifier state, with Shift meaning copy, set
        // before the item is asked whether it wants the drag. The drop happens only when the item
        // accepts it, as in a real drag. The modifiers are cleared before the expectation, so a
        // refusal cannot leave Shift held for later steps. Messages are pumped at the end so any
        // queued follow-up work finishes.
        auto* item = MPresetManager::findItemForDir (browser->tree.getRootItem(), target);
        ASSERT_NE (item, nullptr) << target.getFullPathName();
        const juce::DragAndDropTarget::SourceDetails details (description, &browser->tree, {});
        juce::ModifierKeys::currentModifiers = copy ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        const bool accepted = item->isInterestedInDragSource (details);

        if (accepted)
            item->itemDropped (details, 0);

        juce::ModifierKeys::currentModifiers = {};
        EXPECT_TRUE (accepted);
        pumpMessages();
    }

    juce::File sub;
    juce::StringArray alerts;
    // Each alert is recorded as "title / text". The sink lives as long as the fixture, so alerts
    // raised anywhere in a test are captured.
    Alerts::ScopedSink sink { [this] (const juce::String& title, const juce::String& text) {
        alerts.add (title + " / " + text);
    } };
};
} // namespace

TEST_F (PresetCommands, SaveAsNamesTheNewFile)
{
    // Each case gives the names already in Sub, the typed name, and either the expected file or
    // the alert for a refusal. Worked examples: "Lead" typed with "Lead" and "Lead(2)" present
    // gives "Lead(3)". "LEAD" typed beside "Lead" gives "LEAD(2)", so names clash regardless of
    // case. "  a/b:c?d*.. " becomes "abcd". " . .. " leaves nothing behind and is refused.
    const struct
    {
        std::vector<const char*> existing;
        const char* typed;
        const char* written; // nullptr: refused with the alert below
        const char* alert;
    } cases[] = {
        { { "Lead" }, "Lead", "Lead(2).K480Preset", nullptr },
        { { "Lead", "Lead(2)" }, "Lead", "Lead(3).K480Preset", nullptr },
        { { "Lead", "Lead(2)" }, "Lead(2)", "Lead(3).K480Preset", nullptr },
        { {}, "Pad 1.5", "Pad 1.K480Preset", nullptr },
        { { "Pad 1" }, "Pad 1.5", "Pad 1.5.K480Preset", nullptr },
        { {}, "  a/b:c?d*.. ", "abcd.K480Preset", nullptr },
        { {}, "..hidden", "hidden.K480Preset", nullptr },
        { { "Lead" }, "LEAD", "LEAD(2).K480Preset", nullptr },
        { {}, " . .. ", nullptr, "Save Preset / Please enter a name." },
        { {}, "/:*?", nullptr, "Save Preset / Please enter a name." },
    };

    for (const auto& c : cases)
    {
        // Sub is rebuilt for each case, so only that case's existing presets are present when the
        // name is chosen.
        sub.deleteRecursively();
        sub.createDirectory();

        for (auto* name : c.existing)
            writePreset (juce::String ("Sub/") + name, 1.0f);

        const auto before = namesIn (sub);
        alerts.clear();
        open();
        list (sub);
        browser->saveAsButton.triggerClick();
        pumpMessages();
        ASSERT_TRUE (browser->saveAsPanel.isVisible());
        // The panel opens with "New Preset" filled in whatever is typed afterwards; submitting
        // bypasses the editor and passes the typed text straight to the handler.
        EXPECT_EQ (browser->saveAsPanel.editor.getText(), "New Preset");

        browser->saveAsPanel.onSubmit (c.typed);

        // A refused name keeps the panel open with no file written; it is cancelled here so the
        // next case opens it afresh.
        if (c.written == nullptr)
        {
            EXPECT_EQ (alerts, juce::StringArray (c.alert)) << c.typed;
            EXPECT_EQ (namesIn (sub), before) << c.typed;
            EXPECT_TRUE (browser->saveAsPanel.isVisible()) << "the panel stays open";
            browser->saveAsPanel.onCancel();
            continue;
        }

        auto expected = before;
        expected.add (c.written);
        expected.sort (false);
        EXPECT_EQ (namesIn (sub), expected) << c.typed;
        EXPECT_TRUE (alerts.isEmpty()) << c.typed;

        const auto written = sub.getChildFile (c.written);
        // The recorded name is the path relative to the presets folder, without the extension. For
        // the first case this is "Sub/Lead(2)".
        EXPECT_EQ (extra (Globals::pPresetName).toString(), "Sub/" + written.getFileNameWithoutExtension());
        EXPECT_EQ (browser->listBox.getSelectedRow (0), browser->listModel.indexOfFile (written));
        EXPECT_FALSE (browser->closeButton.isVisible()) << "a successful save closes the browser";
    }
}

TEST_F (PresetCommands, SaveAsRefusesASecondDefaultAndAVanishedFolder)
{
    // Saving "default" in the presets folder gives "default(2)", because "Default.K480Preset",
    // which a later test deletes and renames there, clashes with it regardless of case. So no
    // second default file can be made.
    list (presets);
    browser->saveAsPanel.onSubmit ("default");
    EXPECT_TRUE (presets.getChildFile ("default(2).K480Preset").existsAsFile());
    EXPECT_FALSE (presets.getChildFile ("default.K480Preset").existsAsFile());

    list (sub);
    // Sub is deleted after it was listed, and the panel is shown directly. The submit is refused,
    // Sub is not recreated, and this refusal leaves the panel open.
    sub.deleteRecursively();
    browser->saveAsPanel.setVisible (true);
    browser->saveAsPanel.onSubmit ("Lead");
    EXPECT_EQ (alerts, juce::StringArray ("Save Preset / Destination folder is invalid."));
    EXPECT_FALSE (sub.exists());
    EXPECT_TRUE (browser->saveAsPanel.isVisible());
}

// Each question is tied to the row it was asked about: confirming with no row saves the row picked
// afterwards, while a different row picked after a question cancels that question.
TEST_F (PresetCommands, SaveAsksAndOverwritesOnlyTheNamedPreset)
{
    const auto a = writePreset ("Sub/A", 1.0f);
    const auto b = writePreset ("Sub/B", 1.0f);
    setRegen (7.0f);
    open();
    list (sub);

    // No row: the info panel, then a row and its "✔" saves that row without a question.
    browser->saveButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (browser->savePanel.isVisible());
    EXPECT_EQ (browser->savePanel.message, "Pick a preset to save!");
    // The test expects mode 1 together with the "Pick a preset" info message, and mode 0 for an
    // overwrite question.
    EXPECT_EQ (browser->savePanel.mode, 1);
    select (a);
    browser->savePanel.onConfirm();
    EXPECT_EQ (regenIn (a), "7.0");
    EXPECT_FALSE (browser->savePanel.isVisible());

    // A question names one preset; a different row at "✔" cancels it.
    setRegen (8.0f);
    list (sub);
    select (a);
    browser->saveButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (browser->savePanel.message, "Overwrite the preset 'A'?");
    EXPECT_EQ (browser->savePanel.mode, 0);
    select (b);
    browser->savePanel.onConfirm();
    EXPECT_EQ (regenIn (a), "7.0");
    EXPECT_EQ (regenIn (b), "1.0");
    EXPECT_FALSE (browser->savePanel.isVisible());

    // The save shortcut overwrites the selected row at once.
    EXPECT_TRUE (browser->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    // After the shortcut's save, B becomes the recorded current preset as well, and no alert is
    // raised at any step.
    EXPECT_EQ (regenIn (b), "8.0");
    EXPECT_EQ (extra (Globals::pPresetName).toString(), "Sub/B");
    EXPECT_TRUE (alerts.isEmpty());
}

TEST_F (PresetCommands, AFailedOverwriteLeavesTheFileAsItWas)
{
    const auto file = writePreset ("Sub/A", 1.0f);
    const auto original = bytesOf (file);
    setRegen (9.0f);
    list (sub);
    select (file);
    browser->saveButton.triggerClick();
    pumpMessages();

    {
        // The limit lives in its own block, so it is lifted again before the file is compared and
        // the alerts are read.
        FileSizeLimit full (1); // as on a full disk: no write gets past its first byte
        browser->savePanel.onConfirm();
    }

    EXPECT_EQ (alerts, juce::StringArray ("Error whilst saving / Couldn't overwrite the selected preset!"));
    EXPECT_EQ (bytesOf (file), original);
    EXPECT_TRUE (browser->savePanel.isVisible());
    // Only the original file may remain in Sub after the failed write.
    EXPECT_EQ (namesIn (sub), juce::StringArray ("A.K480Preset")) << "no temporary file is left behind";
}

TEST_F (PresetCommands, RenameRefusesTakenNamesAndKeepsFavourites)
{
    const auto a = writePreset ("Sub/A", 1.0f);
    const auto b = writePreset ("Sub/B", 2.0f);
    const auto bytesA = bytesOf (a), bytesB = bytesOf (b);

    // Both "B" and "b" clash with the existing B, so the match ignores case. Each refusal closes
    // the panel and leaves both files byte-identical.
    for (auto typed : { "B", "b" })
    {
        alerts.clear();
        list (sub);
        select (a);
        browser->renameButton.triggerClick();
        pumpMessages();
        ASSERT_TRUE (browser->renamePanel.isVisible());
        EXPECT_EQ (browser->renamePanel.editor.getText(), "A");

        browser->renamePanel.onSubmit (typed);

        EXPECT_EQ (alerts, juce::StringArray ("Rename Preset / A file with that name already exists.")) << typed;
        EXPECT_EQ (bytesOf (a), bytesA);
        EXPECT_EQ (bytesOf (b), bytesB);
        EXPECT_FALSE (browser->renamePanel.isVisible());
    }

    // The current, starred preset renamed in case only: renamed, still starred, still current.
    browser->loadPresetIntoProcessor (a);
    browser->listModel.setFavorite (a);
    list (sub);
    select (a);
    browser->renameButton.triggerClick();
    pumpMessages();
    browser->renamePanel.onSubmit ("a");

    const auto renamed = sub.getChildFile ("a.K480Preset");
    EXPECT_EQ (namesIn (sub), juce::StringArray ({ "B.K480Preset", "a.K480Preset" }));
    EXPECT_EQ (bytesOf (renamed), bytesA);
    EXPECT_EQ (browser->listModel.favourites, juce::StringArray (renamed.getFullPathName()));
    // The stored setting is checked as well as the in-memory list, and holds exactly the new path.
    EXPECT_EQ (browser->settingsFile->getValue ("favoritePresets"), renamed.getFullPathName());
    EXPECT_EQ (extra (Globals::pPresetName).toString(), "Sub/a");
    EXPECT_EQ (browser->listBox.getSelectedRow (0), browser->listModel.indexOfFile (renamed));
}

TEST_F (PresetCommands, RenameAndDeleteOfOneOfTwoNamesDifferingOnlyInCaseLeaveTheOtherWithItsStar)
{
    // Two pairs of presets whose names differ only in case; all four are starred before the rename
    // and the delete.
    const auto upper = writePreset ("Sub/Case", 1.0f);
    const auto lower = writePreset ("Sub/case", 2.0f);
    const auto twinUpper = writePreset ("Sub/Twin", 3.0f);
    const auto twinLower = writePreset ("Sub/twin", 4.0f);

    for (const auto& f : { upper, lower, twinUpper, twinLower })
        browser->listModel.setFavorite (f);

    list (sub);
    select (upper);
    browser->renameButton.triggerClick();
    pumpMessages();
    browser->renamePanel.onSubmit ("Kase");

    const auto renamed = sub.getChildFile ("Kase.K480Preset");
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_EQ (regenIn (lower), "2.0");
    // Renaming "Case" to "Kase" replaces only that file's star. "case" keeps both its contents and
    // its star, so the star update matches the exact path, not a case-folded one.
    EXPECT_EQ (stars(), sortedPaths ({ renamed, lower, twinUpper, twinLower }));

    // The deleted one's star stays, as for any missing file; its twin keeps file and star.
    select (twinUpper);
    browser->deleteButton.triggerClick();
    pumpMessages();
    browser->deletePanel.onConfirm();
    EXPECT_FALSE (twinUpper.exists());
    EXPECT_EQ (regenIn (twinLower), "4.0");
    // The deleted file's star is still stored, because stars of missing files are kept.
    EXPECT_EQ (stars(), sortedPaths ({ renamed, lower, twinUpper, twinLower }));

    // The favourites view lists only the starred files that exist, so the deleted twin drops out
    // of it even though its star remains.
    list (browser->favouritesFolder);
    juce::StringArray shown;

    for (const auto& f : browser->listModel.files)
        shown.add (f.getFullPathName());

    EXPECT_EQ (sorted (shown), sortedPaths ({ renamed, lower, twinLower }));
}

TEST_F (PresetCommands, ARenameAmongTheFavouritesShowsTheNewNameOnItsStillSelectedRowAtOnce)
{
    const auto a1 = writePreset ("a1", 1.0f);
    const auto b1 = writePreset ("b1", 2.0f);
    browser->listModel.setFavorite (a1);
    browser->listModel.setFavorite (b1);

    // A real on-screen window is used, so the test can compare the pixels already on screen with a
    // fresh paint and catch a row left showing stale text.
    testsupport::ScreenWindow window;
    window.setBounds (browser->getBounds());
    window.addAndMakeVisible (*browser);
    window.addToDesktop (0);
    window.setVisible (true);
    browser->presetNameButton.triggerClick();
    // Messages are run until the browser reports itself open, instead of pumping a fixed amount.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([this] {
        return browser->closeButton.isVisible();
    }));
    browser->favouritesItem->setSelected (true, true);
    select (b1);

    // The row as the screen shows it, and as the list draws it when painted afresh.
    auto rowArea = [this, &window] (const juce::File& file) {
        return window.getLocalArea (&browser->listBox, browser->listBox.getRowPosition (browser->listModel.indexOfFile (file), true));
    };
    auto onScreen = [&window] (juce::Rectangle<int> area) {
        window.paintPending();
        return window.screen.getClippedImage (area).createCopy();
    };
    auto drawnAfresh = [&window] (juce::Rectangle<int> area) {
        return window.createComponentSnapshot (area).convertedToFormat (juce::Image::ARGB);
    };

    const auto before = onScreen (rowArea (b1));
    // The baseline must match a fresh paint before the rename, so a difference found later comes
    // from the rename and not from the capture method.
    ASSERT_TRUE (testsupport::sameBitmap (before, drawnAfresh (rowArea (b1))));

    browser->renameButton.triggerClick();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([this] {
        return browser->renamePanel.isVisible();
    }));
    browser->renamePanel.onSubmit ("b2");

    const auto b2 = presets.getChildFile ("b2.K480Preset");
    ASSERT_TRUE (b2.existsAsFile());
    ASSERT_EQ (browser->listBox.getSelectedRow (0), browser->listModel.indexOfFile (b2));
    const auto after = onScreen (rowArea (b2));
    testsupport::writePng (window.screen, "browser-favourites-renamed");
    // After the rename, the row must differ from its old image and equal a fresh paint, so the
    // selected row was redrawn at once with the new name.
    EXPECT_FALSE (testsupport::sameBitmap (after, before)) << "the row still shows the old name";
    EXPECT_TRUE (testsupport::sameBitmap (after, drawnAfresh (rowArea (b2))));
}

TEST_F (PresetCommands, RenameOfFoldersAndOfDefault)
{
    ASSERT_TRUE (sub.getChildFile ("Other").createDirectory());
    const auto inner = sub.getChildFile ("Inner");
    ASSERT_TRUE (inner.createDirectory());
    const auto starred = writePreset ("Sub/Inner/Deep/Starred", 1.0f);
    browser->listModel.setFavorite (starred);

    // "Other" and "OTHER" are both refused beside the existing Other, again ignoring case, and
    // Inner is left in place each time.
    for (auto typed : { "Other", "OTHER" })
    {
        alerts.clear();
        list (inner);
        browser->renameButton.triggerClick();
        pumpMessages();
        ASSERT_TRUE (browser->renamePanel.isVisible());
        browser->renamePanel.onSubmit (typed);
        EXPECT_EQ (alerts, juce::StringArray ("Rename Folder / A folder with that name already exists.")) << typed;
        EXPECT_TRUE (inner.isDirectory());
    }

    list (inner);
    browser->renameButton.triggerClick();
    pumpMessages();
    browser->renamePanel.onSubmit ("Renamed");
    EXPECT_TRUE (sub.getChildFile ("Renamed").isDirectory());
    // After a folder rename, the list follows the folder to its new path.
    EXPECT_EQ (browser->listModel.directory, sub.getChildFile ("Renamed"));

    // The stars of the presets inside follow them, as a move's do.
    EXPECT_EQ (stars(), sortedPaths ({ sub.getChildFile ("Renamed/Deep/Starred.K480Preset") }));

    // The presets folder itself is never renamed; Default is refused with the info panel.
    list (presets);
    browser->renameButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (browser->renamePanel.isVisible());

    select (presets.getChildFile ("Default.K480Preset"));
    browser->renameButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (browser->renamePanel.isVisible());
    EXPECT_TRUE (browser->renameInfoPanel.isVisible());
    // Mode 1 is expected here with the refusal message, the same value that accompanies the save
    // command's info panel.
    EXPECT_EQ (browser->renameInfoPanel.message, "Cannot rename the Default Preset!");
    EXPECT_EQ (browser->renameInfoPanel.mode, 1);
}

TEST_F (PresetCommands, DeleteActsOnlyOnTheTargetItAskedAbout)
{
    const auto a = writePreset ("Sub/A", 1.0f);
    const auto inner = sub.getChildFile ("Inner");
    writePreset ("Sub/Inner/X", 1.0f);

    // A question about A, then the listed folder selected instead: "✔" does nothing.
    list (sub);
    select (a);
    browser->deleteButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (browser->deletePanel.message, "Delete preset 'A'?");
    // With the row deselected, the pending question no longer matches the current target, so
    // confirming deletes neither the preset nor the listed folder and only closes the panel.
    browser->listBox.deselectAllRows();
    browser->deletePanel.onConfirm();
    EXPECT_TRUE (a.existsAsFile());
    EXPECT_TRUE (sub.isDirectory());
    EXPECT_FALSE (browser->deletePanel.isVisible());

    select (a);
    browser->deleteButton.triggerClick();
    pumpMessages();
    browser->deletePanel.onConfirm();
    EXPECT_FALSE (a.exists());
    // Deleting a preset keeps its folder listed, while deleting the listed folder below moves the
    // list to that folder's parent, Sub.
    EXPECT_EQ (browser->listModel.directory, sub);

    list (inner);
    browser->deleteButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (browser->deletePanel.message, "Delete folder 'Inner'?");
    EXPECT_TRUE (browser->deletePanel.cancelButton.isVisible());
    browser->deletePanel.onConfirm();
    EXPECT_FALSE (inner.exists());
    EXPECT_EQ (browser->listModel.directory, sub);

    // Default is refused; the presets folder itself is never offered.
    const auto defaultFile = presets.getChildFile ("Default.K480Preset");
    list (presets);
    select (defaultFile);
    browser->deleteButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (browser->deletePanel.message, "Cannot delete the Default Preset!");
    EXPECT_EQ (browser->deletePanel.mode, 1);
    // In refusal mode, confirming only closes the panel and the default file stays.
    browser->deletePanel.onConfirm();
    EXPECT_TRUE (defaultFile.existsAsFile());
    EXPECT_FALSE (browser->deletePanel.isVisible());

    // The presets folder itself with no row selected offers nothing to delete, so no panel
    // appears.
    browser->listBox.deselectAllRows();
    browser->deleteButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (browser->deletePanel.isVisible());
    EXPECT_TRUE (presets.isDirectory());
}

TEST_F (PresetCommands, InTheFavouritesViewDeleteTakesOnlyARowAndTheFavouritesStayShown)
{
    const auto a1 = writePreset ("a1", 1.0f);
    const auto b1 = writePreset ("b1", 2.0f);
    const auto t = presets.getChildFile ("T");
    const auto t0 = writePreset ("T/t0", 3.0f);
    const auto t1 = writePreset ("T/t1", 4.0f);
    // The tree is rebuilt so folder T, made after the fixture's set-up, has an item that choose
    // can find.
    browser->rebuildTree ({});

    for (const auto& f : { a1, b1, t1 })
        browser->listModel.setFavorite (f);

    open();
    choose (t);
    choose (browser->favouritesFolder);
    // A real row click is what enables Delete in the favourites view.
    clickRow (b1);
    ASSERT_TRUE (browser->deleteButton.isEnabled());
    browser->deleteButton.triggerClick();
    pumpMessages();
    ASSERT_EQ (browser->deletePanel.message, "Delete preset 'b1'?");
    browser->deletePanel.onConfirm();

    EXPECT_FALSE (b1.exists());
    EXPECT_TRUE (browser->listModel.favouritesMode);
    EXPECT_EQ (shown(), sortedPaths ({ a1, t1 })) << "the favourites, the deleted one gone";
    // After the delete, no row is selected and the Favorites entry stays chosen, so the button
    // turns disabled.
    EXPECT_EQ (browser->listBox.getNumSelectedRows(), 0);
    EXPECT_TRUE (browser->favouritesItem->isSelected());
    EXPECT_FALSE (browser->deleteButton.isEnabled()) << "no row to delete";
    testsupport::renderToPng (*browser, "browser-favourites-after-delete", 2.0f);

    browser->deleteButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (browser->deletePanel.isVisible());

    // A question about folder T still open when the favourites are chosen: its "✔" now has no
    // row and no folder in view, and deletes nothing.
    choose (t);
    browser->deleteButton.triggerClick();
    pumpMessages();
    ASSERT_EQ (browser->deletePanel.message, "Delete folder 'T'?");
    ASSERT_TRUE (browser->deletePanel.isVisible());
    // The question about T was asked while T was listed; switching to the favourites before
    // confirming leaves nothing it may act on.
    choose (browser->favouritesFolder);
    browser->deletePanel.onConfirm();
    EXPECT_TRUE (t0.existsAsFile());
    EXPECT_TRUE (t1.existsAsFile());
    EXPECT_FALSE (browser->deletePanel.isVisible());

    // Selecting a row again, by keys too, offers Delete again; leaving the row takes it back.
    browser->listBox.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (browser->deleteButton.isEnabled());
    browser->listBox.deselectAllRows();
    EXPECT_FALSE (browser->deleteButton.isEnabled());
}

TEST_F (PresetCommands, InTheFavouritesViewRenameWithNoRowRenamesNothingAndSaveAsKeepsTheFolderChosenBefore)
{
    const auto t = presets.getChildFile ("T");
    const auto u = presets.getChildFile ("U");
    ASSERT_TRUE (t.createDirectory());
    ASSERT_TRUE (u.createDirectory());
    browser->rebuildTree ({});
    open();

    // U is chosen before the favourites so Save As below has a folder to fall back on.
    choose (u);
    choose (browser->favouritesFolder);
    browser->renameButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (browser->renamePanel.isVisible()) << "no row, and no folder in view";
    // A submit with the panel closed must still do nothing, because in the favourites view neither
    // a row nor a folder is targeted.
    browser->renamePanel.onSubmit ("U9");
    EXPECT_TRUE (u.isDirectory());
    EXPECT_FALSE (presets.getChildFile ("U9").exists());

    // A panel opened for folder U before the favourites were chosen renames nothing either.
    choose (u);
    browser->renameButton.triggerClick();
    pumpMessages();
    ASSERT_TRUE (browser->renamePanel.isVisible());
    ASSERT_EQ (browser->renamePanel.editor.getText(), "U");
    choose (browser->favouritesFolder);
    browser->renamePanel.onSubmit ("U9");
    EXPECT_TRUE (u.isDirectory());
    EXPECT_FALSE (presets.getChildFile ("U9").exists());
    EXPECT_FALSE (browser->renamePanel.isVisible());

    // Save as from the favourites still saves into the folder chosen before them, then lists it.
    browser->saveAsButton.triggerClick();
    pumpMessages();
    browser->saveAsPanel.onSubmit ("Lead");
    EXPECT_TRUE (u.getChildFile ("Lead.K480Preset").existsAsFile());
    // A successful Save As leaves the favourites view and lists U, the folder it saved into.
    EXPECT_FALSE (browser->listModel.favouritesMode);
    EXPECT_EQ (browser->listModel.directory, u);
}

TEST_F (PresetCommands, AFavouriteRenamedOutOfViewIsScrolledIntoView)
{
    // paddedLeft gives names m01 to m30, so the names sort in number order.
    for (int i = 1; i <= 30; ++i)
        browser->listModel.setFavorite (writePreset ("m" + juce::String (i).paddedLeft ('0', 2), 1.0f));

    open();
    choose (browser->favouritesFolder);
    const auto m30 = presets.getChildFile ("m30.K480Preset");
    browser->listBox.selectRow (browser->listModel.indexOfFile (m30)); // scrolled down to it

    // Computes the row's top edge relative to the viewport. Example: row 29, row height 20 and
    // view position 500 give a top of 80; the row counts as visible only if it is listed and its
    // whole height, from 80 to 100, fits within the view height.
    auto isVisible = [this] (const juce::File& file) {
        const auto row = browser->listModel.indexOfFile (file);
        const auto* viewport = browser->listBox.getViewport();
        const auto top = row * browser->listBox.getRowHeight() - viewport->getViewPositionY();
        return row >= 0 && top >= 0 && top + browser->listBox.getRowHeight() <= viewport->getViewHeight();
    };

    ASSERT_TRUE (isVisible (m30));
    ASSERT_FALSE (isVisible (presets.getChildFile ("m01.K480Preset"))) << "more rows than fit";

    browser->renameButton.triggerClick();
    pumpMessages();
    browser->renamePanel.onSubmit ("a00");

    const auto a00 = presets.getChildFile ("a00.K480Preset");
    // Whatever index the renamed row now has, it must be selected and fully in view.
    ASSERT_EQ (browser->listBox.getSelectedRow (0), browser->listModel.indexOfFile (a00));
    EXPECT_TRUE (isVisible (a00));
}

TEST_F (PresetCommands, WhereTheTrashCannotTakeAnItemDeleteKeepsItAndSaysSo)
{
    // A plain file is written where the trash folder should be, so moving an item to the trash
    // cannot succeed. NoReplace::deleteEntry clears whatever is at that path before the test and
    // again at its end.
    const auto trash = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
    NoReplace::deleteEntry (trash);
    ASSERT_TRUE (trash.getParentDirectory().createDirectory());
    ASSERT_TRUE (trash.replaceWithText ("a file where the trash folder should be"));

    const auto a = writePreset ("Sub/A", 1.0f);
    const auto inner = sub.getChildFile ("Inner");
    const auto x = writePreset ("Sub/Inner/X", 1.0f);

    list (sub);
    select (a);
    browser->deleteButton.triggerClick();
    pumpMessages();
    browser->deletePanel.onConfirm();

    list (inner);
    browser->deleteButton.triggerClick();
    pumpMessages();
    browser->deletePanel.onConfirm();

    // Each delete raises its own alert; both the preset and the folder's contents stay on disk,
    // and the panel closes.
    EXPECT_EQ (alerts, juce::StringArray ("Delete Preset / The preset could not be moved to the trash.", "Delete Folder / The folder could not be moved to the trash."));
    EXPECT_TRUE (a.existsAsFile());
    EXPECT_TRUE (x.existsAsFile());
    EXPECT_FALSE (browser->deletePanel.isVisible());
    NoReplace::deleteEntry (trash);
}

TEST_F (PresetCommands, AnUnreadablePresetSaysSoAndSavingOverItMakesItReadable)
{
    const WithoutFileOverride asAnyUser;
    const auto locked = writePreset ("Sub/Locked", 2.0f);
    // Mode 0 removes all permissions from the file, so loading it is expected to fail.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    browser->loadPresetIntoProcessor (locked);
    EXPECT_EQ (alerts, juce::StringArray ("Load Preset / This file could not be read."));
    // A failed load must not change the recorded preset name.
    EXPECT_NE (extra (Globals::pPresetName).toString(), "Sub/Locked");

    setRegen (5.0f);
    list (sub);
    select (locked);
    browser->saveCurrentPreset();

    // umask can only be read by setting it, so it is set to 0 and the old value is put straight
    // back.
    const auto umask = ::umask (0);
    ::umask (umask);
    struct stat info;
    ASSERT_EQ (::stat (locked.getFullPathName().toRawUTF8(), &info), 0);
    // The saved file gets the mode of any new file. For example, a umask of 022 gives 0666 & ~022,
    // which is 0644, so the file can be read again.
    EXPECT_EQ (info.st_mode & 0777, 0666u & ~umask) << "the mode of any new file";

    setRegen (1.0f);
    browser->loadPresetIntoProcessor (locked);
    // The second load succeeds: it raises no new alert and restores the saved value 5.
    EXPECT_EQ (alerts.size(), 1);
    EXPECT_FLOAT_EQ (regen(), 5.0f);
}

TEST_F (PresetCommands, ANameThatIsNotUtf8IsShownAndRecordedAsTextWhileCommandsReachItsFile)
{
    // Latin-1, where a letter byte passes for the start of a longer sequence, and an overlong
    // form that a lenient decoder reads as a plain letter.
    auto rawFile = [this] (const char* name, float regenValue) {
        // The bytes of a normally written preset are copied to a path given as raw bytes, using
        // O_EXCL so an existing entry makes the open fail. The helper preset is then removed. The
        // returned File is built from those same bytes through fromUTF8.
        const auto bytes = bytesOf (writePreset ("Sub/Source", regenValue));
        const auto path = sub.getFullPathName().toStdString() + "/" + name;
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        EXPECT_GE (fd, 0);
        EXPECT_EQ (::write (fd, bytes.getData(), bytes.getSize()), (ssize_t) bytes.getSize());
        ::close (fd);
        sub.getChildFile ("Source.K480Preset").deleteFile();
        return juce::File (juce::String::fromUTF8 (path.data(), (int) path.size()));
    };

    const auto cafe = rawFile ("Caf\xe9 Pad.K480Preset", 4.0f);
    const auto overlong = rawFile ("x\xc1\x81y.K480Preset", 6.0f);
    const auto good = writePreset ("Sub/Good", 1.0f);
    const auto oddFolder = sub.getFullPathName().toStdString() + "/Dossier \xe9";
    ASSERT_EQ (::mkdir (oddFolder.c_str(), 0777), 0);

    // The display forms these raw names are expected to take, given here as UTF-8 byte strings.
    const juce::String shownCafe = juce::CharPointer_UTF8 ("Caf\xef\xbf\xbd Pad");
    const juce::String shownOverlong = juce::CharPointer_UTF8 ("x\xef\xbf\xbd\xef\xbf\xbdy");

    browser->rebuildTree (sub);
    // The listing holds the files themselves, in this order, so commands can reach them through
    // these File objects.
    EXPECT_EQ (browser->listModel.files, juce::Array<juce::File> ({ cafe, good, overlong }));
    EXPECT_EQ (PresetFiles::displayName (cafe), shownCafe);
    EXPECT_EQ (PresetFiles::displayName (overlong), shownOverlong);

    // The tree leaves out the folder whose name is not UTF-8.
    auto* subItem = MPresetManager::findItemForDir (browser->tree.getRootItem(), sub);
    ASSERT_NE (subItem, nullptr);
    // Sub shows no sub-items even though a folder exists on disk inside it.
    EXPECT_EQ (subItem->getNumSubItems(), 0);

    // Loaded, shown, recorded; the name button keeps it current, so next and previous step
    // from the file itself.
    select (cafe);
    browser->loadPresetIntoProcessor (cafe);
    EXPECT_FLOAT_EQ (regen(), 4.0f);
    EXPECT_EQ (extra (Globals::pPresetName).toString(), "Sub/" + shownCafe);
    EXPECT_EQ (browser->presetNameButton.getButtonText(), shownCafe);
    // After the name box is refreshed, next and previous step from the file that was loaded: next
    // reaches Good, and previous returns to the same file object.
    browser->updatePresetNameBox();
    browser->buttonClicked (&browser->nextButton);
    EXPECT_EQ (extra (Globals::pPresetName).toString(), "Sub/Good");
    browser->buttonClicked (&browser->previousButton);
    EXPECT_EQ (browser->currentPresetFile, cafe);

    // Saved, renamed and deleted: each acts on the file itself.
    setRegen (7.0f);
    select (cafe);
    browser->saveCurrentPreset();
    EXPECT_EQ (regenIn (cafe), "7.0");

    list (sub);
    select (cafe);
    browser->renameButton.triggerClick();
    pumpMessages();
    // The rename panel opens with the display form, while the rename below acts on the raw-named
    // file, which then no longer exists.
    EXPECT_EQ (browser->renamePanel.editor.getText(), shownCafe);
    browser->renamePanel.onSubmit ("Cafe Pad");
    EXPECT_FALSE (cafe.exists());
    EXPECT_EQ (regenIn (sub.getChildFile ("Cafe Pad.K480Preset")), "7.0");
    EXPECT_EQ (extra (Globals::pPresetName).toString(), "Sub/Cafe Pad");

    select (overlong);
    browser->deleteButton.triggerClick();
    pumpMessages();
    // The delete question also uses the display form; the confirm removes the raw-named file,
    // keeps Good, and raises no alert.
    EXPECT_EQ (browser->deletePanel.message, "Delete preset '" + shownOverlong + "'?");
    browser->deletePanel.onConfirm();
    EXPECT_FALSE (overlong.exists());
    EXPECT_TRUE (good.existsAsFile());
    EXPECT_TRUE (alerts.isEmpty());
}

TEST_F (PresetCommands, NewFolderNumbersAndOpensTheRenamePanel)
{
    // The lowercase "new folder (2)" counts as taken regardless of case, so the numbering runs
    // "New Folder", then (3), then (4), skipping 2.
    ASSERT_TRUE (sub.getChildFile ("new folder (2)").createDirectory());

    for (auto expected : { "New Folder", "New Folder (3)", "New Folder (4)" })
    {
        list (sub);
        browser->newFolderButton.triggerClick();
        pumpMessages();

        EXPECT_TRUE (sub.getChildFile (expected).isDirectory()) << expected;
        // Each new folder becomes the listed one, and its rename panel opens with its name.
        // Cancelling keeps that name for the next round.
        EXPECT_EQ (browser->listModel.directory, sub.getChildFile (expected));
        ASSERT_TRUE (browser->renamePanel.isVisible());
        EXPECT_EQ (browser->renamePanel.editor.getText(), expected);
        browser->renamePanel.onCancel();
    }
}

TEST_F (PresetCommands, DragsCarryTheStarsOfWhatTheyMoveAndCopiesLeaveThemWhereTheyWere)
{
    // Starred: A and its twin in another case; X, Y and a missing file in F; W in a folder of
    // F's name in another case, and Z in one whose name starts with F's. N is not starred.
    const auto a = writePreset ("Sub/A", 1.0f);
    const auto twin = writePreset ("Sub/a", 1.0f);
    const auto x = writePreset ("F/X", 1.0f);
    const auto y = writePreset ("F/Inner/Y", 1.0f);
    writePreset ("F/N", 1.0f);
    const auto gone = presets.getChildFile ("F/Gone.K480Preset");
    const auto w = writePreset ("f/W", 1.0f);
    const auto z = writePreset ("F2/Z", 1.0f);
    const auto t = presets.getChildFile ("T"), u = presets.getChildFile ("U");
    ASSERT_TRUE (t.createDirectory());
    ASSERT_TRUE (u.createDirectory());

    // The missing file Gone is starred too, so the test can check that stars of missing files stay
    // where they are.
    for (const auto& f : { a, twin, x, y, gone, w, z })
        browser->listModel.setFavorite (f);

    // The tree is rebuilt so T, U, F, f and F2, made after set-up, all have items to drag and drop
    // on.
    browser->rebuildTree (presets);

    // A copy keeps the original's star and leaves the copy unstarred.
    drop (presetsDrag (a), t, true);
    EXPECT_TRUE (t.getChildFile ("A.K480Preset").existsAsFile());
    EXPECT_EQ (stars(), sortedPaths ({ a, twin, x, y, gone, w, z }));

    // A move carries the star to the new path.
    drop (presetsDrag (a), u, false);
    const auto movedA = u.getChildFile ("A.K480Preset");
    EXPECT_TRUE (movedA.existsAsFile());
    EXPECT_EQ (stars(), sortedPaths ({ movedA, twin, x, y, gone, w, z }));

    // A folder moved carries the stars of the presets inside it; a missing file's stays.
    drop (folderDrag (presets.getChildFile ("F")), t, false);
    const auto movedX = t.getChildFile ("F/X.K480Preset"), movedY = t.getChildFile ("F/Inner/Y.K480Preset");
    EXPECT_TRUE (movedX.existsAsFile());
    EXPECT_TRUE (t.getChildFile ("F/N.K480Preset").existsAsFile());
    EXPECT_EQ (stars(), sortedPaths ({ movedA, twin, movedX, movedY, gone, w, z }));

    // A folder copied leaves the stars as they were.
    drop (folderDrag (t.getChildFile ("F")), u, true);
    EXPECT_TRUE (u.getChildFile ("F/Inner/Y.K480Preset").existsAsFile());
    EXPECT_EQ (stars(), sortedPaths ({ movedA, twin, movedX, movedY, gone, w, z }));

    // The moved presets show in the favourites, with their stars in the folder they went to.
    list (browser->favouritesFolder);
    EXPECT_GE (browser->listModel.indexOfFile (movedX), 0);
    EXPECT_GE (browser->listModel.indexOfFile (movedA), 0);
    list (u);
    const auto row = browser->listModel.indexOfFile (movedA);
    ASSERT_GE (row, 0);
    // In U's listing, the moved A row's path is among the favourites, so its star shows there.
    EXPECT_TRUE (browser->listModel.favourites.contains (browser->listModel.files[row].getFullPathName()));
}

TEST_F (PresetCommands, AFolderNamedFAVAtTheTopOfThePresetsFolderIsRefused)
{
    // Builds the expected refusal text for a given title and name.
    const auto reserved = [] (const juce::String& title, const juce::String& name) {
        return title + " / The name \"" + name + "\" is reserved here for the Favorites.";
    };
    auto topLevelNames = [this] {
        juce::StringArray names;

        for (const auto& name : namesIn (presets))
            if (name.equalsIgnoreCase ("FAV"))
                names.add (name);

        return names;
    };

    // New Folder at the top, named in the panel it opens.
    list (presets);
    browser->newFolderButton.triggerClick();
    pumpMessages();
    const auto made = presets.getChildFile ("New Folder");
    ASSERT_TRUE (made.isDirectory());
    ASSERT_TRUE (browser->renamePanel.isVisible());
    // "fav" typed into the panel that New Folder opens is refused, and the folder keeps its made
    // name.
    browser->renamePanel.onSubmit ("fav");
    EXPECT_EQ (alerts, juce::StringArray (reserved ("Rename Folder", "fav")));
    EXPECT_TRUE (made.isDirectory());

    // Rename Folder, in any case, as the name is once made legal, and through a link to the
    // presets folder itself.
    const auto self = presets.getChildFile ("Self");
    ASSERT_TRUE (presets.createSymbolicLink (self, false));
    // Self is a link to the presets folder, so Self/Sub is the top-level Sub reached another way;
    // the refusal must still apply. " Fav. " becomes "Fav" once legalised, and the alert quotes
    // that legal form.
    const std::pair<juce::File, const char*> renames[] = {
        { sub, "FAV" },
        { sub, " Fav. " },
        { self.getChildFile ("Sub"), "fAv" },
    };

    for (const auto& [folder, typed] : renames)
    {
        alerts.clear();
        list (folder);
        browser->renameButton.triggerClick();
        pumpMessages();
        ASSERT_TRUE (browser->renamePanel.isVisible()) << typed;
        browser->renamePanel.onSubmit (typed);
        EXPECT_EQ (alerts, juce::StringArray (reserved ("Rename Folder", MPresetManager::makeLegalName (typed)))) << typed;
        EXPECT_TRUE (sub.isDirectory()) << typed;
    }

    ASSERT_TRUE (self.deleteFile());

    // Below the top, the name is free.
    const auto inner = sub.getChildFile ("Inner");
    ASSERT_TRUE (inner.createDirectory());
    alerts.clear();
    list (inner);
    browser->renameButton.triggerClick();
    pumpMessages();
    // One level down the same name is accepted, with no alert.
    browser->renamePanel.onSubmit ("FAV");
    const auto below = sub.getChildFile ("FAV");
    EXPECT_TRUE (below.isDirectory());
    EXPECT_TRUE (alerts.isEmpty());

    // A drop that would make one at the top, moved or copied.
    browser->rebuildTree (presets);

    // A move and a copy of that lower FAV into the presets folder are both refused, each under its
    // own title.
    for (const bool copy : { false, true })
    {
        alerts.clear();
        drop (folderDrag (below), presets, copy);
        EXPECT_EQ (alerts, juce::StringArray (reserved (copy ? "Copy Folder" : "Move Folder", "FAV"))) << copy;
        EXPECT_TRUE (below.isDirectory()) << copy;
    }

    // No entry named FAV in any case ends up at the top.
    EXPECT_TRUE (topLevelNames().isEmpty());
}

TEST_F (PresetCommands, NothingOutsideThePresetsFolderIsTouched)
{
    // A favourite kept from elsewhere, and a folder inside that is a link to a folder outside.
    const auto elsewhere = ProductPaths::sharedDocumentsFolder().getChildFile ("Elsewhere");
    const auto outsidePreset = elsewhere.getChildFile ("X.K480Preset");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (outsidePreset.replaceWithText ("kept"));
    const auto linked = sub.getChildFile ("Linked");
    ASSERT_TRUE (elsewhere.createSymbolicLink (linked, false));

    browser->listModel.setFavorite (outsidePreset);
    list (browser->favouritesFolder);
    select (outsidePreset);
    // The button is enabled by hand to stand in for the row click the favourites view needs.
    browser->deleteButton.setEnabled (true); // as a row click in the favourites does

    for (auto* button : { &browser->deleteButton, &browser->renameButton, &browser->saveButton })
    {
        button->triggerClick();
        pumpMessages();
    }

    EXPECT_FALSE (browser->deletePanel.isVisible());
    EXPECT_FALSE (browser->renamePanel.isVisible());
    browser->savePanel.onConfirm();
    // Along with the three buttons, the save panel's confirm and the save shortcut are tried on
    // the outside preset.
    browser->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0));

    // Listing the linked folder: new folders and saved presets never land outside.
    list (linked);
    browser->newFolderButton.triggerClick();
    pumpMessages();
    browser->saveAsPanel.setVisible (true);
    browser->saveAsPanel.onSubmit ("Lead");

    const juce::String outside = "This preset lies outside the presets folder: it can be loaded, but not changed here.";
    // The five alerts arrive in the order the commands ran. The recorded name stays "Default",
    // because nothing was loaded or saved.
    EXPECT_EQ (alerts, juce::StringArray ("Delete Preset / " + outside, "Rename Preset / " + outside, "Error whilst saving / " + outside,
                                          "Error whilst saving / " + outside, "Save Preset / Destination folder is invalid."));
    EXPECT_EQ (namesIn (elsewhere), juce::StringArray ("X.K480Preset"));
    EXPECT_EQ (outsidePreset.loadFileAsString(), "kept");
    EXPECT_EQ (extra (Globals::pPresetName).toString(), "Default");
    elsewhere.deleteRecursively();
}

TEST_F (PresetCommands, CommandsOnWhatAFolderLinkLeadsOutToSayWhyTheyChangeNothing)
{
    const auto elsewhere = ProductPaths::sharedDocumentsFolder().getChildFile ("Elsewhere");
    const auto precious = elsewhere.getChildFile ("Precious.K480Preset");
    ASSERT_TRUE (elsewhere.getChildFile ("Deeper").createDirectory());
    ASSERT_TRUE (precious.replaceWithText ("kept"));
    const auto link = presets.getChildFile ("Zlink");
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, false));

    // Elsewhere's preset is selected through the link, the way the browser lists it.
    list (link);
    select (link.getChildFile ("Precious.K480Preset"));
    browser->saveButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (browser->savePanel.message, "Overwrite the preset 'Precious'?");
    browser->savePanel.onConfirm();
    EXPECT_FALSE (browser->savePanel.isVisible()) << "a refused save ends its question";

    for (auto* button : { &browser->deleteButton, &browser->renameButton })
    {
        button->triggerClick();
        pumpMessages();
    }

    // A folder inside the link, with no row selected.
    list (link.getChildFile ("Deeper"));

    // With Deeper listed and no row selected, Rename and Delete target the folder, and each is
    // refused with the folder message.
    for (auto* button : { &browser->renameButton, &browser->deleteButton })
    {
        button->triggerClick();
        pumpMessages();
    }

    const juce::String preset = "This preset lies outside the presets folder: it can be loaded, but not changed here.";
    const juce::String folder = "This folder lies outside the presets folder: it cannot be changed here.";
    EXPECT_EQ (alerts, juce::StringArray ("Error whilst saving / " + preset, "Delete Preset / " + preset, "Rename Preset / " + preset,
                                          "Rename Folder / " + folder, "Delete Folder / " + folder));
    EXPECT_FALSE (browser->deletePanel.isVisible());
    EXPECT_FALSE (browser->renamePanel.isVisible());
    // Elsewhere keeps exactly its folder and its preset, and the preset's contents are unchanged.
    EXPECT_EQ (namesIn (elsewhere), juce::StringArray ({ "Deeper", "Precious.K480Preset" }));
    EXPECT_EQ (precious.loadFileAsString(), "kept");
    elsewhere.deleteRecursively();
}

TEST_F (PresetCommands, ARefusedSaveAsBehindALinkThatLeadsOutClosesItsPanel)
{
    const auto elsewhere = ProductPaths::sharedDocumentsFolder().getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto link = presets.getChildFile ("Zlink");
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, false));

    open();
    list (link);
    browser->saveAsButton.triggerClick();
    pumpMessages();
    ASSERT_TRUE (browser->saveAsPanel.isVisible());
    // Unlike the vanished folder in an earlier test, which keeps the panel open, a Save As refused
    // behind this link closes the panel.
    browser->saveAsPanel.onSubmit ("Lead");

    EXPECT_EQ (alerts, juce::StringArray ("Save Preset / Destination folder is invalid."));
    EXPECT_FALSE (browser->saveAsPanel.isVisible()) << "a refused save as ends its panel";
    EXPECT_TRUE (namesIn (elsewhere).isEmpty());

    // The button opens it afresh.
    browser->saveAsButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (browser->saveAsPanel.isVisible());
    elsewhere.deleteRecursively();
}

TEST_F (PresetCommands, MakeLegalName)
{
    // Worked cases: spaces and dots at either end are trimmed, as "Trail. . ." becomes "Trail".
    // Separators and the listed punctuation are removed, as "a/b\c:d" becomes "abcd". A leading
    // "~" goes, so "~root" becomes "root", while a trailing one stays, as in "Backup~". Inputs
    // made only of removable characters, such as "..." or "~ ~.~", become empty.
    const std::pair<const char*, const char*> cases[] = {
        { "  Lead  ", "Lead" },
        { "a/b\\c:d", "abcd" },
        { "Pad 1.5", "Pad 1.5" },
        { "Trail. . .", "Trail" },
        { ". .Hidden", "Hidden" },
        { "...", "" },
        { "\"#@,;:<>*^|?", "" },
        { "~root", "root" },
        { "~ ~.~", "" },
        { "Backup~", "Backup~" },
    };

    for (const auto& [typed, legal] : cases)
        EXPECT_EQ (MPresetManager::makeLegalName (typed), legal) << typed;
}
