#include <gtest/gtest.h>

#include "presets/Alerts.h"
#include "state/NoReplace.h"
#include "state/PresetFiles.h"
#include "tests/presets/BrowserFixture.h"

#include "support/ComponentRender.h"

#include <unistd.h>

// A folder link in the presets folder that leads out of it may reach a whole disk: the browser
// lists it without walking it, opens it only as far as the user does, and reads only so many
// entries of a folder there. What it leads to is never changed.

namespace
{
void makeLink (const juce::File& link, const juce::File& target)
{
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
}

// A tree of folders, `breadth` wide at every level and `depth` levels deep.
void makeTree (const juce::File& top, int breadth, int depth)
{
    ASSERT_TRUE (top.createDirectory());

    if (depth > 0)
        for (int i = 0; i < breadth; ++i)
            makeTree (top.getChildFile ("D" + juce::String (i)), breadth, depth - 1);
}

class FolderLinks : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        far = ProductPaths::sharedDocumentsFolder().getChildFile ("Far");
        NoReplace::deleteEntry (far);
    }

    void TearDown() override
    {
        NoReplace::deleteEntry (far);
        BrowserFixture::TearDown();
    }

    /** A new browser over the presets folder as it is now. */
    void reopen()
    {
        browser.reset();
        browser = std::make_unique<MPresetManager> (*processor);
        browser->setBounds (0, 0, 600, 304);
        pumpMessages();
    }

    MTreeViewItem* linkItem() const
    {
        auto* root = browser->presetsRootItem;

        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (root->getSubItem (i)->folder == presets.getChildFile ("Zlink"))
                return root->getSubItem (i);

        return nullptr;
    }

    void list (const juce::File& folder) { browser->onItemSelected (folder); }

    juce::File far;
    juce::StringArray alerts;
    Alerts::ScopedSink sink { [this] (const juce::String& title, const juce::String& text) {
        alerts.add (title + " / " + text);
    } };
};
} // namespace

TEST_F (FolderLinks, ALinkThatLeadsOutStaysClosedThroughOpeningNewFolderDeleteAndRename)
{
    // 1,365 folders beyond the link, and a link from their depths back to the top.
    makeTree (far, 4, 5);
    makeLink (far.getChildFile ("D0/D1/Up"), far);
    makeLink (presets.getChildFile ("Zlink"), far);
    const auto last = presets.getChildFile ("Zz"); // sorted after the link, so searches pass it
    ASSERT_TRUE (last.createDirectory());

    auto expectClosedLink = [this] (const char* when) {
        SCOPED_TRACE (when);
        auto* link = linkItem();
        ASSERT_NE (link, nullptr);
        EXPECT_FALSE (link->isOpen());
        EXPECT_EQ (link->getNumSubItems(), 0);
    };

    reopen();
    expectClosedLink ("built");

    browser->presetNameButton.triggerClick();
    pumpMessages();
    expectClosedLink ("opened");

    list (last);
    browser->newFolderButton.triggerClick();
    pumpMessages();
    const auto made = last.getChildFile ("New Folder");
    ASSERT_TRUE (made.isDirectory());
    EXPECT_EQ (browser->listModel.directory, made);
    expectClosedLink ("after New Folder");

    browser->renamePanel.onSubmit ("Named");
    EXPECT_TRUE (last.getChildFile ("Named").isDirectory());
    expectClosedLink ("after Rename");

    list (last.getChildFile ("Named"));
    browser->deleteButton.triggerClick();
    pumpMessages();
    browser->deletePanel.onConfirm();
    EXPECT_FALSE (last.getChildFile ("Named").exists());
    EXPECT_EQ (browser->listModel.directory, last);
    expectClosedLink ("after Delete");
    EXPECT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("\n");
}

TEST_F (FolderLinks, DeletingThroughTheBrowserNeverReachesWhatALinkLeadsTo)
{
    const auto kept = far.getChildFile ("Deep/kept.K480Preset");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory());
    ASSERT_TRUE (kept.replaceWithText ("kept"));

    // A folder holding a link that leads out, and such a link on its own.
    const auto holder = presets.getChildFile ("Holder");
    ASSERT_TRUE (holder.createDirectory());
    makeLink (holder.getChildFile ("Link"), far);
    makeLink (presets.getChildFile ("Zlink"), far);
    reopen();

    // A folder reached through the link is not offered, and the user is told why.
    list (presets.getChildFile ("Zlink/Deep"));
    browser->deleteButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (browser->deletePanel.isVisible());
    EXPECT_EQ (alerts, juce::StringArray ("Delete Folder / This folder lies outside the presets folder: it cannot be changed here."));
    alerts.clear();

    // The folder and the link go to the trash as they are; nothing is deleted through them.
    for (const auto& folder : { holder, presets.getChildFile ("Zlink") })
    {
        SCOPED_TRACE (folder.getFileName());
        list (folder);
        browser->deleteButton.triggerClick();
        pumpMessages();
        browser->deletePanel.onConfirm();
        EXPECT_FALSE (folder.exists() || folder.isSymbolicLink());
        EXPECT_EQ (kept.loadFileAsString(), "kept");
    }

    EXPECT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("\n");
}

