/*
 * Tests the preset list: which files a folder shows and in what order, the favourites (stars) kept
 * in a settings file, and how rows draw and answer clicks and keys. PresetList wires a model to a
 * list box the way the browser does and records each callback by file name. PresetListTest deletes
 * a folder under the shared documents folder and the settings file's folder before and after each
 * test, so every test starts with no presets and no settings. A star change is written after a
 * delay and merged with what other lists or processes have written meanwhile, and a lock file
 * keeps writers apart. Several tests run two lists, or two processes, on the one settings file to
 * check that merge.
 */
#include <gtest/gtest.h>

#include "presets/MListBox.h"
#include "state/NoReplace.h"
#include "state/ProductPaths.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SpecialFiles.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <sys/file.h>
#include <sys/wait.h>

namespace
{
// Lets time pass on the message loop, for instance the 300 ms that lets a delayed write come due.
void runFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Runs the message loop until the settings file's delayed write has happened.
void waitUntilWritten (PresetSettingsFile& settings)
{
    // The expectation fails when the helper gives up before the settings report that nothing is
    // left to save.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] {
        return ! settings.needsToBeSaved();
    }));
}

// A model and its list, set up as the browser sets them up.
struct PresetList
{
    explicit PresetList (PresetSettingsFile& settings, int rowHeight = 24)
    {
        // The model is attached and told its list before the favourites are read, as the browser
        // does. The list is ten rows tall at the given row height.
        list.setModel (&model);
        model.ownerListBox = &list;
        model.loadFavoritesFromSettings (&settings);
        list.setMultipleSelectionEnabled (false);
        list.setRowSelectedOnMouseDown (true);
        list.setMouseMoveSelectsRows (false);
        list.setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xE6));
        list.setRowHeight (rowHeight);
        list.setBounds (0, 0, 300, 10 * rowHeight);
        list.setVisible (true);
        // The callbacks keep only file names, so tests compare them with plain string arrays.
        model.onRowClicked = [this] (const juce::File& f) {
            clicked.add (f.getFileName());
        };
        model.onRowDoubleClicked = [this] (const juce::File& f) {
            doubleClicked.add (f.getFileName());
        };
        model.onFavouriteToggled = [this] (const juce::File& f) {
            toggled.add (f.getFileName());
        };
    }

    // Detaches the model from the list before either member is destroyed.
    ~PresetList() { list.setModel (nullptr); }

    void show (const juce::File& folder)
    {
        // updateContent follows setDirectory so that the row components match the new files.
        model.setDirectory (folder);
        list.updateContent();
    }

    juce::Component* componentOfRow (int row) const
    {
        // Only rows in view have components, so this gives nullptr for a row that is scrolled out
        // of sight.
        for (auto* child : list.getViewport()->getViewedComponent()->getChildren())
            if (list.getRowNumberOfComponent (child) == row)
                return child;

        return nullptr;
    }

    // A press and release at a point of a row, as the mouse would make them.
    void click (int row, juce::Point<float> at, int clicks = 1)
    {
        // The event's position is in the row component's own coordinates, and the component is
        // both its event and originating component. mouseDown and mouseUp are called directly,
        // plus mouseDoubleClick for two clicks. ASSERT_NE only returns from this function when the
        // row is not on screen.
        auto* rowComponent = componentOfRow (row);
        ASSERT_NE (rowComponent, nullptr);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, {}, juce::MouseInputSource::defaultPressure,
                                  0.0f, 0.0f, 0.0f, 0.0f, rowComponent, rowComponent, now, at, now, clicks, false);
        rowComponent->mouseDown (e);
        rowComponent->mouseUp (e);

        if (clicks == 2)
            rowComponent->mouseDoubleClick (e);
    }

    // File names in the model's order, which is the order the rows show.
    juce::StringArray rows() const
    {
        juce::StringArray names;

        for (const auto& f : model.files)
            names.add (f.getFileName());

        return names;
    }

    MListBoxModel model;
    MListBox list { "File List" };
    juce::StringArray clicked, doubleClicked, toggled;
};

class PresetListTest : public ::testing::Test
{
protected:
    void SetUp() override { wipe(); }
    void TearDown() override { wipe(); }

    // Removes the presets and the settings together, so that stars from one test never reach the
    // next.
    void wipe()
    {
        NoReplace::deleteEntry (ProductPaths::sharedDocumentsFolder().getChildFile ("Orvanta"));
        NoReplace::deleteEntry (ProductPaths::settingsFile().getParentDirectory());
    }

