/*
 * Tests the preset browser against a live plug-in processor, through the fixture's helpers that
 * write preset files under the presets folder and read or set processor parameters. The tests
 * cover loading, the modified marker, stepping with Previous and Next, refusing files that are not
 * presets without blocking, keeping favourites when the settings file cannot be written, and the
 * layout, panels and keys. Most UI steps are followed by pumpMessages so that work the browser
 * posts to the message loop is done before the checks run. Images from renderToPng are written at
 * scale 2, so pixel checks double the component coordinates.
 */
#include <gtest/gtest.h>

#include "presets/Alerts.h"
#include "presets/MPresetManager.h"
#include "processor/PluginProcessor.h"
#include "state/ProductPaths.h"
#include "tests/presets/BrowserFixture.h"
#include "tests/support/ComponentRender.h"
#include "tests/support/MessageLoop.h"
#include "state/NoReplace.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/WithoutFileOverride.h"

#include <utility>

#include <sys/file.h>

// Loading stores the path relative to the presets folder, shows only the leaf name and fires
// onPresetApplied once. The modified marker is held off until the browser's timer 2 fires. Saving
// then writes the state with the marker already cleared.
TEST_F (BrowserFixture, LoadRecordsTheRelativeNameAndTheMarkerFollowsTheHoldOff)
{
    // The preset sets regen to 5.5 and the clock rate unit to 1, so both values can be checked
    // after the load.
    const auto lead = writePreset ("Sub/Lead", 5.5f, { { Globals::pClockRateUnitBtn, 1 } });
    int applied = 0;
    // The callback adds its argument, so a second call or a different value would show up as a
    // total other than 1.
    browser->onPresetApplied = [&] (int value) {
        applied += value;
    };

    browser->loadPresetIntoProcessor (lead);

    EXPECT_FLOAT_EQ (regen(), 5.5f);
    EXPECT_EQ ((int) extra (Globals::pClockRateUnitBtn), 1);
    EXPECT_EQ (extra (Globals::pPresetName).toString(), "Sub/Lead");
    EXPECT_EQ ((int) extra (Globals::pVersion), 0);
    EXPECT_EQ (browser->presetNameButton.getButtonText(), "Lead");
    EXPECT_EQ (browser->currentPresetFile, lead);
    EXPECT_EQ (browser->presetJustLoaded, 1);
    EXPECT_EQ (applied, 1);

    // Held off: a change in the second after the load is not marked.
    EXPECT_FALSE (processor->isTimerRunning (0));
    setRegen (1.0f);
    EXPECT_FALSE (processor->redDotPending);

    // Calling timerCallback directly ends the hold-off without waiting. The browser stops its own
    // timer 2 and starts the processor's timer 0.
    browser->timerCallback (2);
    EXPECT_TRUE (processor->isTimerRunning (0));
    EXPECT_FALSE (browser->isTimerRunning (2));

    // The reset button is a pulse parameter and is excluded from marking, even after the hold-off.
    setParameter (PluginProcessor::pResetBtn, 1.0f);
    EXPECT_FALSE (processor->redDotPending) << "the reset pulse never marks";

    setRegen (2.0f);
    EXPECT_TRUE (processor->redDotPending);
    // The processor timer turns the pending change into the shown marker and records it in
    // pRedDotState as 1.
    processor->timerCallback (0);
    EXPECT_TRUE (processor->redDotShown);
    EXPECT_EQ ((int) extra (Globals::pRedDotState), 1);

    // Saving the current preset clears the marker before the state is written.
    browser->onItemSelected (lead.getParentDirectory());
    browser->listBox.selectRow (browser->listModel.indexOfFile (lead));
    browser->saveCurrentPreset();

    EXPECT_FALSE (processor->redDotShown);
    EXPECT_FALSE (processor->isTimerRunning (0));
    // The file holds marker state "0" and regen "2.0", so the marker was cleared before the write
    // and the changed regen value was saved.
    EXPECT_EQ (extraIn (lead, Globals::pRedDotState), "0");
    EXPECT_EQ (regenIn (lead), "2.0");
}