TEST_F (FolderLinks, AFolderBehindALinkListsOnlySoManyEntriesAndSaysSo)
{
    const auto entries = (int) PresetFiles::outsideEntriesRead + 5;
    const auto inside = presets.getChildFile ("Many");
    ASSERT_TRUE (far.createDirectory());
    ASSERT_TRUE (inside.createDirectory());

    for (int i = 0; i < entries; ++i)
    {
        const auto name = "P" + juce::String (i) + Globals::PresetExtention;
        ASSERT_TRUE (far.getChildFile (name).create().wasOk());
        ASSERT_TRUE (inside.getChildFile (name).create().wasOk());
    }

    makeLink (presets.getChildFile ("Zlink"), far);
    reopen();
    browser->presetNameButton.triggerClick(); // opens the browser
    pumpMessages();

    list (inside);
    EXPECT_EQ (browser->listModel.getNumRows(), entries) << "a folder inside the presets folder is listed whole";
    EXPECT_FALSE (browser->listModel.listingCut);

    list (presets.getChildFile ("Zlink"));
    EXPECT_EQ (browser->listModel.getNumRows(), (int) PresetFiles::outsideEntriesRead);
    EXPECT_TRUE (browser->listModel.listingCut);
    // The entries kept are the first the system hands over, in no order a reader could guess.
    EXPECT_EQ (MListBox::listingCutNote(), "Only 2000 of this folder's entries are listed.");

    // The note sits below the rows: the last one, scrolled to, shows whole above it.
    auto& listBox = browser->listBox;
    const auto trimmedBottom = listBox.getViewport()->getBottom();
    listBox.scrollToEnsureRowIsOnscreen (browser->listModel.getNumRows() - 1);
    EXPECT_LT (listBox.getViewport()->getBottom(), listBox.getHeight());
    EXPECT_LE (listBox.getRowPosition (browser->listModel.getNumRows() - 1, true).getBottom(), listBox.getViewport()->getBottom());
    testsupport::renderToPng (*browser, "browser-listing-cut");

    list (presets);
    EXPECT_FALSE (browser->listModel.listingCut);
    EXPECT_GT (listBox.getViewport()->getBottom(), trimmedBottom) << "the rows have their room back";
}

TEST_F (FolderLinks, PreviousAndNextStepThroughAFolderBehindALinkThatLeadsOut)
{
    ASSERT_TRUE (far.getChildFile ("Sub").createDirectory());
    makeLink (presets.getChildFile ("Zlink"), far);
    const auto sub = presets.getChildFile ("Zlink/Sub");

    for (auto name : { "A", "B", "C" })
        writePreset (juce::String ("Zlink/Sub/") + name, 1.0f);

    reopen();
    browser->presetNameButton.triggerClick();
    pumpMessages();
    list (sub);
    browser->listModel.onRowClicked (sub.getChildFile ("B.K480Preset"));
    ASSERT_EQ (extra (Globals::pPresetName).toString(), "Zlink/Sub/B");

    const struct
    {
        juce::ToggleButton* button;
        const char* expected;
        bool loads;
    } steps[] = {
        { &browser->nextButton, "Zlink/Sub/C", true },
        { &browser->nextButton, "Zlink/Sub/C", false },
        { &browser->previousButton, "Zlink/Sub/B", true },
        { &browser->previousButton, "Zlink/Sub/A", true },
        { &browser->previousButton, "Zlink/Sub/A", false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.expected);
        browser->presetJustLoaded = 0;
        browser->buttonClicked (step.button);
        pumpMessages();
        EXPECT_EQ (extra (Globals::pPresetName).toString(), step.expected);
        EXPECT_EQ (browser->presetJustLoaded, step.loads ? 1 : 0);
        EXPECT_EQ (browser->listModel.directory, sub);
        ASSERT_NE (linkItem(), nullptr);
        EXPECT_TRUE (linkItem()->isOpen()) << "the link stays open on the way to the folder";
        ASSERT_EQ (browser->tree.getNumSelectedItems(), 1);
        EXPECT_EQ (browser->tree.getSelectedItem (0)->folder, sub);
    }

    EXPECT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("\n");
}