    static juce::File preset (const juce::File& folder, const juce::String& name)
    {
        // Creates any missing parent folders and gives each preset the same short text, since only
        // names and paths matter here.
        const auto f = folder.getChildFile (name);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText ("preset"));
        return f;
    }

    // Writes the settings file as another program might have left it.
    static void storeRaw (const juce::String& favourites)
    {
        juce::XmlElement root ("PROPERTIES");
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", "favoritePresets");
        value->setAttribute ("val", favourites);
        ProductPaths::settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (root.writeTo (ProductPaths::settingsFile()));
    }

    /** Opens a list on a settings file that gives no favourites, stars the preset (the only
        one listed), lets the delayed write come due and closes again. */
    void starWithoutStoredFavourites (const juce::File& onlyPreset)
    {
        PresetSettingsFile settings;
        PresetList list (settings);
        EXPECT_TRUE (list.model.favourites.isEmpty());
        list.show (presets);
        // The click at (10, 10) falls inside starBox (24), which spans 3 to 21, so it toggles the
        // star of row 0, the one preset listed.
        list.click (0, { 10.0f, 10.0f });
        EXPECT_EQ (list.model.favourites, juce::StringArray (onlyPreset.getFullPathName()));
        runFor (300);
    }

    juce::String storedFavourites() const
    {
        const auto xml = juce::parseXML (ProductPaths::settingsFile());
        auto* value = xml != nullptr ? xml->getChildByAttribute ("name", "favoritePresets") : nullptr;
        return value != nullptr ? value->getStringAttribute ("val") : "<none>";
    }

    juce::File presets = ProductPaths::presetsFolder();
};
} // namespace

TEST_F (PresetListTest, ListsPresetsOfAFolderDefaultFirstThenByName)
{
    // Only files whose extension is the preset extension, in any case, are listed. The hidden dot
    // file, the other extensions and a folder named like a preset are all left out.
    for (const auto* name : { "b.K480Preset", "Default.K480Preset", "A.K480Preset", ".c.K480Preset", "notes.txt", "Default.txt",
                              "Default.old.K480Preset", "Pad 2.K480Preset", "Pad 10.K480Preset", "x.k480preset" })
        preset (presets, name);
    presets.getChildFile ("Folder.K480Preset").createDirectory();

    PresetSettingsFile settings;
    PresetList list (settings);
    list.show (presets);

    // Default comes first. The rest compare by name without case, character by character, so "Pad
    // 10" sorts before "Pad 2", and "Default.old" is an ordinary name.
    EXPECT_EQ (list.rows(), juce::StringArray ({ "Default.K480Preset", "A.K480Preset", "b.K480Preset", "Default.old.K480Preset", "Pad 10.K480Preset", "Pad 2.K480Preset", "x.k480preset" }));

    // A folder that does not exist gives an empty list, but the model still records it as the
    // folder shown.
    list.show (presets.getChildFile ("missing"));
    EXPECT_TRUE (list.model.files.isEmpty());
    EXPECT_EQ (list.model.directory, presets.getChildFile ("missing"));
}

TEST_F (PresetListTest, SortSwapsEqualNamesAtEveryComparison)
{
    const juce::File a ("/a/Lead.K480Preset"), b ("/b/lead.K480Preset"), c ("/c/LEAD.K480Preset"), pad ("/d/Pad.K480Preset");

    // Names equal but for case are swapped each time they are compared. Traced for a, b, c: the
    // first pass gives b, a, c and then b, c, a; the second pass gives c, b, a and then c, a, b.
    EXPECT_EQ (MListBoxModel::sortThePresetsAlphabetically ({ a, b }), juce::Array<juce::File> ({ b, a }));
    EXPECT_EQ (MListBoxModel::sortThePresetsAlphabetically ({ a, b, c }), juce::Array<juce::File> ({ c, a, b }));
    EXPECT_EQ (MListBoxModel::sortThePresetsAlphabetically ({ pad, a }), juce::Array<juce::File> ({ a, pad }));
    EXPECT_EQ (MListBoxModel::sortThePresetsAlphabetically ({ pad }), juce::Array<juce::File> ({ pad }));
}

TEST_F (PresetListTest, SortGivesTheOrderOfTheExchangeSortItReplaced)
{
    // The sort the list used to run: n - 1 passes, each swapping neighbours unless the first
    // name is the smaller.
    auto exchangeSort = [] (juce::Array<juce::File> files) {
        // n - 1 passes over all neighbours. A pair is swapped unless the first name is strictly
        // smaller ignoring case, so equal names are swapped too.
        for (int pass = 1; pass < files.size(); ++pass)
            for (int j = 1; j < files.size(); ++j)
                if (! (files[j - 1].getFileNameWithoutExtension().compareIgnoreCase (files[j].getFileNameWithoutExtension()) < 0))
                    files.swap (j - 1, j);

        return files;
    };

    // Few names, in several cases, so that equal names meet in every arrangement.
    const char* names[] = { "Lead", "lead", "LEAD", "Pad", "pad", "Bass", "a", "A", "b" };
    // A fixed seed makes every trial repeatable. nextInt (40) gives 0 to 39 files, so empty and
    // single-file lists occur as well.
    juce::Random random (37);

    for (int trial = 0; trial < 400; ++trial)
    {
        juce::Array<juce::File> files;
        const int n = random.nextInt (40);

        for (int i = 0; i < n; ++i)
            files.add (juce::File ("/f" + juce::String (i) + "/" + names[random.nextInt (9)] + ".K480Preset"));

        ASSERT_EQ (MListBoxModel::sortThePresetsAlphabetically (files), exchangeSort (files)) << "trial " << trial;
    }
}

