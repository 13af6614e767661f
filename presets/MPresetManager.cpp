/*
 * Runs the preset browser. When closed it shows only a name strip with the current preset, a red
 * marker and previous and next buttons; when open it adds a folder tree on the left, a preset list
 * on the right, a row of command buttons and inline panels. Each command first settles on a
 * CommandTarget: the selected row's preset, or else the folder being listed. It checks that target
 * against the presets folder, changes files only through PresetFiles, and then lists the folder
 * again and selects the row once more. Loading runs applyPresetFile and then saveToState, which
 * records the preset's relative name in the processor's state and clears the red marker. Save,
 * delete and rename remember their target when they ask, and act on confirm only if the current
 * target still equals it. Any change to a folder rebuilds the whole tree, and revealFolder lists
 * the folder it shows.
 */
#include "MPresetManager.h"

#include "presets/Alerts.h"
#include "processor/PluginProcessor.h"
#include "state/Globals.h"
#include "state/PresetFiles.h"
#include "state/ProductPaths.h"
#include "state/StateBlob.h"

#include <string>

namespace
{
// The browser opens and changes no file itself: every preset read and every write, move, trash
// and new folder go through PresetFiles; whether a file lies inside the presets folder, through
// ProductPaths; every report to the user, through alert() below.
bool liesInsidePresets (const juce::File& file, bool rootCounts)
{
    // An empty path never lies inside the presets folder, with or without rootCounts.
    if (file.getFullPathName().isEmpty())
        return false;

    // With rootCounts the presets folder itself passes, compared after both sides are resolved to
    // canonical paths; without it, only entries below the root pass.
    if (rootCounts && ProductPaths::canonicalPath (file) == ProductPaths::canonicalPath (ProductPaths::presetsFolder()))
        return true;

    return ProductPaths::liesInsidePresetsFolder (file);
}

/** Whether what is made in this folder lands in the presets folder: the folder, its own link
    resolved too, is the presets folder or lies inside it. */
bool holdsPresets (const juce::File& folder)
{
    // Both sides are resolved, so a folder link inside the presets folder that leads elsewhere
    // resolves to its target and fails both tests below.
    const auto resolved = ProductPaths::canonicalPath (folder);
    const auto root = ProductPaths::canonicalPath (ProductPaths::presetsFolder());

    // A path that cannot be resolved counts as holding no presets, so nothing is made there.
    if (resolved.isEmpty() || root.isEmpty())
        return false;

    return resolved == root || ProductPaths::liesInsidePresetsFolder (juce::File (resolved));
}

// Callers treat any result other than done as a failure.
bool done (PresetFiles::Result result)
{
    return result == PresetFiles::Result::done;
}

void alert (const juce::String& title, const juce::String& text)
{
    Alerts::show (title, text);
}

//==============================================================================
const juce::String defaultPresetName { "Default" };

// The name is compared ignoring case and in any folder, so "default" in a subfolder is protected
// just as the root's Default is.
bool isDefaultPreset (const juce::File& file)
{
    return PresetFiles::displayName (file).equalsIgnoreCase (defaultPresetName);
}

// Compares the full path strings exactly, with no case folding and no link resolution, so a rename
// that only changes case counts as a real change.
bool samePath (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName() == b.getFullPathName();
}

/** Whether something other than self in folder has this name, letters compared ignoring case:
    one folder must never hold two names that differ only in case, or a second "Default". */
bool nameTaken (const juce::File& folder, const juce::String& name, const juce::File& self = {})
{
    // self is left out of the check, so renaming "pad" to "Pad" is not refused because of the
    // file's own name.
    return PresetFiles::FolderNames (folder).taken (name, self);
}

/** The first name in folder that nothing has taken, ignoring case: name + suffix, then
    name(2) + suffix and up, continuing the number of a name that already ends in "(n)". */
juce::File firstFreeChild (const juce::File& folder, const PresetFiles::FolderNames& names, const juce::String& name, const juce::String& suffix)
{
    // When the plain name is free it is used as it is; the numbered search below starts only when
    // it is taken.
    if (! names.taken (name + suffix))
        return folder.getChildFile (name + suffix);

    // With no "(n)" ending, the search starts from 1, so the first candidate is name(2)+suffix.
    auto prefix = name;
    int number = 1;

    // The test runs on the trimmed name, so "Bass(3) " also qualifies; the indices below come from
    // the untrimmed name.
    if (prefix.trim().endsWithChar (')'))
    {
        const auto open = prefix.lastIndexOfChar ('(');
        const auto close = prefix.lastIndexOfChar (')');

        // open > 0 leaves a name that is only "(3)" unparsed, so it becomes "(3)(2)". "Bass(3)"
        // parses to number 3 with prefix "Bass", and the first candidate is then "Bass(4)".
        if (open > 0 && close > open && prefix.substring (open + 1, close).containsOnly ("0123456789"))
        {
            number = prefix.substring (open + 1, close).getIntValue();
            prefix = prefix.substring (0, open);
        }
    }

    // number is raised before it is used, so the loop tries one above the parsed or default number
    // and climbs until a name is free.
    for (;;)
    {
        const auto candidate = prefix + "(" + juce::String (++number) + ")" + suffix;

        if (! names.taken (candidate))
            return folder.getChildFile (candidate);
    }
}

// Turns fractions of w and h into pixels, truncating each. For example, w=500, h=300 with (0.1,
// 0.3, 0.8, 0.4) gives x 50, y 90, width 400, height 120.
juce::Rectangle<int> scaled (float w, float h, float x, float y, float width, float height)
{
    return { (int) (x * w), (int) (y * h), (int) (width * w), (int) (height * h) };
}

/** What the current-preset entry of the state records for a preset: its path below the presets
    folder without the extension's length, shown as text (a name that is not UTF-8 cannot be
    stored as it is). */
juce::String recordedName (const juce::File& file)
{
    // The root gets a trailing "/" so that only entries strictly below it match the byte prefix,
    // and the folder itself does not.
    const std::string root = (ProductPaths::presetsFolder().getFullPathName() + "/").toRawUTF8();
    const std::string path = file.getFullPathName().toRawUTF8();

    // Below the presets folder the path's own bytes are cut, which the framework's relative
    // path would misread in a name that is not UTF-8.
    const auto relative = path.rfind (root, 0) == 0
                              ? juce::String::fromUTF8 (path.data() + root.size(), (int) (path.size() - root.size()))
                              : file.getRelativePathFrom (ProductPaths::presetsFolder());

    // For example, root "/P/" and a path "/P/Leads/Soft" plus the extension give "Leads/Soft" plus
    // the extension; dropping as many characters as the extension has leaves "Leads/Soft".
    return PresetFiles::validText (relative).dropLastCharacters (Globals::PresetExtention.length());
}
} // namespace