// Starting from B in A, B, C, Next and Previous load the neighbour and stay in Sub. At either end
// the click loads nothing.
TEST_F (BrowserFixture, PreviousAndNextStepThroughTheFolderAndStopAtItsEnds)
{
    for (auto name : { "A", "B", "C" })
        writePreset (juce::String ("Sub/") + name, 1.0f);

    browser->loadPresetIntoProcessor (presets.getChildFile ("Sub/B.K480Preset"));

    // Each step gives the button, the preset name expected after the click, and whether that click
    // loads. The first step goes from B to C. A second Next stays on C and loads nothing.
    const struct
    {
        juce::ToggleButton* button;
        const char* expected;
        bool loads;
    } steps[] = {
        { &browser->nextButton, "Sub/C", true },
        { &browser->nextButton, "Sub/C", false },
        { &browser->previousButton, "Sub/B", true },
        { &browser->previousButton, "Sub/A", true },
        { &browser->previousButton, "Sub/A", false },
    };

    for (const auto& step : steps)
    {
        // Cleared before each click so the check counts only that click's load.
        browser->presetJustLoaded = 0;
        browser->buttonClicked (step.button);
        EXPECT_EQ (extra (Globals::pPresetName).toString(), step.expected);
        EXPECT_EQ (browser->presetJustLoaded, step.loads ? 1 : 0) << step.expected;
        EXPECT_EQ (browser->listModel.directory, presets.getChildFile ("Sub"));
    }
}

// With 2500 sibling folders the tree is far taller than its viewport, and F2400 sits deep below
// the top. Each step must scroll the selected folder into view.
TEST_F (BrowserFixture, PreviousAndNextKeepTheFolderInViewAmongManySiblings)
{
    for (int i = 1; i <= 2500; ++i)
        ASSERT_TRUE (presets.getChildFile ("F" + juce::String (i)).createDirectory());

    for (auto name : { "A", "B", "C" })
        writePreset (juce::String ("F2400/") + name, 1.0f);

    const auto folder = presets.getChildFile ("F2400");
    browser->loadPresetIntoProcessor (folder.getChildFile ("B.K480Preset"));
    // The tree is rebuilt before opening so that it holds all 2500 folders.
    browser->rebuildTree ({});
    browser->presetNameButton.triggerClick();
    pumpMessages();

    // Checks that the selected tree item is F2400 and that its whole row lies between the top and
    // bottom of the viewport's visible area.
    auto expectInView = [this, &folder] (const char* when) {
        SCOPED_TRACE (when);
        auto* item = browser->tree.getSelectedItem (0);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->folder, folder);
        const auto row = item->getItemPosition (false);
        const auto* viewport = browser->tree.getViewport();
        EXPECT_GE (row.getY(), viewport->getViewPositionY());
        EXPECT_LE (row.getBottom(), viewport->getViewPositionY() + viewport->getViewHeight());
    };

    expectInView ("opened");

    // Starting from B, Next goes to C, then Previous goes to B and then to A. That is why A is the
    // name checked afterwards.
    for (auto* button : { &browser->nextButton, &browser->previousButton, &browser->previousButton })
    {
        browser->buttonClicked (button);
        pumpMessages();
        expectInView (button == &browser->nextButton ? "next" : "previous");
    }

    EXPECT_EQ (extra (Globals::pPresetName).toString(), "F2400/A");
    testsupport::renderToPng (*browser, "browser-selection-in-view", 2.0f);
}