TEST_F (PresetListTest, FavouritesViewShowsExistingPresetsOnlyAndKeepsTheRest)
{
    const auto one = preset (presets.getChildFile ("One"), "Lead.K480Preset");
    const auto two = preset (presets.getChildFile ("Two"), "Lead.K480Preset");
    const auto def = preset (presets, "Default.K480Preset");
    const auto zed = preset (presets, "Zed.K480Preset");
    const auto gone = presets.getChildFile ("Gone.K480Preset");
    presets.getChildFile ("Dir.K480Preset").createDirectory();

    // CR LF, blank and whitespace-only lines, a repeat, a path differing only in case (another
    // file here), a relative path.
    const auto stored = zed.getFullPathName() + "\r\n\r\n" + one.getFullPathName() + "\n   \n" + gone.getFullPathName() + "\r"
        + presets.getChildFile ("Dir.K480Preset").getFullPathName() + "\n" + one.getFullPathName() + "\n"
        + one.getFullPathName().toUpperCase() + "\n" + "relative.K480Preset\n" + two.getFullPathName() + "\n" + def.getFullPathName() + "\n";
    storeRaw (stored);

    PresetSettingsFile settings;
    PresetList list (settings);
    EXPECT_EQ (list.model.favourites.size(), 8);
    EXPECT_EQ (list.model.favourites[4], one.getFullPathName().toUpperCase());
    list.show (presets.getChildFile ("One"));

    // The favourites view lists only the entries that are existing preset files. The missing one,
    // the folder, the relative path and the upper-case copy, which names no file here, are left
    // out.
    list.model.setFavoritesMode (true);
    EXPECT_TRUE (list.model.favouritesMode);
    EXPECT_EQ (list.model.files, juce::Array<juce::File> ({ def, one, two, zed })); // equal names swap at every comparison
    EXPECT_NE (list.componentOfRow (3), nullptr);                                   // the list was refreshed

    // Leaving the view shows the folder again and leaves all 8 stored entries in place, including
    // those never listed.
    list.model.setFavoritesMode (false);
    EXPECT_EQ (list.model.files, juce::Array<juce::File> ({ one }));
    EXPECT_EQ (list.model.favourites.size(), 8);
}

TEST_F (PresetListTest, StarsOnTwoNamesDifferingOnlyInCaseAreEachKeptAcrossReopens)
{
    const auto upper = preset (presets, "Case.K480Preset");
    const auto lower = preset (presets, "case.K480Preset");

    // Each starred in a browser of its own, closed before the next opens.
    for (const auto& file : { upper, lower })
    {
        PresetSettingsFile settings;
        PresetList list (settings);
        list.show (presets);
        const auto row = list.model.indexOfFile (file);
        ASSERT_GE (row, 0);
        list.click (row, { 10.0f, 10.0f });
        EXPECT_TRUE (list.model.favourites.contains (file.getFullPathName()));
    }

    // Stars are matched by exact path, so the two names that differ only in case are stored as two
    // lines, in the order they were starred.
    EXPECT_EQ (storedFavourites(), upper.getFullPathName() + "\n" + lower.getFullPathName());

    PresetSettingsFile settings;
    PresetList list (settings);
    EXPECT_EQ (list.model.favourites, juce::StringArray (upper.getFullPathName(), lower.getFullPathName()));
    list.model.setFavoritesMode (true);
    EXPECT_EQ (list.model.files.size(), 2);
}

TEST_F (PresetListTest, TakingAStarOffInOneBrowserKeepsTheStarAnotherPutOnAPathDifferingOnlyInCase)
{
    const auto upper = preset (presets, "Case.K480Preset");
    const auto lower = preset (presets, "case.K480Preset");
    storeRaw (upper.getFullPathName());

    // Both read the file before either wrote it.
    PresetSettingsFile firstSettings;
    PresetList first (firstSettings);
    PresetSettingsFile secondSettings;
    PresetList second (secondSettings);

    second.model.setFavorite (lower);
    waitUntilWritten (secondSettings);
    // The first list knows nothing of the lower-case star. Its write still keeps that star and
    // takes off only the path it cleared, so the file ends with the lower-case path alone.
    first.model.clearFavorite (upper);
    waitUntilWritten (firstSettings);
    EXPECT_EQ (storedFavourites(), lower.getFullPathName());
}