//==============================================================================
MPresetManager::MPresetManager (PluginProcessor& p)
    : processor (&p)
{
    // The order matters: findFolders sets presetsFolder and favouritesFolder, which the tree and
    // the list read. startClosed comes last and hides everything built before it.
    findFolders();
    setUpTree();
    setUpList();
    setUpCommands();
    setUpPresetNameStrip();
    startClosed();
}

void MPresetManager::findFolders()
{
    presetsFolder = ProductPaths::presetsFolder();
    favouritesFolder = ProductPaths::favouritesEntry();

    // The folder is created before the tree and the first listing are built, so both point at a
    // folder that exists whenever creation succeeds.
    if (! presetsFolder.exists())
        PresetFiles::ensurePresetsFolder();
}

void MPresetManager::setUpTree()
{
    tree.setRootItemVisible (true);
    tree.setDefaultOpenness (true);
    tree.setLookAndFeel (&treeLookAndFeel);
    // onItemSelected must be set before buildTreeItems, because each item is built holding this
    // callback.
    onItemSelected = [this] (const juce::File& folder) {
        folderSelected (folder);
    };
    buildTreeItems();

    tree.setVisible (true);
    addAndMakeVisible (tree);
    tree.setColour (MTreeView::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
    tree.onKeyPress = [this] (const juce::KeyPress& key) {
        return treeKeyHandler (key);
    };
    // When the tree moves a preset or folder itself, the stars follow to the new paths.
    tree.onEntryMoved = [this] (const juce::File& from, const juce::File& to) {
        listModel.carryFavourites (from, to);
    };
}

void MPresetManager::setUpList()
{
    // setDirectory does not refresh the list box, so updateContent is needed for the first rows to
    // show.
    listModel.setDirectory (presetsFolder);
    listBox.updateContent();

    // A single click loads at once; a double click loads and also closes the browser.
    listModel.onRowClicked = [this] (const juce::File& file) {
        loadPresetIntoProcessor (file);
    };

    listModel.onRowDoubleClicked = [this] (const juce::File& file) {
        loadPresetIntoProcessor (file);
        setPMVisibility (false);
    };

    listModel.ownerListBox = &listBox;

    // In the favourites view Delete has nothing to act on but a selected row. Every change of
    // the selection comes here, from a click, a key or a re-listing alike.
    listModel.onSelectedRowsChanged = [this] {
        // Outside the favourites view, Delete's enabled state is set by folderSelected instead.
        if (listModel.favouritesMode)
            deleteButton.setEnabled (hasSelectedRow());
    };

    listModel.onFavouriteToggled = [this] (const juce::File&) {
        if (! listModel.favouritesMode)
            return;

        // Runs after a star is toggled in the favourites view. It selects the same row again
        // without scrolling, lists the folder last listed (which leaves favourites mode), rebuilds
        // the tree without revealing anything, and then selects the favourites item in the new
        // tree.
        listBox.selectRow (listBox.getSelectedRow (0), true, true);
        listBox.repaint();
        listModel.setDirectory (listModel.directory);
        rebuildTree ({});
        favouritesItem->setSelected (true, true);
    };

    // The settings file is built on the processor's favouritesSession, and its write-failure
    // report is attached before the favourites are read.
    settingsFile = std::make_unique<PresetSettingsFile> (processor->favouritesSession);
    // The settings path is captured by value when this runs, and the report names that path.
    settingsFile->onCannotWrite = [file = ProductPaths::settingsFile()] {
        alert ("Favorites", "The favorites could not be saved in " + file.getFullPathName() + ". They are kept until the plug-in is closed.");
    };
    // The favourites are read before the model is attached, so the first paint already shows the
    // stars.
    listModel.loadFavoritesFromSettings (settingsFile.get());

    listBox.setModel (&listModel);
    listBox.setVisible (true);
    addAndMakeVisible (listBox);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
    listBox.onKeyPress = [this] (const juce::KeyPress& key) {
        return listKeyHandler (key);
    };
    // Single selection fits the commands, which act only on the first selected row.
    listBox.setMultipleSelectionEnabled (false);
    listBox.setRowSelectedOnMouseDown (true);
    listBox.setMouseMoveSelectsRows (false);
}

void MPresetManager::addButton (juce::ToggleButton& button, LAFs::ButtonLAF& laf, const juce::String& text, std::function<void()> onClick)
{
    // Every button also reports to buttonClicked through the listener, besides its onClick;
    // buttonClicked acts only on previous and next.
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&laf);
    button.setVisible (true);
    addAndMakeVisible (button);
    button.addListener (this);
    button.setButtonText (text);
    button.onClick = std::move (onClick);
}

void MPresetManager::addPanel (juce::Component& panel)
{
    addAndMakeVisible (panel);
    // Panels start hidden and appear only when their command shows them.
    panel.setVisible (false);
}

std::function<void()> MPresetManager::hideAndLayOut (juce::Component& panel)
{
    // The closure holds the panel by reference, which is safe only while the panel, a member like
    // this manager, is alive.
    return [this, &panel] {
        panel.setVisible (false);
        resized();
    };
}

// The buttons and their panels are added in the order they stack, each panel above its button.
void MPresetManager::setUpCommands()
{
    addButton (saveButton, saveLAF, "Save", [this] {
        saveClicked();
    });
    savePanel.onConfirm = [this] {
        saveConfirmed();
    };
    savePanel.onCancel = hideAndLayOut (savePanel);
    addPanel (savePanel);

    addButton (newFolderButton, newFolderLAF, "New Folder", [this] {
        newFolderClicked();
    });
    addButton (deleteButton, deleteLAF, "Delete", [this] {
        deleteClicked();
    });
    deletePanel.onConfirm = [this] {
        deleteConfirmed();
    };
    deletePanel.onCancel = hideAndLayOut (deletePanel);
    addPanel (deletePanel);

    addButton (renameButton, renameLAF, "Rename", [this] {
        renameClicked();
    });
    // This panel reports that the Default preset cannot be renamed; either answer closes both it
    // and the rename editor.
    renameInfoPanel.onConfirm = [this] {
        renamePanel.setVisible (false);
        renameInfoPanel.setVisible (false);
    };
    renameInfoPanel.onCancel = renameInfoPanel.onConfirm;
    addPanel (renameInfoPanel);

    addButton (closeButton, closeLAF, "Close", [this] {
        setPMVisibility (false);
    });

    // The editor's look-and-feel is cleared again in the destructor.
    renamePanel.editor.setLookAndFeel (&editorLookAndFeel);
    renamePanel.onSubmit = [this] (const juce::String& typed) {
        renameSubmitted (typed);
    };
    renamePanel.onCancel = hideAndLayOut (renamePanel);
    addPanel (renamePanel);

    addButton (saveAsButton, saveAsLAF, "Save as", [this] {
        saveAsClicked();
    });
    saveAsPanel.editor.setLookAndFeel (&editorLookAndFeel);
    saveAsPanel.onSubmit = [this] (const juce::String& typed) {
        saveAsSubmitted (typed);
    };
    // Cancelling Save as only hides the panel and repaints, with no new layout.
    saveAsPanel.onCancel = [this] {
        saveAsPanel.setVisible (false);
        repaint();
    };
    addPanel (saveAsPanel);
}