// Three kinds of bad file are each refused with the same alert: plain text, binary state with a
// foreign root tag, and the plug-in's own root tag nested 200 deep. The loaded state and the files
// stay unchanged.
TEST_F (BrowserFixture, AFileThatIsNoPresetIsRefusedAndChangesNothing)
{
    writePreset ("Sub/A", 3.0f);
    const auto bad = presets.getChildFile ("Sub/B.K480Preset");
    ASSERT_TRUE (bad.replaceWithText ("not a preset"));
    // Stores XML in the binary form made by AudioProcessor::copyXmlToBinary, so the file looks
    // like saved plug-in state.
    auto writeXml = [] (const juce::File& file, const juce::XmlElement& xml) {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (xml, blob);
        EXPECT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
    };

    const auto otherPlugin = presets.getChildFile ("Sub/C.K480Preset");
    writeXml (otherPlugin, juce::XmlElement ("SOMETHING"));

    // Our root tag, but nested far deeper than any state: a damaged or hostile file.
    const auto tooDeep = presets.getChildFile ("Sub/D.K480Preset");
    {
        juce::XmlElement root ("K480");
        auto* element = &root;

        for (int i = 0; i < 200; ++i)
            element = element->createNewChildElement ("EXTRA");

        writeXml (tooDeep, root);
    }

    // The version is set to a known value after loading A, so any partial load that touched it
    // would show.
    browser->loadPresetIntoProcessor (presets.getChildFile ("Sub/A.K480Preset"));
    setExtra (Globals::pVersion, "2.5.2");

    juce::StringArray alerts;
    // The sink collects alert titles and texts instead of showing dialogs, so they can be counted.
    Alerts::ScopedSink sink ([&] (const juce::String& title, const juce::String& text) {
        alerts.add (title + " / " + text);
    });

    // Next from A reaches B, the text file. Together with the two direct loads this gives three
    // refusals.
    browser->buttonClicked (&browser->nextButton);
    browser->loadPresetIntoProcessor (otherPlugin);
    browser->loadPresetIntoProcessor (tooDeep);

    const juce::String refusal = "Load Preset / This file is not a K480 Quillmoor preset.";
    EXPECT_EQ (alerts, juce::StringArray (refusal, refusal, refusal));
    EXPECT_EQ (extra (Globals::pPresetName).toString(), "Sub/A");
    EXPECT_EQ (extra (Globals::pVersion).toString(), "2.5.2");
    EXPECT_EQ (browser->presetNameButton.getButtonText(), "A");
    EXPECT_FLOAT_EQ (regen(), 3.0f);
    // The refused file is left as it was.
    EXPECT_EQ (bad.loadFileAsString(), "not a preset");
}

// A named pipe, a link to an endless device and an oversized file with a preset name are listed
// but never opened by the listing. Each is refused on a direct load and on Next without the load
// blocking.
TEST_F (BrowserFixture, SpecialFilesInTheListAreRefusedWithoutBlocking)
{
    // A valid preset's bytes are kept for specialfiles::make. The file is then deleted so the
    // folder holds only A and the three special files.
    juce::MemoryBlock other;
    writePreset ("Sub/Other", 9.0f).loadFileAsData (other);
    presets.getChildFile ("Sub/Other.K480Preset").deleteFile();

    const auto a = writePreset ("Sub/A", 3.0f);
    const std::pair<specialfiles::Kind, const char*> specials[] = {
        { specialfiles::Kind::pipe, "Sub/B Pipe.K480Preset" },
        { specialfiles::Kind::endlessDevice, "Sub/C Zero.K480Preset" },
        { specialfiles::Kind::oversized, "Sub/D Large.K480Preset" },
    };

    for (const auto& [kind, name] : specials)
        specialfiles::make (kind, presets.getChildFile (name), other);

    browser->loadPresetIntoProcessor (a);

    juce::StringArray alerts;
    Alerts::ScopedSink sink ([&] (const juce::String& title, const juce::String& text) {
        alerts.add (title + " / " + text);
    });

    // Listed like any file, never opened by the listing; refused on a click and on next.
    browser->onItemSelected (a.getParentDirectory());
    // Four entries, A and the three special files, show that the listing counted the special files
    // without reading them.
    EXPECT_EQ (browser->listModel.files.size(), 4);

    for (const auto& [kind, name] : specials)
    {
        SCOPED_TRACE (specialfiles::nameOf (kind));
        // If the load blocks reading the pipe, the unblocker releases it and reports it, so the
        // case fails instead of hanging.
        const specialfiles::PipeUnblocker unblocker (presets.getChildFile (name));
        browser->loadPresetIntoProcessor (presets.getChildFile (name));
        EXPECT_FALSE (unblocker.hadToUnblock()) << "blocked on the pipe";
    }

    {
        const specialfiles::PipeUnblocker unblocker (presets.getChildFile (specials[0].second));
        // Next from A reaches the pipe first, so the pipe is the file this step must refuse
        // without blocking.
        browser->buttonClicked (&browser->nextButton);
        EXPECT_FALSE (unblocker.hadToUnblock()) << "blocked on the pipe";
    }

    const juce::String refusal = "Load Preset / This file is not a K480 Quillmoor preset.";
    // Four refusals: three from direct loads and one from Next.
    EXPECT_EQ (alerts, juce::StringArray (refusal, refusal, refusal, refusal));
    EXPECT_FLOAT_EQ (regen(), 3.0f);
    EXPECT_EQ (extra (Globals::pPresetName).toString(), "Sub/A");
}