TEST_F (PresetListTest, TwoNamesDifferingOnlyInCaseLoseTheirStarsOneAtATimeAndTheRowsShowWhatTheFileHolds)
{
    const auto upper = preset (presets, "Case.K480Preset");
    const auto lower = preset (presets, "case.K480Preset");
    const auto other = preset (presets, "Other.K480Preset");
    storeRaw (upper.getFullPathName() + "\n" + lower.getFullPathName());

    // Two browsers, both showing both stars.
    PresetSettingsFile firstSettings;
    PresetList first (firstSettings);
    first.show (presets);
    PresetSettingsFile secondSettings;
    PresetList second (secondSettings);
    second.show (presets);

    // Lists of paths sorted, one a line, as a failure prints them.
    auto joined = [] (juce::StringArray list) {
        list.sort (false);
        return list.joinIntoString ("\n");
    };
    auto paths = [&joined] (std::initializer_list<juce::File> files) {
        juce::StringArray list;

        for (const auto& f : files)
            list.add (f.getFullPathName());

        return joined (list);
    };
    auto stored = [this, &joined] {
        return joined (PresetSettingsFile::parseFavourites (storedFavourites()));
    };

    // The rows that show a filled star, as rendered.
    auto starredRows = [&joined] (PresetList& list) {
        // A row counts as starred when more than 20 pixels of its star box are yellow: red and
        // green above 200, blue below 80. Rows are 24 high here, so row r's box is starBox (24)
        // moved down by r * 24.
        const auto image = list.list.createComponentSnapshot (list.list.getLocalBounds());
        juce::StringArray starred;

        for (int row = 0; row < list.model.files.size(); ++row)
        {
            const auto box = MListBoxModel::starBox (24).translated (0, row * 24);
            int yellow = 0;

            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 80)
                        ++yellow;

            if (yellow > 20)
                starred.add (list.model.files[row].getFullPathName());
        }

        return joined (starred);
    };

    // A star click on one takes off its own star only, on the screen and in the file.
    const auto upperRow = first.model.indexOfFile (upper);
    ASSERT_GE (upperRow, 0);
    first.click (upperRow, { 10.0f, 10.0f });
    EXPECT_EQ (joined (first.model.favourites), paths ({ lower }));
    waitUntilWritten (firstSettings);
    EXPECT_EQ (stored(), paths ({ lower }));
    EXPECT_EQ (starredRows (first), stored());

    // The other browser's change merges without bringing back or taking away either twin's star.
    second.model.setFavorite (other);
    waitUntilWritten (secondSettings);
    EXPECT_EQ (stored(), paths ({ lower, other }));

    // clearFavorite, given one of the two, takes off that one only.
    second.model.clearFavorite (upper);
    EXPECT_EQ (joined (second.model.favourites), paths ({ lower, other }));
    waitUntilWritten (secondSettings);
    EXPECT_EQ (stored(), paths ({ lower, other }));
    EXPECT_EQ (starredRows (second), stored());
}

TEST_F (PresetListTest, StarClicksToggleFavouritesAndSaveThemAfterTheDelay)
{
    const auto a = preset (presets, "A.K480Preset");
    const auto b = preset (presets, "B.K480Preset");

    PresetSettingsFile settings;
    PresetList list (settings);
    list.show (presets);

    // Both clicks land in the star box, so they toggle stars and never count as row clicks. New
    // stars are added at the end, B before A. The row is selected on mouse down, so the last click
    // leaves row 0 selected.
    list.click (1, { 10.0f, 10.0f });
    list.click (0, { 10.0f, 10.0f });
    EXPECT_EQ (list.model.favourites, juce::StringArray (b.getFullPathName(), a.getFullPathName()));
    EXPECT_EQ (list.toggled, juce::StringArray ("B.K480Preset", "A.K480Preset"));
    EXPECT_TRUE (list.clicked.isEmpty());
    EXPECT_EQ (list.list.getSelectedRow(), 0);
    // Nothing reaches the disk until the delayed write comes due.
    EXPECT_FALSE (ProductPaths::settingsFile().exists());

    waitUntilWritten (settings);
    EXPECT_EQ (ProductPaths::settingsFile(), juce::File ("~/Orvanta/K480 Quillmoor_Presets.settings"));
    EXPECT_EQ (storedFavourites(), b.getFullPathName() + "\n" + a.getFullPathName());

    // Row 1 is B, so this click takes B's star off and the file then holds A alone; the selection
    // moves to row 1.
    list.click (1, { 10.0f, 10.0f });
    waitUntilWritten (settings);
    EXPECT_EQ (storedFavourites(), a.getFullPathName());
    EXPECT_EQ (list.list.getSelectedRow(), 1);
}