void MPresetManager::setUpPresetNameStrip()
{
    // The strip buttons get no text here: the name comes from updatePresetNameBox, and previous
    // and next have no onClick because buttonClicked handles them.
    addButton (presetNameButton, presetNameLAF, {}, [this] {
        presetNameClicked();
    });
    addButton (previousButton, previousLAF, {}, nullptr);
    addButton (nextButton, nextLAF, {}, nullptr);
    previousLAF.useMouseDownState = 1;
    nextLAF.useMouseDownState = 1;
}

// Closed, showing only the name strip with the state's preset name and modified marker.
void MPresetManager::startClosed()
{
    // Focus and the key listener let Cmd+S reach keyPressed while the browser has focus.
    setWantsKeyboardFocus (true);
    addKeyListener (this);
    setOpaque (false);
    // The manager itself lets clicks through while its children still get them, so when closed
    // only the strip takes clicks.
    setInterceptsMouseClicks (false, true);

    // Timer 0 repaints the marker corner every 500 ms. Timer 2 fires once after 1000 ms to start
    // marking changes.
    startTimer (0, 500);
    startTimer (2, 1000);
    setPMVisibility (false);

    // The marker flag is restored from state: any non-zero integer text means shown, and empty or
    // non-numeric text gives 0, so hidden.
    processor->redDotShown = processor->getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree).toString().getIntValue() != 0;

    updatePresetNameBox();
}

MPresetManager::~MPresetManager()
{
    // The model is detached first, so the list box no longer calls into it during teardown.
    listBox.setModel (nullptr);
    listBox.repaint();
    listBox.updateContent();

    tree.setLookAndFeel (nullptr);
    // Deletes the tree items, since the tree is handed them raw.
    detachTree();

    // Pending favourites are written before the settings object goes away, and the model's pointer
    // is cleared so it cannot reach the freed object.
    if (settingsFile != nullptr && settingsFile->needsToBeSaved())
        settingsFile->flush();

    listModel.settings = nullptr;
    settingsFile.reset();

    removeKeyListener (this);

    saveAsPanel.editor.setLookAndFeel (nullptr);
    renamePanel.editor.setLookAndFeel (nullptr);

    // Every button given this manager as listener and a look-and-feel in addButton is released
    // here.
    for (auto* button : { &newFolderButton, &deleteButton, &renameButton, &closeButton, &previousButton,
                          &nextButton, &presetNameButton, &saveButton, &saveAsButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
}

//==============================================================================
void MPresetManager::buildTreeItems()
{
    // detachTree later takes this root back and deletes it together with the items added below it.
    superRoot = new SuperRootItem();
    favouritesItem = new FavoritesTreeItem (onItemSelected);
    presetsRootItem = new MTreeViewItem (presetsFolder, onItemSelected);

    // Favourites sit at index 0, above the presets root.
    superRoot->addSubItem (favouritesItem, 0);
    superRoot->addSubItem (presetsRootItem, 1);

    tree.setRootItem (superRoot);
    // The super root is hidden, so favourites and the presets root show as the top level.
    tree.setRootItemVisible (false);
    superRoot->itemOpennessChanged (true);
    superRoot->setSelected (true, true);
    presetsRootItem->itemOpennessChanged (true);
}

void MPresetManager::detachTree()
{
    // An empty tree has nothing to detach.
    if (tree.getRootItem() == nullptr)
        return;

    // The unique_ptr deletes the root once the tree has let go of it. The raw pointers are cleared
    // so nothing touches the deleted items.
    std::unique_ptr<MTreeViewItem> detached (tree.getRootItem());
    tree.setRootItem (nullptr);
    superRoot = nullptr;
    favouritesItem = nullptr;
    presetsRootItem = nullptr;
}

void MPresetManager::rebuildTree (const juce::File& folderToReveal)
{
    detachTree();
    // The callback is set again before the items are built, because each new item captures it.
    onItemSelected = [this] (const juce::File& folder) {
        folderSelected (folder);
    };
    buildTreeItems();

    // An empty file reveals nothing, and the list keeps the rows it had.
    if (folderToReveal.getFullPathName().isNotEmpty())
        revealFolder (folderToReveal);
}

void MPresetManager::revealFolder (const juce::File& folder)
{
    // The search opens items on its way, so the path down to the folder ends up expanded.
    if (auto* item = findItemForDir (tree.getRootItem(), folder))
    {
        item->setOpen (true);

        // Either way the folder is listed afresh, once.
        if (item->isSelected())
            folderSelected (item->folder);
        else
            item->setSelected (true, true);

        // Scrolls the tree so the revealed item can be seen.
        tree.scrollToKeepItemVisible (item);
        return;
    }

    // A folder that the tree does not show is listed all the same.
    listFolder (folder);
}

// Searches depth-first and matches exact full-path strings, so a path spelled differently, for
// example through a link, is not found.
MTreeViewItem* MPresetManager::findItemForDir (MTreeViewItem* item, const juce::File& folder)
{
    if (item == nullptr)
        return nullptr;

    if (item->folder.getFullPathName() == folder.getFullPathName())
        return item;

    // A folder link that leads out of the presets folder is opened only on the way to a folder
    // below it: it may lead to a whole disk.
    if (! item->mayHoldInSearch (folder))
        return nullptr;

    // The item is opened before its sub-items are scanned. An item opened here stays open even
    // when the folder is not found below it.
    if (! item->isOpen())
        item->setOpen (true);

    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (auto* found = findItemForDir (item->getSubItem (i), folder))
            return found;

    return nullptr;
}

// Visits the item before its children, in tree order; a null child is skipped.
void MPresetManager::forEachSubtree (MTreeViewItem& item, const std::function<void (MTreeViewItem&)>& fn)
{
    fn (item);

    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (auto* child = item.getSubItem (i))
            forEachSubtree (*child, fn);
}

void MPresetManager::folderSelected (const juce::File& folder)
{
    // The favourites entry is recognised by its path, compared ignoring case.
    const bool favourites = folder.getFullPathName().equalsIgnoreCase (favouritesFolder.getFullPathName());

    if (favourites)
    {
        listModel.setFavoritesMode (true);
    }
    else
    {
        listModel.setDirectory (folder); // which also leaves favourites mode
    }

    // In the favourites view New Folder and Delete start disabled; the onSelectedRowsChanged hook
    // enables Delete again once a row is picked.
    newFolderButton.setEnabled (! favourites);
    deleteButton.setEnabled (! favourites);

    // The rows are refreshed after the model has changed, and the selection is cleared so that
    // commands target the folder rather than a stale row index.
    listBox.updateContent();
    listBox.deselectAllRows();
    // resized also sets the tree item sizes and the row height for the new content.
    resized();
    repaint();
}

//==============================================================================
void MPresetManager::setPMVisibility (bool shouldBeVisible)
{
    // The name strip's buttons are not in this list, so they stay visible while the browser is
    // closed. Opening shows the panels too; presetNameClicked hides them right after.
    for (auto* c : std::initializer_list<juce::Component*> { &tree, &listBox, &newFolderButton, &renameButton, &closeButton,
                                                             &saveAsButton, &saveButton, &deleteButton, &saveAsPanel,
                                                             &savePanel, &deletePanel, &renamePanel, &renameInfoPanel })
        c->setVisible (shouldBeVisible);

    // backgroundDim is drawn by paint below the strip.
    backgroundDim = shouldBeVisible ? 0.7f : 0.0f;
    repaint();
    resized();
}

void MPresetManager::hidePanels()
{
    for (auto* panel : std::initializer_list<juce::Component*> { &saveAsPanel, &savePanel, &deletePanel, &renamePanel, &renameInfoPanel })
        panel->setVisible (false);
}

void MPresetManager::updatePresetNameBox()
{
    // The recorded name is a path below the presets folder without the extension. It is appended
    // to the folder with the extension, and only the last segment is shown, so "Leads/Soft" shows
    // as "Soft".
    const auto recorded = processor->getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString();
    const auto file = presetsFolder.getChildFile (recorded + Globals::PresetExtention);
    const auto name = file.getFileNameWithoutExtension();

    // When the record yields no file name, the button and currentPresetFile are left as they were.
    if (name.isEmpty())
        return;

    // The button repaints only when its text actually changes.
    if (presetNameButton.getButtonText() != name)
    {
        presetNameButton.setButtonText (name);
        presetNameButton.repaint();
    }

    // A name that is not UTF-8 is recorded as text that names no file: while the current
    // preset is the one recorded, it stays the file itself.
    if (currentPresetFile == juce::File() || recordedName (currentPresetFile) != recorded)
        currentPresetFile = file;
}

void MPresetManager::presetNameClicked()
{
    updatePresetNameBox();
    // The file is built from the record again, after the update above.
    const auto file = presetsFolder.getChildFile (processor->getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString()
                                                  + Globals::PresetExtention);

    // Only an existing entry in or at the presets folder is revealed. The record may name a
    // folder, which is then revealed on its own.
    if (file.exists() && liesInsidePresets (file, true))
    {
        if (file.isDirectory())
        {
            revealFolder (file);
        }
        else if (file.getParentDirectory().exists())
        {
            // The parent is revealed and listed first, so that the preset's row exists to be
            // selected and scrolled to.
            revealFolder (file.getParentDirectory());
            selectListedFile (file, true);
        }
    }

    // closeButton's visibility marks the open state, so each click on the name toggles between
    // open and closed.
    setPMVisibility (! closeButton.isVisible());
    hidePanels();
    resized();

    // The list takes focus when the browser opens, so the arrow keys step through the presets at
    // once.
    if (listBox.isVisible())
        listBox.grabKeyboardFocus();
}

void MPresetManager::listFolder (const juce::File& folder)
{
    listModel.setDirectory (folder);
    listBox.updateContent();
}

void MPresetManager::selectListedFile (const juce::File& file, bool scrollIntoView)
{
    const auto row = listModel.indexOfFile (file);

    // A file not among the rows clears the selection, so commands fall back to the listed folder.
    if (row < 0)
    {
        listBox.deselectAllRows();
        return;
    }

    // Others are deselected; scrolling is suppressed here when scrollIntoView asks for the
    // explicit scroll below.
    listBox.selectRow (row, ! scrollIntoView, true);

    // The list scrolls only for a row that was not selected yet.
    if (scrollIntoView)
        listBox.scrollToEnsureRowIsOnscreen (row);
}

//==============================================================================
void MPresetManager::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (backgroundDim));
    // The dim starts at 10% of the height, which leaves the strip above it undimmed.
    g.fillRect (0, (int) (0.1f * (float) getHeight()), getWidth(), getHeight());
}