// For each kind of settings file, starring two presets must keep both stars in the plug-in
// instance. An unwritable file must raise one alert only. A held lock must only delay the write. A
// browser reopened on the same processor writes again without a second alert.
TEST_F (BrowserFixture, StarsThatCannotBeSavedAreSaidOnceAndKeptWhileTheInstanceLives)
{
    const auto a = writePreset ("A", 1.0f);
    const auto b = writePreset ("B", 1.0f);
    const auto c = writePreset ("C", 1.0f);
    const auto file = ProductPaths::settingsFile();
    const auto folder = file.getParentDirectory();
    const auto lockFile = PresetSettingsFile::lockFileFor (file);

    juce::StringArray alerts;
    Alerts::ScopedSink sink ([&] (const juce::String& title, const juce::String& text) {
        alerts.add (title + " / " + text);
    });

    // Writes a settings file in which C is already starred, so the expected stars can include a
    // star read before any write.
    auto storeStarred = [&] (const juce::File& starred) {
        juce::XmlElement root ("PROPERTIES");
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", PresetSettingsFile::favouritesKey);
        value->setAttribute ("val", starred.getFullPathName());
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (root.writeTo (file));
    };

    // Runs the message loop until the browser's settings file has tried a write since it had
    // tried the given number: a write that fails or waits for the lock leaves nothing else to see.
    auto writeTriedAfter = [&] (int tried) {
        return testsupport::runMessageLoopUntil ([&] {
            return browser->settingsFile->writesTried() > tried;
        });
    };

    // -1 means this test holds no lock.
    int heldLock = -1;
    std::unique_ptr<testsupport::WithoutFileOverride> asAnyUser;

    // What the settings file is; whether it holds a star before; whether it can be written.
    const struct
    {
        const char* what;
        std::function<void()> make;
        bool holdsC;
        bool cannotBeWritten;
    } cases[] = {
        { "a named pipe", [&] { specialfiles::make (specialfiles::Kind::pipe, file, {}); }, false, true },
        { "a link to /dev/zero", [&] { specialfiles::make (specialfiles::Kind::endlessDevice, file, {}); }, false, true },
        { "a read-only folder",
          [&] {
              storeStarred (c);
              // Created before the chmod and reset at the end of the case.
              asAnyUser = std::make_unique<testsupport::WithoutFileOverride>();
              ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
          },
          true,
          true },
        { "another instance writing meanwhile",
          [&] {
              storeStarred (c);
              // An exclusive flock on the settings lock file from this process, so the browser's
              // write has to wait for it.
              heldLock = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
              ASSERT_EQ (::flock (heldLock, LOCK_EX), 0);
          },
          true,
          false },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        alerts.clear();
        // A new processor for each case, because stars that could not be stored stay with the
        // instance and would carry over. The settings folder is deleted so each case starts with
        // no file.
        browser.reset();
        processor = std::make_unique<PluginProcessor>();
        NoReplace::deleteEntry (folder);
        testCase.make();

        {
            // Every read of the file lies in here, the browsers' last writes and the check of
            // what was stored too: a read that blocks on the pipe fails the case, never hangs it.
            const specialfiles::PipeUnblocker unblocker (file);
            browser = std::make_unique<MPresetManager> (*processor);
            // The count is taken before starring, so the wait below sees the write that this
            // setFavorite triggers.
            auto tried = browser->settingsFile->writesTried();
            browser->listModel.setFavorite (a);

            // The delayed write finds the file unwritable and says so, late on a busy machine. A
            // held lock only makes it wait, and says nothing.
            EXPECT_TRUE (writeTriedAfter (tried));
            // For an unwritable file the first attempt raises one alert. A held lock raises none.
            EXPECT_EQ (alerts.size(), testCase.cannotBeWritten ? 1 : 0);

            tried = browser->settingsFile->writesTried();
            browser->listModel.setFavorite (b);
            EXPECT_TRUE (writeTriedAfter (tried));
            // The second failed write adds no alert: the alert is raised once for each instance.
            EXPECT_EQ (alerts.size(), testCase.cannotBeWritten ? 1 : 0);

            // Releasing the lock lets the later writes succeed. std::exchange resets the
            // descriptor so it is not closed twice.
            if (heldLock >= 0)
                ::close (std::exchange (heldLock, -1));

            // The editor closed and opened again: the instance still has every star, and the new
            // browser tries again to write those it could not, without saying so again.
            browser.reset();
            browser = std::make_unique<MPresetManager> (*processor);
            if (testCase.cannotBeWritten)
            {
                // The new browser tries again to write stars it could not store, starting from
                // zero attempts.
                EXPECT_TRUE (writeTriedAfter (0));
            }

            // C comes first when the file already held it, followed by the stars added in this
            // case. For example, the lock case expects C, A, B.
            auto expected = juce::StringArray (a.getFullPathName(), b.getFullPathName());

            if (testCase.holdsC)
                expected.insert (0, c.getFullPathName());

            EXPECT_EQ (browser->listModel.favourites, expected);
            EXPECT_EQ (alerts, testCase.cannotBeWritten ? juce::StringArray ("Favorites / The favorites could not be saved in " + file.getFullPathName()
                                                                              + ". They are kept until the plug-in is closed.")
                                                        : juce::StringArray());

            const auto stored = PresetSettingsFile (file).readFavourites();
            // A writable file stores the expected list. Otherwise the file keeps what it had: C
            // for the read-only folder, and nothing for the pipe and device cases.
            EXPECT_EQ (stored, ! testCase.cannotBeWritten ? expected : testCase.holdsC ? juce::StringArray (c.getFullPathName()) : juce::StringArray());

            browser.reset(); // its last write reads the file first
            EXPECT_FALSE (unblocker.hadToUnblock()) << "blocked on the pipe";
        }

        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        asAnyUser.reset();
    }
}