TEST_F (PresetListTest, TwoBrowsersOnTheSameSettingsFileKeepEachOthersStars)
{
    const auto a = preset (presets, "A.K480Preset");
    const auto b = preset (presets, "B.K480Preset");
    const auto c = preset (presets, "C.K480Preset");

    PresetSettingsFile firstSettings;
    PresetList first (firstSettings);
    first.show (presets);
    auto secondSettings = std::make_unique<PresetSettingsFile>();
    auto second = std::make_unique<PresetList> (*secondSettings);
    second->show (presets);

    // Both read the file before either wrote it.
    first.model.setFavorite (a);
    waitUntilWritten (firstSettings);
    second->model.setFavorite (b);
    waitUntilWritten (*secondSettings);
    EXPECT_EQ (storedFavourites(), a.getFullPathName() + "\n" + b.getFullPathName());

    // Clearing A and starring C in the first list keeps B, which only the second list had added.
    first.model.clearFavorite (a);
    first.model.setFavorite (c);
    waitUntilWritten (firstSettings);
    EXPECT_EQ (storedFavourites(), b.getFullPathName() + "\n" + c.getFullPathName());

    // A change still pending when a browser closes is written, merged, on the way out.
    second->model.setFavorite (a);
    // The list goes before its settings because the model was given a pointer to them. Destroying
    // the settings writes the pending star at once, merged, without waiting for the delay.
    second.reset();
    secondSettings.reset();
    EXPECT_EQ (storedFavourites(), b.getFullPathName() + "\n" + c.getFullPathName() + "\n" + a.getFullPathName());
}

TEST_F (PresetListTest, StarsOnOddNamesSurviveAReopenAndOrdinaryOnesAreStoredAsTheyAre)
{
    const auto ordinary = preset (presets, "Ordinary.K480Preset");
    const std::pair<const char*, std::string> names[] = {
        { "a line feed", "Line\nBreak.K480Preset" },
        { "a carriage return", "Carriage\rReturn.K480Preset" },
        { "CR LF", "Both\r\nEnds.K480Preset" },
        { "a tab and an escape", "Tab\tEsc\x1b.K480Preset" },
        { "a percent sign after what an encoded entry starts with", "file:%0A.K480Preset" },
        { "bytes that are not UTF-8", "Caf\xC1\x81\xFF.K480Preset" },
    };

    // Holds the expected stars in order: the ordinary path first, then each odd name in table
    // order. Index i above 0 therefore matches names[i - 1].
    juce::StringArray starred (ordinary.getFullPathName());
    {
        PresetSettingsFile settings;
        PresetList list (settings);
        list.model.setFavorite (ordinary);

        for (const auto& [what, name] : names)
        {
            // Made by its bytes: the framework's own file functions misread some of them.
            const auto path = presets.getFullPathName().toStdString() + "/" + name;
            std::FILE* file = std::fopen (path.c_str(), "w");
            ASSERT_NE (file, nullptr) << what;
            std::fclose (file);

            // The favourite is set from a File built from those same bytes, and that path is what
            // must come back after the reopen.
            const juce::File odd (juce::String::fromUTF8 (path.data(), (int) path.size()));
            list.model.setFavorite (odd);
            starred.add (odd.getFullPathName());
        }

        waitUntilWritten (settings);
    }

    // An ordinary path stays one line of its own, readable by any build.
    EXPECT_TRUE (storedFavourites().startsWith (ordinary.getFullPathName() + "\n"));
    // Checked in the raw file text: the path is written as is and followed by an escaped line feed
    // inside the attribute.
    EXPECT_TRUE (ProductPaths::settingsFile().loadFileAsString().contains ("val=\"" + ordinary.getFullPathName() + "&#10;"));

    PresetSettingsFile settings;
    PresetList list (settings);
    list.model.setFavoritesMode (true);

    // By bytes: the framework's comparison reads some broken sequences as other letters.
    auto bytesOf = [] (const juce::String& s) {
        return std::string (s.toRawUTF8());
    };

    for (int i = 0; i < starred.size(); ++i)
    {
        SCOPED_TRACE (i > 0 ? names[i - 1].first : "an ordinary name");
        // Compared as raw UTF-8 bytes, so two strings that the framework would call equal still
        // fail when their bytes differ.
        EXPECT_EQ (bytesOf (list.model.favourites[i]), bytesOf (starred[i]));
        EXPECT_TRUE (std::any_of (list.model.files.begin(), list.model.files.end(), [&] (const juce::File& f) {
            return bytesOf (f.getFullPathName()) == bytesOf (starred[i]);
        })) << "listed with the favourites";
    }

    EXPECT_EQ (list.model.favourites.size(), starred.size());
}

