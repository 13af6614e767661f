#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/ButtonLAF.h"
#include "presets/InlinePanels.h"
#include "presets/LookAndFeel_MTree.h"
#include "presets/MListBox.h"
#include "presets/MTreeView.h"
#include "presets/TreeEditorLAF.h"
#include "state/PresetSettingsFile.h"

#include <functional>
#include <memory>

class PluginProcessor;

/** The preset browser: the current preset's name with previous and next arrows, and, while
    open, the folder tree, the preset list and the command buttons. */
class MPresetManager : public juce::Component,
                       public juce::DragAndDropContainer,
                       public juce::Button::Listener,
                       public juce::Slider::Listener,
                       public juce::KeyListener,
                       public juce::MultiTimer
{
public:
    using WarningInlinePanel = PresetPanels::WarningInlinePanel;
    using SaveAsInlinePanel = PresetPanels::SaveAsInlinePanel;

    explicit MPresetManager (PluginProcessor& processor);
    ~MPresetManager() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override {}
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    /** Opens (true) or closes (false) the browser. */
    void setPMVisibility (bool shouldBeVisible);

    /** Replaces the tree's items and reveals the given folder (none for an empty path). */
    void rebuildTree (const juce::File& folderToReveal);

    /** Takes the current preset and the name button's text from the state. */
    void updatePresetNameBox();

    /** The item of the given folder below item, opening every item it passes; or nullptr. */
    static MTreeViewItem* findItemForDir (MTreeViewItem* item, const juce::File& folder);

    /** Calls fn on item and then, depth first, on every item below it. */
    static void forEachSubtree (MTreeViewItem& item, const std::function<void (MTreeViewItem&)>& fn);

    //==============================================================================
    // Loading and the state update

    /** Loads a preset file and makes it current. A file that is not a preset of this plug-in
        is refused with an alert and changes nothing. */
    void loadPresetIntoProcessor (const juce::File& file);

    /** Records a preset as the current one: its name in the state, the reset pulse, the
        cleared modified marker and the name button. */
    void saveToState (const juce::File& file);

    /** Hides the modified marker and ignores parameter changes for the next second. */
    void clearRedDot();

    /** Loads the listed preset at the selected row plus the offset, if there is one. */
    void loadPresetWithOffset (int offset);

    //==============================================================================
    // Commands

    /** Overwrites the selected row's preset with the current state. */
    void saveCurrentPreset();

    /** The file name a typed preset or folder name becomes; empty when nothing usable is left. */
    static juce::String makeLegalName (const juce::String& typed);

    /** Opens, or closes, the rename panel for the selected preset or the listed folder. */
    void beginRenameSelectedFile();

    //==============================================================================
    int presetJustLoaded = 0;
    std::function<void (int)> onPresetApplied;
    juce::File currentPresetFile;
    std::unique_ptr<PresetSettingsFile> settingsFile;
    std::function<void (const juce::File&)> onItemSelected;
    LookAndFeel_MTree treeLookAndFeel;
    juce::File presetsFolder;
    juce::File favouritesFolder;
    MTreeView tree;
    MTreeViewItem* presetsRootItem = nullptr;
    FavoritesTreeItem* favouritesItem = nullptr;
    SuperRootItem* superRoot = nullptr; // owned; deleted with the tree's items
    MListBoxModel listModel;
    MListBox listBox { "File List" };

    LAFs::ButtonLAF newFolderLAF { LAFs::ButtonLAF::textButton, false, false };
    juce::ToggleButton newFolderButton;
    LAFs::ButtonLAF deleteLAF { LAFs::ButtonLAF::textButton, false, false };
    juce::ToggleButton deleteButton;
    LAFs::ButtonLAF renameLAF { LAFs::ButtonLAF::textButton, false, false };
    juce::ToggleButton renameButton;
    LAFs::ButtonLAF closeLAF { LAFs::ButtonLAF::textButton, false, false };
    juce::ToggleButton closeButton;
    LAFs::ButtonLAF previousLAF { LAFs::ButtonLAF::previousPreset, false, false };
    juce::ToggleButton previousButton;
    LAFs::ButtonLAF nextLAF { LAFs::ButtonLAF::nextPreset, false, false };
    juce::ToggleButton nextButton;
    PluginProcessor* processor;
    LAFs::ButtonLAF presetNameLAF { LAFs::ButtonLAF::textButton, false, false };
    juce::ToggleButton presetNameButton;
    LAFs::ButtonLAF saveLAF { LAFs::ButtonLAF::textButton, false, false };
    juce::ToggleButton saveButton;
    float backgroundDim = 0.0f;
    WarningInlinePanel savePanel;
    WarningInlinePanel deletePanel;
    WarningInlinePanel renameInfoPanel;
    LAFs::ButtonLAF saveAsLAF { LAFs::ButtonLAF::textButton, false, false };
    juce::ToggleButton saveAsButton;
    TreeEditorLAF editorLookAndFeel;
    SaveAsInlinePanel saveAsPanel;
    SaveAsInlinePanel renamePanel;

private:
    /** What a command acts on: the selected row's preset, or else the listed folder; none (an
        empty file, which no command takes) in the favourites view without a selected row. */
    struct CommandTarget
    {
        enum Kind
        {
            none,
            preset,
            folder
        };

        Kind kind = none;
        juce::File file;

        bool operator== (const CommandTarget& other) const { return kind == other.kind && file == other.file; }
        bool operator!= (const CommandTarget& other) const { return ! operator== (other); }
    };

    // The constructor's steps, in order.
    void findFolders();
    void setUpTree();
    void setUpList();
    void setUpCommands();
    void setUpPresetNameStrip();
    void startClosed();

    void addButton (juce::ToggleButton& button, LAFs::ButtonLAF& laf, const juce::String& text, std::function<void()> onClick);
    void addPanel (juce::Component& panel);
    /** An action that hides the panel and lays the browser out again. */
    std::function<void()> hideAndLayOut (juce::Component& panel);

    void buildTreeItems();
    void detachTree();
    void folderSelected (const juce::File& folder);
    void presetNameClicked();
    /** Selects, opens and shows the folder's item, and lists the folder. */
    void revealFolder (const juce::File& folder);
    void selectListedFile (const juce::File& file, bool scrollIntoView);
    void listFolder (const juce::File& folder);
    bool listKeyHandler (const juce::KeyPress& key);
    bool treeKeyHandler (const juce::KeyPress& key);
    void loadSelectedRowForKeys();
    void hidePanels();
    int markerSide() const;

    /** Reads a preset file and hands it to the state reader; false, changing nothing and
        telling the user why, when the file cannot be read or holds no state of this plug-in. */
    bool applyPresetFile (const juce::File& file);

    // Commands
    bool hasSelectedRow() const;
    juce::File selectedRowFile() const;
    CommandTarget currentTarget() const;
    bool isPresetForCommands (const juce::File& file) const;
    bool isFolderForCommands (const juce::File& folder) const;
    /** Tells the user, under the command's title, when the target exists but lies outside the
        presets folder (a favourite from elsewhere, or reached through a folder link that leads
        out), where commands change nothing. True when it did. */
    bool saidToLieOutside (const CommandTarget& target, const juce::String& title) const;
    void togglePanelWithText (SaveAsInlinePanel& panel, const juce::String& text);
    void saveClicked();
    void saveConfirmed();
    void saveAsClicked();
    void saveAsSubmitted (const juce::String& typed);
    void renameClicked();
    void renameSubmitted (const juce::String& typed);
    void renamePreset (const juce::File& file, const juce::String& typed);
    void renameFolder (const juce::File& folder, const juce::String& typed);
    void deleteClicked();
    void deleteConfirmed();
    void newFolderClicked();

    CommandTarget saveQuestionTarget;
    CommandTarget deleteQuestionTarget;
    CommandTarget renameTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPresetManager)
};