// A preset outside the presets folder is reached through a name that climbs out with "..". Next
// from it lists the presets folder and loads its first row.
TEST_F (BrowserFixture, SteppingFromOutsideThePresetsFolderListsThePresetsFolder)
{
    writePreset ("A", 1.0f);
    const auto outside = ProductPaths::sharedDocumentsFolder().getChildFile ("Elsewhere/X.K480Preset");
    ASSERT_TRUE (outside.create());

    // The relative name leads out of the presets folder to Elsewhere/X, and updatePresetNameBox
    // resolves it to that outside file.
    setExtra (Globals::pPresetName, "../../../Elsewhere/X");
    browser->updatePresetNameBox();
    ASSERT_EQ (browser->currentPresetFile, outside);

    browser->buttonClicked (&browser->nextButton);

    EXPECT_EQ (browser->listModel.directory, presets);
    EXPECT_EQ (extra (Globals::pPresetName).toString(), "Default") << "next from an unlisted preset loads the first row";
    outside.getParentDirectory().deleteRecursively();
}

// The name button opens the browser on the current preset's folder with its row selected. A second
// click closes the browser.
TEST_F (BrowserFixture, NameButtonRevealsTheCurrentPresetAndOpens)
{
    const auto lead = writePreset ("Sub/Deeper/Lead", 1.0f);
    browser->loadPresetIntoProcessor (lead);
    ASSERT_FALSE (browser->closeButton.isVisible());

    browser->presetNameButton.triggerClick();
    pumpMessages();

    // The close button's visibility stands in for the browser being open.
    EXPECT_TRUE (browser->closeButton.isVisible());
    EXPECT_EQ (browser->listModel.directory, lead.getParentDirectory());
    EXPECT_EQ (browser->listBox.getSelectedRow (0), browser->listModel.indexOfFile (lead));
    EXPECT_FALSE (browser->savePanel.isVisible()) << "opening shows no panel";

    browser->presetNameButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (browser->closeButton.isVisible());
}