TEST_F (PresetListTest, ACorruptSettingsFileIsKeptUntilAStarChanges)
{
    const auto a = preset (presets, "A.K480Preset");
    const auto file = ProductPaths::settingsFile();
    file.getParentDirectory().createDirectory();
    // The text stops in the middle of a tag, so it does not parse as XML.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"favoritePresets\""));

    {
        PresetSettingsFile settings;
        PresetList list (settings);
        EXPECT_TRUE (list.model.favourites.isEmpty());
        list.show (presets);
        // Opening, listing and waiting past the write delay without any star change must leave the
        // broken file as it was.
        runFor (300);
    }
    EXPECT_EQ (file.loadFileAsString(), "<PROPERTIES><VALUE name=\"favoritePresets\"");

    PresetSettingsFile settings;
    PresetList list (settings);
    list.show (presets);
    // The first star change does write, and the new file holds A alone.
    list.click (0, { 10.0f, 10.0f });
    waitUntilWritten (settings);
    EXPECT_EQ (storedFavourites(), a.getFullPathName());
}

TEST_F (PresetListTest, ASettingsFileThatCannotBeReadSafelyIsNeitherReadNorWrittenOver)
{
    const auto a = preset (presets, "A.K480Preset");
    const auto favourite = "<PROPERTIES><VALUE name=\"favoritePresets\" val=\"" + a.getFullPathName() + "\"/>";

    // The framework's binary form, which it reads before XML: compressed, it may unpack without bound.
    juce::MemoryBlock binary;
    {
        // The compressor is destroyed at the closing brace, before the stream it writes into, so
        // its last data is flushed into the block before the block is used. The block starts with
        // the four header bytes, followed by the compressed count, key and value.
        juce::MemoryOutputStream out (binary, false);
        out.write ("CROP", 4);
        juce::GZIPCompressorOutputStream zipped (out);
        zipped.writeInt (1);
        zipped.writeString (PresetSettingsFile::favouritesKey);
        zipped.writeString (a.getFullPathName());
    }

    // The UTF-8 bytes of a string, without a terminating zero.
    const auto text = [] (const juce::String& s) {
        return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8());
    };
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "compressed binary form", binary },
        { "broken UTF-8, which the reader overruns", text (favourite.replace ("\"/>", "\xc3\"/></PROPERTIES>")) },
        { "nesting that overflows the reader's stack", text (favourite + juce::String::repeatedString ("<a>", 100000)) },
        { "an instruction inside an element, where the reader hangs", text (favourite + "<?x?>text</PROPERTIES>") },
        { "a value held as elements, text then an element with children, whose single-line writing crashes",
          text (favourite + "<VALUE name=\"other\"><a>t<b><c/></b></a></VALUE></PROPERTIES>") },
        { "a favourite line that reads as XML, kept alone as elements once the other is unstarred",
          text (favourite.replace ("val=\"", "val=\"&lt;x/&gt;&#10;") + "</PROPERTIES>") },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        const auto file = ProductPaths::settingsFile();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        // Starring A needs a write, and the file's bytes must still be exactly what was put there.
        starWithoutStoredFavourites (a);

        juce::MemoryBlock onDisk;
        EXPECT_TRUE (file.loadFileAsData (onDisk) && onDisk == bytes);
    }
}

TEST_F (PresetListTest, ASettingsFileThatIsAPipeOrADeviceIsNeitherReadNorWrittenNorWaitedOn)
{
    const auto a = preset (presets, "A.K480Preset");
    const auto file = ProductPaths::settingsFile();

    for (const auto kind : { specialfiles::Kind::pipe, specialfiles::Kind::endlessDevice })
    {
        SCOPED_TRACE (specialfiles::nameOf (kind));
        // Makes the settings path into a pipe, or into a link to a device that never runs out of
        // data.
        specialfiles::make (kind, file, {});
        {
            const specialfiles::PipeUnblocker unblocker (file);
            starWithoutStoredFavourites (a);
            // The check is false only if starring and the write that follows never blocked on the
            // pipe.
            EXPECT_FALSE (unblocker.hadToUnblock()) << "blocked on the pipe";
        }

        struct stat info;
        // lstat does not follow a link, so the device case must still find the link itself and the
        // pipe case the pipe itself.
        ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (kind == specialfiles::Kind::pipe ? S_ISFIFO (info.st_mode) : S_ISLNK (info.st_mode)) << "left as it was";
    }
}