void MPresetManager::paintOverChildren (juce::Graphics& g)
{
    // b, the strip height, is the unit for the frame and the marker.
    const auto b = presetNameButton.getHeight();

    // The frame is drawn only while the browser is open.
    if (closeButton.isVisible())
    {
        g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0xb2));
        g.drawRect (0, b, getWidth(), getHeight(), 1);
    }

    if (processor->redDotShown)
    {
        // The marker's side is the strip height divided by 2.5; a strip 20 high gives a dot 8
        // across.
        const auto side = (float) b / 2.5f;
        g.setColour (juce::Colours::red);
        g.fillEllipse ((float) presetNameButton.getX(), (float) presetNameButton.getY(), side, side);
    }
}

int MPresetManager::markerSide() const
{
    // Rounded up so the timer's repaint square covers the whole dot: a height of 19 gives 7.6,
    // rounded up to 8.
    return (int) std::ceil ((float) presetNameButton.getHeight() / 2.5f);
}

void MPresetManager::resized()
{
    // The strip is laid out against a reference size of 500.5 by 304.5. With w=1001, the name
    // button starts at x 220 and is 448 wide.
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    auto place = [] (juce::Button& button, LAFs::ButtonLAF& laf, juce::Rectangle<int> bounds) {
        PresetPanels::placeButton (button, laf, bounds);
    };

    place (presetNameButton, presetNameLAF, { (int) (110.0f * w / 500.5f), 0, (int) (224.0f * w / 500.5f), (int) (19.0f * h / 304.5f) });
    place (previousButton, previousLAF, { (int) (100.0f * w / 500.5f), 0, (int) (9.0f * w / 500.5f), (int) (20.0f * h / 304.5f) });
    place (nextButton, nextLAF, { (int) (335.0f * w / 500.5f), 0, (int) (9.0f * w / 500.5f), (int) (20.0f * h / 304.5f) });

    // All five panels share one rectangle in the middle of the component.
    for (auto* panel : std::initializer_list<juce::Component*> { &savePanel, &deletePanel, &renameInfoPanel, &saveAsPanel, &renamePanel })
        panel->setBounds (scaled (w, h, 0.1f, 0.3f, 0.8f, 0.4f));

    const auto b = (float) presetNameButton.getHeight();
    // The tree takes the left half and the list the right half, both starting below the strip and
    // h − 2.5b high. For example, h=300 and b=18 give 255, ending at 273, just above the buttons
    // at h − 1.3b.
    tree.setBounds (0, (int) b, (int) (0.5f * w), (int) (h - 2.5f * b));
    listBox.setBounds ((int) (0.5f * w), (int) b, (int) (0.5f * w), (int) (h - 2.5f * b));

    tree.setIndentSize ((int) (0.03f * w));

    if (auto* root = tree.getRootItem())
    {
        const auto indent = tree.getIndentSize();
        const auto itemHeight = (int) (0.08f * h);

        auto size = [&] (MTreeViewItem& item, int depth) {
            item.itemHeight = itemHeight;
            // Each item's width is 0.3w plus one indent per level of depth, so deeper items get
            // room for their indent.
            item.itemWidth = (int) (0.3f * w + (float) (depth * indent));
        };

        forEachSubtree (*root, [&] (MTreeViewItem& item) {
            int depth = 0;

            for (auto* parent = item.getParentItem(); parent != nullptr; parent = parent->getParentItem())
                ++depth;

            size (item, depth);
        });

        if (favouritesItem != nullptr)
            size (*favouritesItem, 1);
    }

    // Rows are as high as the tree items, 8% of the height, and the list is refreshed for the new
    // height.
    listBox.setRowHeight ((int) (0.08f * h));
    listBox.updateContent();

    juce::Button* bottomRow[] = { &newFolderButton, &saveButton, &saveAsButton, &renameButton, &deleteButton, &closeButton };
    LAFs::ButtonLAF* bottomLAFs[] = { &newFolderLAF, &saveLAF, &saveAsLAF, &renameLAF, &deleteLAF, &closeLAF };

    // Six equal columns: x is computed in floats and the width by integer division, so width 500
    // gives x 0, 83, 166 and so on, each 83 wide.
    for (int k = 0; k < 6; ++k)
        place (*bottomRow[k], *bottomLAFs[k], { (int) ((float) k * (w / 6.0f)), (int) (h - 1.3f * b), getWidth() / 6, (int) (1.3f * b) });
}