// At 600 by 304 the tree and list each take half the width. Six bottom buttons 100 wide sit at y
// 280, so button 2 starts at x 200. The 480-wide panels are centred at x 60, since (600 - 480) / 2
// = 60.
TEST_F (BrowserFixture, LayoutAt600By304)
{
    browser->setBounds (0, 0, 600, 304);

    using R = juce::Rectangle<int>;
    EXPECT_EQ (browser->presetNameButton.getBounds(), R (131, 0, 268, 18));
    EXPECT_EQ (browser->previousButton.getBounds(), R (119, 0, 10, 19));
    EXPECT_EQ (browser->nextButton.getBounds(), R (401, 0, 10, 19));
    EXPECT_EQ (browser->tree.getBounds(), R (0, 18, 300, 259));
    EXPECT_EQ (browser->listBox.getBounds(), R (300, 18, 300, 259));
    EXPECT_EQ (browser->savePanel.getBounds(), R (60, 91, 480, 121));
    EXPECT_EQ (browser->renamePanel.getBounds(), R (60, 91, 480, 121));

    juce::ToggleButton* bottom[] = { &browser->newFolderButton, &browser->saveButton, &browser->saveAsButton,
                                     &browser->renameButton, &browser->deleteButton, &browser->closeButton };

    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (bottom[k]->getBounds(), R (100 * k, 280, 100, 23)) << k;

    EXPECT_EQ (browser->tree.getIndentSize(), 18);
    EXPECT_EQ (browser->favouritesItem->itemHeight, 24);
    EXPECT_EQ (browser->favouritesItem->itemWidth, 198);
    EXPECT_EQ (browser->listBox.getRowHeight(), 24);
    EXPECT_EQ (browser->saveLAF.componentSize.x, 100.0f);
    EXPECT_EQ (browser->saveLAF.imageCentre.y, 11.5f);

    const juce::String texts[] = { "New Folder", "Save", "Save as", "Rename", "Delete", "Close" };
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (bottom[k]->getButtonText(), texts[k]);
}

// Selecting the favourites folder puts the list in favourites mode and disables New Folder and
// Delete. Selecting a real folder turns them back on.
TEST_F (BrowserFixture, FavouritesDisableNewFolderAndDelete)
{
    browser->onItemSelected (browser->favouritesFolder);
    EXPECT_TRUE (browser->listModel.favouritesMode);
    EXPECT_FALSE (browser->newFolderButton.isEnabled());
    EXPECT_FALSE (browser->deleteButton.isEnabled());

    browser->onItemSelected (presets);
    EXPECT_FALSE (browser->listModel.favouritesMode);
    EXPECT_TRUE (browser->newFolderButton.isEnabled());
    EXPECT_TRUE (browser->deleteButton.isEnabled());
}