TEST_F (PresetListTest, AStarWaitsForAnotherProcessesWriteAndIsMergedWithIt)
{
    const auto a = preset (presets, "A.K480Preset");
    const auto b = preset (presets, "B.K480Preset");
    const auto file = ProductPaths::settingsFile();

    PresetSettingsFile settings;
    PresetList list (settings);
    list.show (presets);

    // Another instance is between reading the (still missing) file and writing it.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Taking the exclusive lock on the settings file's lock file plays the part of the other
    // instance.
    const int lockFd = ::open (PresetSettingsFile::lockFileFor (file).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE (lockFd, 0);
    ASSERT_EQ (::flock (lockFd, LOCK_EX), 0);

    // The delayed write comes due, and waits without holding up the message loop.
    list.model.setFavorite (a);
    // The loop keeps running while the write waits for the lock. At least one attempt has been
    // made, yet the star is still pending and no file exists.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] {
        return settings.writesTried() > 0;
    }));
    EXPECT_TRUE (settings.needsToBeSaved());
    EXPECT_FALSE (file.exists());

    // The other instance's result is written while the lock is still held, and closing the
    // descriptor releases the lock.
    storeRaw (b.getFullPathName()); // what the other instance merged
    ::close (lockFd);

    waitUntilWritten (settings);
    // The delayed write now reads B from the file and appends A after it.
    EXPECT_EQ (storedFavourites(), b.getFullPathName() + "\n" + a.getFullPathName());
}

TEST_F (PresetListTest, StarsMadeAtOnceInTwoProcessesAreAllKept)
{
    constexpr int starsEach = 100;
    const auto file = ProductPaths::settingsFile();
    auto starOf = [this] (int process, int i) {
        return presets.getChildFile ("P" + juce::String (process) + "/" + juce::String (i) + ".K480Preset").getFullPathName();
    };

    // Each child stars its presets one at a time, writing after each, as two instances with
    // the same home would. A child touches no timer (a lock of the parent's timer thread may
    // be held at the fork), and is never destroyed, which would stop one. Its writes wait for
    // the lock as long as it takes: on a loaded machine the other child may hold it for longer
    // than a closing browser waits before it writes all the same.
    pid_t children[2] = {};

    for (int process = 0; process < 2; ++process)
    {
        children[process] = ::fork();
        // Both children run at once. The parent keeps the pid of each and waits for both below.
        ASSERT_GE (children[process], 0);

        if (children[process] == 0)
        {
            // Allocated and never deleted, so no destructor runs in the child.
            auto* settings = new PresetSettingsFile (file);
            // Each child starts from what the file held when it opened it, so the other child's
            // stars survive only through the merge in flush.
            auto mine = settings->readFavourites();

            for (int i = 0; i < starsEach; ++i)
            {
                mine.add (starOf (process, i));
                // Sets the whole favourites text for this child and marks it unsaved, then flush
                // waits up to 60 000 ms for the lock.
                settings->getAllProperties().set (PresetSettingsFile::favouritesKey, mine.joinIntoString ("\n"));
                settings->setNeedsToBeSaved (true);
                settings->flush (60 * 1000);
            }

            ::_exit (settings->needsToBeSaved() ? 1 : 0);
        }
    }

    for (const auto child : children)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        // Both children must exit normally with status 0.
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }

    // All distinct, so all of them are there when the count is.
    PresetSettingsFile settings;
    // With 200 distinct paths, a count of 200 means no star was lost.
    EXPECT_EQ (settings.readFavourites().size(), 2 * starsEach);
}

TEST_F (PresetListTest, StarBoxAndNameFollowTheRowHeight)
{
    // The box sits 3 pixels in at a row height of 24 and 2 pixels in at 10. The name starts 6
    // pixels past its right edge: 3 + 18 + 6 = 27 and 2 + 14 + 6 = 22.
    EXPECT_EQ (MListBoxModel::starBox (24), juce::Rectangle<int> (3, 3, 18, 18));
    EXPECT_EQ (MListBoxModel::nameX (24), 27);
    EXPECT_EQ (MListBoxModel::starBox (10), juce::Rectangle<int> (2, 2, 14, 14)); // overhangs the row
    EXPECT_EQ (MListBoxModel::nameX (10), 22);

    // Clicks on either side of the box's edges, on the second row of a scrolled list.
    for (const int h : { 24, 10 })
    {
        SCOPED_TRACE (h);
        // Clears the presets and the settings of the previous height.
        wipe();

        for (int i = 0; i < 30; ++i)
            preset (presets, "P" + juce::String (i).paddedLeft ('0', 2) + ".K480Preset");

        PresetSettingsFile settings;
        PresetList list (settings, h);
        list.show (presets);
        // Scrolled by three rows, row 4 is the second one on screen. The click positions are in
        // row coordinates, so the scroll has to make no difference.
        list.list.getViewport()->setViewPosition (0, 3 * h);
        const auto box = MListBoxModel::starBox (h).toFloat();

        // The four clicks fall half a pixel left of the box, just inside its bottom right, on its
        // right edge, and on its bottom edge. Only the second is inside: the box takes in its left
        // and top edges but not its right and bottom ones. At height 24 the x values are 2.5,
        // 20.5, 21 and 3.
        list.click (4, { box.getX() - 0.5f, box.getY() + 1.0f });
        list.click (4, { box.getRight() - 0.5f, box.getBottom() - 0.5f });
        list.click (4, { box.getRight(), box.getY() + 1.0f });
        list.click (4, { box.getX(), box.getBottom() });

        EXPECT_EQ (list.toggled, juce::StringArray ("P04.K480Preset"));
        EXPECT_EQ (list.clicked, juce::StringArray ("P04.K480Preset", "P04.K480Preset", "P04.K480Preset"));
    }
}