//==============================================================================
bool MPresetManager::keyPressed (const juce::KeyPress& key)
{
    // Command-S saves over the selected row at once, without the question that the Save button
    // asks; any other key passes on.
    if (key.getModifiers().isCommandDown() && (key.getKeyCode() == 's' || key.getKeyCode() == 'S'))
    {
        saveCurrentPreset();
        return true;
    }

    return false;
}

void MPresetManager::loadSelectedRowForKeys()
{
    // Outside favourites, loadPresetWithOffset(0) loads, selects again and records. In favourites
    // the preset loads directly, because that call would leave the favourites view for the folder.
    if (! listModel.favouritesMode)
    {
        loadPresetWithOffset (0);
        return;
    }

    const auto row = listBox.getSelectedRow (0);

    if (juce::isPositiveAndBelow (row, listModel.files.size()))
        loadPresetIntoProcessor (listModel.files.getReference (row));
}

bool MPresetManager::listKeyHandler (const juce::KeyPress& key)
{
    // The last selected row and the row count are read before any change below.
    const auto last = listBox.getLastRowSelected();
    const auto rows = listModel.getNumRows();

    // Return only closes; the preset was already loaded when its row was selected.
    if (key == juce::KeyPress::returnKey)
    {
        setPMVisibility (false);
        repaint();
        return true;
    }

    if (key == juce::KeyPress::leftKey)
    {
        // Left hands focus to the tree and clears the list selection.
        tree.grabKeyboardFocus();
        listBox.deselectAllRows();
        return false;
    }

    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        // Up from row 0 stays at 0. Down with nothing selected (last −1) goes to 0, and down at
        // the last row stays there. With no rows, down gives −1 and nothing is selected.
        const auto row = key == juce::KeyPress::upKey ? juce::jmax (0, last - 1)
                                                      : juce::jmin (juce::jmax (last, -1) + 1, rows - 1);

        if (juce::isPositiveAndBelow (row, rows))
            listBox.selectRow (row);

        // The row is loaded even when the selection did not move.
        loadSelectedRowForKeys();
        return false;
    }

    return false;
}

bool MPresetManager::treeKeyHandler (const juce::KeyPress& key)
{
    // With no tree items there is nothing to move through.
    if (superRoot == nullptr)
        return false;

    const auto mods = key.getModifiers();

    // Keys with any modifier are left for other handling.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const auto code = key.getKeyCode();
    // A step far beyond any row count, so Home and End land on the first and the last row.
    constexpr int farAway = (1 << 30) - 1;

    if (code == juce::KeyPress::returnKey)
        return tree.toggleOpenSelectedItem();

    if (code == juce::KeyPress::upKey)
        tree.moveSelectedRow (-1);
    else if (code == juce::KeyPress::downKey)
        tree.moveSelectedRow (1);
    else if (code == juce::KeyPress::homeKey)
        tree.moveSelectedRow (-farAway);
    else if (code == juce::KeyPress::endKey)
        tree.moveSelectedRow (farAway);
    else if (code == juce::KeyPress::pageUpKey)
        tree.moveByPages (-1);
    else if (code == juce::KeyPress::pageDownKey)
        tree.moveByPages (1);
    else if (code == juce::KeyPress::rightKey)
    {
        // Right goes to the list: the last selected row, or row 0 if none is selected. With an
        // empty list nothing is selected and nothing loads.
        const auto row = juce::jmax (0, listBox.getLastRowSelected());

        if (juce::isPositiveAndBelow (row, listModel.getNumRows()))
            listBox.selectRow (row);

        loadSelectedRowForKeys();
        listBox.grabKeyboardFocus();
    }
    else
        return false;

    return true;
}

//==============================================================================
void MPresetManager::timerCallback (int timerID)
{
    // Only the marker's square is repainted, sized by markerSide so it covers the dot.
    if (timerID == 0)
    {
        const auto side = markerSide();
        repaint (presetNameButton.getX(), presetNameButton.getY(), side, side);
    }
    else if (timerID == 2)
    {
        // Timer 2 is one-shot. It is started at construction and again by clearRedDot, so change
        // marking resumes a second after each load or save.
        stopTimer (2);
        processor->startMarkingChanges (1000);
    }
}

//==============================================================================
bool MPresetManager::applyPresetFile (const juce::File& file)
{
    juce::MemoryBlock content;
    const auto read = PresetFiles::readPreset (file, content);

    // Only an unreadable file gets this message; any other result that is not done falls through
    // with no XML and is reported as not a preset.
    if (read == BoundedRead::Result::unreadable)
    {
        alert ("Load Preset", "This file could not be read.");
        return false;
    }

    const auto xml = read == BoundedRead::Result::done ? StateBlob::readXml (content.getData(), (int) content.getSize()) : nullptr;

    // The root tag must match the plug-in's name, compared ignoring case.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (Globals::PluginNameInPresetFile))
    {
        alert ("Load Preset", "This file is not a " + Globals::ProjectName + " preset.");
        return false;
    }

    processor->setEXTRAState (0, Globals::pVersion, Globals::pEXTRATree);
    // The processor gets the raw bytes, not the parsed XML, and true is returned without any word
    // from setStateInformation.
    processor->setStateInformation (content.getData(), (int) content.getSize());
    return true;
}