// Renders the open browser and each command's panel, the info panels, favourites, a deep folder
// and the closed view. Pixel checks confirm that the marker and the panels are drawn.
TEST_F (BrowserFixture, RendersOpenWithEachPanel)
{
    for (auto name : { "Sub/Lead", "Sub/Pad", "Sub/Deep/Bass", "Other/Keys", "Alpha", "Beta", "Gamma" })
        writePreset (name, 1.0f);

    const auto beta = presets.getChildFile ("Beta.K480Preset");
    browser->listModel.setFavorite (beta);
    browser->loadPresetIntoProcessor (beta);
    // Set directly so the marker is drawn without waiting for the processor timer.
    processor->redDotShown = true;
    browser->rebuildTree ({});
    browser->setBounds (0, 0, 500, 304);
    browser->presetNameButton.triggerClick();
    pumpMessages();
    ASSERT_EQ (browser->listBox.getSelectedRow (0), browser->listModel.indexOfFile (beta));

    // A point 2 pixels inside the name button, doubled below for the scale-2 image. Its red
    // channel must be 255.
    const auto marker = browser->presetNameButton.getPosition() + juce::Point<int> (2, 2);
    const auto open = testsupport::renderToPng (*browser, "browser-open", 2.0f);
    EXPECT_EQ (open.getPixelAt (marker.x * 2, marker.y * 2).getRed(), 255) << "the modified marker";

    const std::pair<juce::Button*, const char*> commands[] = {
        { &browser->saveButton, "browser-save" },
        { &browser->deleteButton, "browser-delete" },
        { &browser->saveAsButton, "browser-save-as" },
        { &browser->renameButton, "browser-rename" },
    };

    for (const auto& [button, name] : commands)
    {
        button->triggerClick();
        pumpMessages();
        const auto image = testsupport::renderToPng (*browser, name, 2.0f);
        const auto centre = browser->savePanel.getBounds().getCentre() * 2;
        // A panel is taken to show when the pixel at the panel centre differs from the open
        // render.
        EXPECT_NE (image.getPixelAt (centre.x, centre.y), open.getPixelAt (centre.x, centre.y)) << name << ": a panel shows";

        // All panels are hidden so each command starts from a browser with none showing.
        for (auto* panel : std::initializer_list<juce::Component*> { &browser->savePanel, &browser->deletePanel, &browser->saveAsPanel, &browser->renamePanel })
            panel->setVisible (false);
    }

    // The info panels: Rename on Default, and Save with no row.
    browser->listBox.selectRow (browser->listModel.indexOfFile (presets.getChildFile ("Default.K480Preset")));
    browser->renameButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (browser->renameInfoPanel.isVisible());
    testsupport::renderToPng (*browser, "browser-rename-default", 2.0f);
    browser->renameInfoPanel.setVisible (false);

    browser->listBox.deselectAllRows();
    browser->saveButton.triggerClick();
    pumpMessages();
    // With no row selected, Save shows its panel with the cancel button hidden.
    EXPECT_FALSE (browser->savePanel.cancelButton.isVisible());
    testsupport::renderToPng (*browser, "browser-save-no-row", 2.0f);

    browser->onItemSelected (browser->favouritesFolder);
    pumpMessages();
    // One row, because only Beta was starred.
    EXPECT_EQ (browser->listModel.getNumRows(), 1);
    testsupport::renderToPng (*browser, "browser-favourites", 2.0f);

    // Reopened on a preset two folders down: the tree opens the way to it.
    browser->loadPresetIntoProcessor (presets.getChildFile ("Sub/Deep/Bass.K480Preset"));
    // The browser is closed first so that the name button's click opens it again on the new
    // preset.
    browser->setPMVisibility (false);
    browser->presetNameButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (browser->listModel.directory, presets.getChildFile ("Sub/Deep"));
    testsupport::renderToPng (*browser, "browser-sub-folder", 2.0f);

    browser->setPMVisibility (false);
    testsupport::renderToPng (*browser, "browser-closed", 2.0f);
}

// In the list, Up and Down load the row they land on, even when they stay on the first or last
// row. Return closes the browser, and an empty favourites list loads nothing.
TEST_F (BrowserFixture, ListKeysStepLoadAndClose)
{
    for (auto name : { "A", "B" })
        writePreset (juce::String ("Sub/") + name, 1.0f);

    browser->onItemSelected (presets.getChildFile ("Sub"));
    browser->setPMVisibility (true);

    const struct
    {
        int key;
        const char* loaded; // nullptr: nothing loads
    } keys[] = {
        { juce::KeyPress::downKey, "Sub/A" },
        { juce::KeyPress::upKey, "Sub/A" }, // the first row stays and loads again
        { juce::KeyPress::downKey, "Sub/B" },
        { juce::KeyPress::downKey, "Sub/B" }, // and so does the last
    };

    for (const auto& k : keys)
    {
        browser->presetJustLoaded = 0;
        // With no row selected, the first Down lands on row 0, A. Up on A stays there and loads it
        // again.
        browser->listBox.keyPressed (juce::KeyPress (k.key));
        EXPECT_EQ (browser->presetJustLoaded, 1);
        EXPECT_EQ (extra (Globals::pPresetName).toString(), k.loaded);
    }

    browser->listBox.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (browser->closeButton.isVisible()) << "Return closes the browser";

    // Favourites mode with no favourites: Up, Down and Right load nothing.
    browser->onItemSelected (browser->favouritesFolder);
    browser->presetJustLoaded = 0;
    browser->listBox.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    browser->listBox.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    // Right in the tree is included to show it loads nothing either while favourites mode is
    // empty.
    browser->tree.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (browser->presetJustLoaded, 0);
}