TEST_F (PresetListTest, DoubleClickAndKeys)
{
    preset (presets, "A.K480Preset");
    preset (presets, "B.K480Preset");

    PresetSettingsFile settings;
    PresetList list (settings);
    list.show (presets);

    // At x 100 the click lies past the star box, so the double click goes to the row and selects
    // row 1.
    list.click (1, { 100.0f, 10.0f }, 2);
    EXPECT_EQ (list.doubleClicked, juce::StringArray ("B.K480Preset"));
    EXPECT_EQ (list.list.getSelectedRow(), 1);

    juce::StringArray keys;
    // The handler sees the key and returns false. keyPressed still reports the key as used, and
    // the selection does not move.
    list.list.onKeyPress = [&] (const juce::KeyPress& k) {
        keys.add (k.getTextDescription());
        return false;
    };
    EXPECT_TRUE (list.list.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (list.list.getSelectedRow(), 1); // the list's own arrow handling never runs
    EXPECT_EQ (keys, juce::StringArray ("cursor up"));
}

TEST_F (PresetListTest, DragDescriptionNamesPresetsOnly)
{
    PresetSettingsFile settings;
    PresetList list (settings);
    const juce::File a ("/p/A.K480Preset"), b ("/p/b.k480preset"), text ("/p/notes.txt");
    list.model.files = { a, b, text };

    juce::SparseSet<int> rows;
    // SparseSet ranges leave out their end, so this adds rows 0 and 1, the two presets whose
    // extensions differ in case.
    rows.addRange ({ 0, 2 });
    rows.addRange ({ 7, 8 }); // past the end: skipped
    const auto description = list.model.getDragSourceDescription (rows);
    ASSERT_TRUE (description.getDynamicObject() != nullptr);
    EXPECT_EQ (description["kind"].toString(), "files");
    ASSERT_TRUE (description["paths"].isArray());
    EXPECT_EQ (*description["paths"].getArray(), juce::Array<juce::var> ({ a.getFullPathName(), b.getFullPathName() }));

    // Taking in row 2, a text file, gives no description at all; so does an empty selection.
    rows.addRange ({ 2, 3 });
    EXPECT_TRUE (list.model.getDragSourceDescription (rows).isVoid());
    EXPECT_TRUE (list.model.getDragSourceDescription (juce::SparseSet<int>()).isVoid());
}

TEST_F (PresetListTest, RowsShowTheirStarsAndNames)
{
    const auto a = preset (presets, "Ambient Hall.K480Preset");
    preset (presets, "Bright Plate.K480Preset");
    preset (presets, "Default.K480Preset");

    PresetSettingsFile settings;
    PresetList list (settings);
    // The star is set before the folder is shown. Default sorts first, so the favourite is row 1,
    // and row 2, selected here, is Bright Plate.
    list.model.setFavorite (a);
    list.show (presets);
    list.list.selectRow (2);

    const auto image = list.list.createComponentSnapshot (list.list.getLocalBounds());

    // Yellow only in the favourite's star box; white stars elsewhere.
    auto countInBox = [&] (int row, auto predicate) {
        int n = 0;
        const auto box = MListBoxModel::starBox (24).translated (0, row * 24);
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                n += predicate (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };
    const auto yellow = [] (juce::Colour c) {
        return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 80;
    };
    const auto white = [] (juce::Colour c) {
        return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
    };

    // A star that is not a favourite is drawn white, with no yellow, whether or not its row is
    // selected.
    EXPECT_EQ (countInBox (0, yellow), 0); // Default, not a favourite
    EXPECT_GT (countInBox (0, white), 2);
    EXPECT_GT (countInBox (1, yellow), 20); // the filled star of the favourite
    EXPECT_EQ (countInBox (2, yellow), 0);
    EXPECT_GT (countInBox (2, white), 2);
    // At x 250, past the names, the selected row is grey, with red equal to blue, and brighter
    // than the unselected row above it.
    EXPECT_EQ (image.getPixelAt (250, 2 * 24 + 1).getRed(), image.getPixelAt (250, 2 * 24 + 1).getBlue()); // grey selection
    EXPECT_GT (image.getPixelAt (250, 2 * 24 + 1).getRed(), image.getPixelAt (250, 1 * 24 + 1).getRed());
}