void MPresetManager::loadPresetIntoProcessor (const juce::File& file)
{
    // A failed load records nothing and leaves the name strip unchanged.
    if (! applyPresetFile (file))
        return;

    saveToState (file);
    repaint();
}

void MPresetManager::saveToState (const juce::File& file)
{
    // The preset is recorded as its path below the presets folder, which is what
    // updatePresetNameBox and renamePreset read back.
    processor->setEXTRAState (recordedName (file), Globals::pPresetName, Globals::pEXTRATree);
    presetJustLoaded = 1;

    if (onPresetApplied)
        onPresetApplied (1);

    clearRedDot();
    // currentPresetFile keeps the real file, so stepping still finds a preset whose recorded name
    // names no file.
    currentPresetFile = file;

    const auto name = PresetFiles::displayName (file);

    if (presetNameButton.getButtonText() != name)
    {
        presetNameButton.setButtonText (name);
        presetNameButton.repaint();
    }
}

void MPresetManager::clearRedDot()
{
    // Clears the marker in the state and on the processor, stops marking changes, and restarts the
    // one-shot timer so marking resumes a second later.
    processor->setEXTRAState (0, Globals::pRedDotState, Globals::pEXTRATree);
    processor->redDotShown = false;
    processor->stopMarkingChanges();
    startTimer (2, 1000);
    processor->redDotPending = false;
}

void MPresetManager::loadPresetWithOffset (int offset)
{
    // The offset counts from the first selected row. With none selected the row is −1 + offset, so
    // next gives row 0 and previous gives nothing.
    const auto row = listBox.getSelectedRow (0) + offset;

    // A step past either end, such as next at the last row, does nothing.
    if (! juce::isPositiveAndBelow (row, listModel.files.size()))
        return;

    // The file is copied out because listFolder rebuilds files below.
    const auto file = listModel.files[row];

    if (! applyPresetFile (file))
        return;

    // The rows stay as listed: a load changes no file. Only the favourites are left for the
    // folder listed before them.
    if (listModel.favouritesMode)
        listFolder (listModel.directory);

    // The row is selected in the rows as they stand now, relisted if they came from favourites; if
    // the file is not there, the selection is cleared.
    selectListedFile (file, true);
    saveToState (file);
    repaint();
}

void MPresetManager::buttonClicked (juce::Button* button)
{
    // Only previous and next step. Clicks on every other button also arrive here through the
    // listener and end at once.
    const int offset = button == &previousButton ? -1 : (button == &nextButton ? 1 : 0);

    if (offset == 0)
        return;

    // Stepping lists only a folder that the tree can show: the presets folder or one below its
    // path, behind a folder link that leads out too. A preset from elsewhere steps through the root.
    auto folder = currentPresetFile.getParentDirectory();

    // isAChildOf compares paths only, so a folder below the presets path is kept even when it lies
    // behind a link that leads out.
    if (! liesInsidePresets (folder, true) && ! folder.isAChildOf (presetsFolder))
        folder = presetsFolder;

    rebuildTree (folder); // which lists the folder
    // Selecting the current preset makes the offset count from it. If it is not listed, the
    // selection clears, so next loads row 0 and previous does nothing.
    selectListedFile (currentPresetFile, true);
    loadPresetWithOffset (offset);
    resized();
}

//==============================================================================
// Commands

juce::String MPresetManager::makeLegalName (const juce::String& typed)
{
    // Illegal characters are dropped, then trailing dots and spaces are trimmed. " ~.Pad. "
    // becomes "~.Pad", and the loop then strips "~" and "." to leave "Pad".
    auto name = juce::File::createLegalFileName (typed.trim())
                    .trimCharactersAtEnd (". ");

    // A leading dot would hide the file from the list and the tree; a leading tilde makes the
    // framework read the name as a home folder ("~" or "~user"), outside the presets folder.
    while (name.startsWithChar ('.') || name.startsWithChar ('~')
           || (name.isNotEmpty() && juce::CharacterFunctions::isWhitespace (name[0])))
        name = name.substring (1);

    // A name made only of dots, tildes and spaces comes out empty, and every caller refuses an
    // empty name.
    return name;
}

bool MPresetManager::hasSelectedRow() const
{
    // Both checks are needed because getSelectedRow gives −1 when nothing is selected.
    return listBox.getNumSelectedRows() > 0 && listBox.getSelectedRow (0) >= 0;
}

juce::File MPresetManager::selectedRowFile() const
{
    const auto row = listBox.getSelectedRow (0);
    // A row index beyond the rows gives an empty File, which fails the existence checks later.
    return juce::isPositiveAndBelow (row, listModel.files.size()) ? listModel.files[row] : juce::File();
}

MPresetManager::CommandTarget MPresetManager::currentTarget() const
{
    // A selected row wins over the listed folder.
    if (hasSelectedRow())
        return { CommandTarget::preset, selectedRowFile() };

    // The favourites view shows no folder: the one listed before it is out of sight.
    if (listModel.favouritesMode)
        return {};

    // With no row selected, the target is the listed folder.
    return { CommandTarget::folder, listModel.directory };
}

bool MPresetManager::isPresetForCommands (const juce::File& file) const
{
    // The presets root does not count here, and it is never a file anyway.
    return file.existsAsFile() && liesInsidePresets (file, false);
}

bool MPresetManager::isFolderForCommands (const juce::File& folder) const
{
    // The presets root itself is never a folder target, so it cannot be renamed or deleted.
    return folder.isDirectory() && ! folder.getFullPathName().equalsIgnoreCase (presetsFolder.getFullPathName())
        && liesInsidePresets (folder, false);
}

bool MPresetManager::saidToLieOutside (const CommandTarget& target, const juce::String& title) const
{
    const auto& file = target.file;

    // Only an existing entry outside the presets folder is reported. A missing entry or the root
    // returns false, and the caller's own checks then return without a message.
    if (target.kind == CommandTarget::preset && file.existsAsFile() && ! liesInsidePresets (file, false))
    {
        alert (title, "This preset lies outside the presets folder: it can be loaded, but not changed here.");
        return true;
    }

    if (target.kind == CommandTarget::folder && file.isDirectory() && ! file.getFullPathName().equalsIgnoreCase (presetsFolder.getFullPathName())
        && ! liesInsidePresets (file, false))
    {
        alert (title, "This folder lies outside the presets folder: it cannot be changed here.");
        return true;
    }

    return false;
}

void MPresetManager::saveClicked()
{
    // The target is remembered so that saveConfirmed can tell whether the selection changed.
    saveQuestionTarget = currentTarget();

    if (hasSelectedRow())
    {
        savePanel.setVisible (true);
        // Mode 0 is the question that saveConfirmed checks against the remembered target.
        savePanel.setMode (0);
        savePanel.setMessage ("Overwrite the preset '" + PresetFiles::displayName (selectedRowFile()) + "'?");
    }
    else
    {
        savePanel.setMode (1);
        savePanel.setMessage ("Pick a preset to save!");
    }
}

void MPresetManager::saveConfirmed()
{
    // The question named one preset: a different selection since then cancels it.
    if (savePanel.mode == 0 && currentTarget() != saveQuestionTarget)
    {
        savePanel.setVisible (false);
        resized();
        return;
    }

    saveCurrentPreset();
}

void MPresetManager::saveCurrentPreset()
{
    if (! hasSelectedRow())
    {
        savePanel.setVisible (false);
        return;
    }

    const auto file = selectedRowFile();

    // Refused, the question is over: asking again would only repeat the refusal.
    if (saidToLieOutside ({ CommandTarget::preset, file }, "Error whilst saving"))
    {
        savePanel.setVisible (false);
        resized();
        return;
    }

    // A preset that no longer exists returns silently and leaves the panel open.
    if (! isPresetForCommands (file))
        return;

    // The marker is cleared before the state is taken and written.
    clearRedDot();

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);

    if (! done (PresetFiles::replacePreset (file, blob)))
    {
        alert ("Error whilst saving", "Couldn't overwrite the selected preset!");
        return;
    }

    // The folder is listed again and the row selected once more, then the file is recorded as
    // current and the browser closes.
    listFolder (listModel.directory);
    selectListedFile (file, true);
    saveToState (file);
    setPMVisibility (false);
}

void MPresetManager::saveAsClicked()
{
    // A second click on Save as closes the open panel.
    if (saveAsPanel.isVisible())
    {
        saveAsPanel.setVisible (false);
        resized();
        return;
    }

    saveAsPanel.editor.setText ("New Preset", false);
    saveAsPanel.editor.selectAll();
    saveAsPanel.setVisible (true);
    saveAsPanel.editor.grabKeyboardFocus();
}

void MPresetManager::saveAsSubmitted (const juce::String& typed)
{
    const auto folder = listModel.directory;

    // The folder must exist and resolve into the presets folder; the same test guards New Folder.
    if (! folder.isDirectory() || ! holdsPresets (folder))
    {
        alert ("Save Preset", "Destination folder is invalid.");

        // Refused behind a link that leads out, the panel is over, as Save's question is: a
        // name typed again would only meet the same refusal.
        if (folder.isDirectory())
        {
            saveAsPanel.setVisible (false);
            resized();
        }

        return;
    }

    const auto name = makeLegalName (typed);

    if (name.isEmpty())
    {
        alert ("Save Preset", "Please enter a name.");
        return;
    }

    // withFileExtension replaces whatever follows the last dot, so a typed "Pad.old" becomes "Pad"
    // plus the preset extension.
    auto target = folder.getChildFile (name).withFileExtension (Globals::PresetExtention);
    const PresetFiles::FolderNames names (folder);

    // A name already in use, ignoring case, moves on to the first free one, so "Pad" becomes
    // "Pad(2)" and so on.
    if (names.taken (target.getFileName()))
        target = firstFreeChild (folder, names, name, Globals::PresetExtention);

    clearRedDot();

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);

    if (! done (PresetFiles::writeNewPreset (target, blob)))
    {
        alert ("Save Preset", "Couldn't write the preset file.");
        return;
    }

    // Ends as Save does: listed, selected, recorded and closed.
    listFolder (folder);
    selectListedFile (target, true);
    saveToState (target);
    setPMVisibility (false);
    saveAsPanel.setVisible (false);
    resized();
}

void MPresetManager::renameClicked()
{
    const auto target = currentTarget();

    // An entry outside the presets folder is reported before anything else is checked.
    if (saidToLieOutside (target, target.kind == CommandTarget::preset ? "Rename Preset" : "Rename Folder"))
        return;

    // With no row selected the listed folder is renamed, and beginRenameSelectedFile checks it.
    if (! hasSelectedRow())
    {
        beginRenameSelectedFile();
        return;
    }

    const auto file = selectedRowFile();

    if (! isPresetForCommands (file))
        return;

    // The Default preset is refused through the info panel, whose answer also closes the rename
    // editor.
    if (isDefaultPreset (file))
    {
        renameInfoPanel.setMode (1);
        renameInfoPanel.setMessage ("Cannot rename the Default Preset!");
        return;
    }

    beginRenameSelectedFile();
}

void MPresetManager::togglePanelWithText (SaveAsInlinePanel& panel, const juce::String& text)
{
    // Opening fills the editor and selects all of its text; a second click closes it without
    // submitting.
    if (! panel.isVisible())
    {
        panel.editor.setText (text, false);
        panel.editor.selectAll();
        panel.setVisible (true);
        panel.editor.grabKeyboardFocus();
    }
    else
    {
        panel.setVisible (false);
    }

    resized();
}

void MPresetManager::beginRenameSelectedFile()
{
    const auto target = currentTarget();

    if (target.kind == CommandTarget::preset)
    {
        if (! isPresetForCommands (target.file))
            return;

        // The target is stored so that renameSubmitted acts only if the selection is still the
        // same.
        renameTarget = target;
        togglePanelWithText (renamePanel, PresetFiles::displayName (target.file));
        return;
    }

    if (! isFolderForCommands (target.file))
        return;

    renameTarget = target;
    togglePanelWithText (renamePanel, target.file.getFileName());
}

void MPresetManager::renameSubmitted (const juce::String& typed)
{
    // The panel was opened for one preset or folder: a different selection since then
    // cancels the rename.
    const auto target = currentTarget();

    // If the selection changed, the typed name is dropped and the panel simply closes.
    if (target == renameTarget)
    {
        if (target.kind == CommandTarget::preset)
            renamePreset (target.file, typed);
        else
            renameFolder (target.file, typed);
    }

    renamePanel.setVisible (false);
    resized();
}

void MPresetManager::renamePreset (const juce::File& file, const juce::String& typed)
{
    // Checked again because the file may have changed or become Default's name since the panel
    // opened.
    if (! isPresetForCommands (file) || isDefaultPreset (file))
        return;

    const auto oldName = PresetFiles::displayName (file);
    const auto newName = makeLegalName (typed);

    if (newName.isEmpty())
        return;

    // The new name stays in the same folder, and any typed extension is replaced.
    const auto target = file.getSiblingFile (newName).withFileExtension (Globals::PresetExtention);

    // An unchanged path does nothing. A change of case only passes, because samePath is exact and
    // nameTaken leaves out the file itself.
    if (samePath (target, file))
        return;

    if (nameTaken (file.getParentDirectory(), target.getFileName(), file))
    {
        alert ("Rename Preset", "A file with that name already exists.");
        return;
    }

    if (! done (PresetFiles::move (file, target)))
    {
        alert ("Rename Preset", "Could not rename preset.");
        return;
    }

    // Stars are stored as exact full paths, so the star moves with the file.
    if (listModel.favourites.contains (file.getFullPathName()))
    {
        listModel.clearFavorite (file);
        listModel.setFavorite (target);
    }

    // The view stays the favourites when it was the favourites, with the renamed row selected.
    if (listModel.favouritesMode)
    {
        listModel.setFavoritesMode (true);
        const auto row = listModel.indexOfFile (target);

        if (row >= 0)
            listBox.selectRow (row, true, true);
    }
    else
    {
        listFolder (listModel.directory);
    }

    // The list repaints only rows whose number or selection changed: a renamed row may keep both.
    repaint();

    // If the recorded current preset sits in the same folder under the old name, the record moves
    // to the new name.
    const auto recorded = processor->getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString();
    const auto current = presetsFolder.getChildFile (recorded);

    if (samePath (current.getParentDirectory(), target.getParentDirectory()) && current.getFileNameWithoutExtension() == oldName)
        saveToState (target);

    // The renamed row is selected and scrolled into view in whichever listing is now shown.
    selectListedFile (target, true);
}

void MPresetManager::renameFolder (const juce::File& folder, const juce::String& typed)
{
    if (! isFolderForCommands (folder))
        return;

    const auto newName = makeLegalName (typed);

    if (newName.isEmpty())
        return;

    // The renamed folder stays beside the old one, under the same parent.
    const auto target = folder.getParentDirectory().getChildFile (newName);

    if (samePath (target, folder))
        return;

    // A name reserved for the favourites entry is refused.
    if (ProductPaths::isReservedForFavourites (target))
    {
        alert ("Rename Folder", Alerts::reservedForFavourites (newName));
        return;
    }

    // The folder itself is left out, so a change of case only is allowed.
    if (nameTaken (folder.getParentDirectory(), newName, folder))
    {
        alert ("Rename Folder", "A folder with that name already exists.");
        return;
    }

    if (! done (PresetFiles::move (folder, target)))
    {
        alert ("Rename Folder", "Could not rename folder.");
        return;
    }

    // Stars on the folder's presets follow before the tree is rebuilt around the new path.
    listModel.carryFavourites (folder, target);
    rebuildTree (target); // which lists the folder
    resized();
}

void MPresetManager::deleteClicked()
{
    const auto target = currentTarget();

    if (saidToLieOutside (target, target.kind == CommandTarget::preset ? "Delete Preset" : "Delete Folder"))
        return;

    if (target.kind == CommandTarget::preset)
    {
        if (! isPresetForCommands (target.file))
            return;

        // The target is remembered for Default as well; deleteConfirmed checks for Default again
        // and does nothing then.
        deleteQuestionTarget = target;

        if (isDefaultPreset (target.file))
        {
            deletePanel.setMode (1);
            deletePanel.setMessage ("Cannot delete the Default Preset!");
        }
        else
        {
            deletePanel.setMode (0);
            deletePanel.setMessage ("Delete preset '" + PresetFiles::displayName (target.file) + "'?");
        }

        return;
    }

    // With no row selected the listed folder is the one to delete, though never the presets root.
    if (! isFolderForCommands (target.file))
        return;

    deleteQuestionTarget = target;
    deletePanel.setMode (0);
    deletePanel.setMessage ("Delete folder '" + target.file.getFileName() + "'?");
}

void MPresetManager::deleteConfirmed()
{
    // The question named one preset or folder: a different selection since then cancels it.
    const auto target = currentTarget();

    if (target == deleteQuestionTarget)
    {
        // Only ever to the trash: where it cannot take the item, the item stays and the user
        // is told, rather than losing it for good.
        if (target.kind == CommandTarget::preset)
        {
            // Checked again at confirm time, since the file or its name may have changed since the
            // question.
            if (isPresetForCommands (target.file) && ! isDefaultPreset (target.file))
            {
                if (PresetFiles::moveToTrash (target.file))
                {
                    // The view stays the one the user chose: the favourites, or the folder.
                    if (listModel.favouritesMode)
                        listModel.setFavoritesMode (true);
                    else
                        listFolder (listModel.directory);

                    // The selection is cleared so the next command targets the folder, not a row
                    // that has shifted.
                    listBox.deselectAllRows();
                }
                else
                {
                    alert ("Delete Preset", "The preset could not be moved to the trash.");
                }
            }
        }
        else if (isFolderForCommands (target.file))
        {
            if (PresetFiles::moveToTrash (target.file))
            {
                // The parent folder is revealed and listed after the deleted folder has gone from
                // the tree.
                rebuildTree (target.file.getParentDirectory()); // which lists the folder
                resized();
            }
            else
            {
                alert ("Delete Folder", "The folder could not be moved to the trash.");
            }
        }
    }

    // The panel closes whatever the outcome was.
    deletePanel.setVisible (false);
}

void MPresetManager::newFolderClicked()
{
    // The new folder goes into the folder being listed; in the favourites view that is the folder
    // listed before, though the button is disabled there.
    const auto parent = listModel.directory;

    if (holdsPresets (parent))
    {
        if (! parent.exists())
        {
            // A missing presets root is recreated through ensurePresetsFolder; any other missing
            // parent is created directly.
            if (ProductPaths::canonicalPath (parent) == ProductPaths::canonicalPath (presetsFolder))
                PresetFiles::ensurePresetsFolder();
            else
                PresetFiles::createFolder (parent);
        }

        auto candidate = parent.getChildFile ("New Folder");
        const PresetFiles::FolderNames names (parent);

        // Tries "New Folder", then "New Folder (2)" and up, compared ignoring case; unlike
        // firstFreeChild, a space comes before the number.
        for (int n = 2; names.taken (candidate.getFileName()); ++n)
            candidate = parent.getChildFile ("New Folder (" + juce::String (n) + ")");

        if (done (PresetFiles::createFolder (candidate)))
        {
            // Rebuilding reveals and lists the new folder, and the callback lists it once more
            // through folderSelected, which also clears the row selection.
            rebuildTree (candidate); // which lists the folder
            resized();

            if (onItemSelected)
                onItemSelected (candidate);
        }
    }

    // Runs even when nothing was created: rename opens for the current target, which is the new
    // folder's when it was just listed with no row selected.
    beginRenameSelectedFile();
}
