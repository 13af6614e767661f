#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "state/PresetSettingsFile.h"

#include <functional>

/** The preset list of the browser: the presets of one folder, or the favourites. */
class MListBox : public juce::ListBox
{
public:
    using juce::ListBox::ListBox;
    ~MListBox() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Every key goes to onKeyPress and counts as handled, so none reaches the list's own
        handling or its parents. */
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<bool (const juce::KeyPress&)> onKeyPress;

    /** The note shown below the rows when the listing was cut. */
    static juce::String listingCutNote();

private:
    bool showsListingCut();
    int listingCutNoteHeight() const;
};

/** Lists, sorts, draws and handles clicks for the preset list, and keeps the favourites. */
class MListBoxModel : public juce::ListBoxModel
{
public:
    ~MListBoxModel() override;

    std::function<void (const juce::File&)> onRowDoubleClicked;
    std::function<void (const juce::File&)> onRowClicked; // a click outside the star box
    juce::Array<juce::File> files;                        // the rows, in display order
    juce::File directory;                                 // the folder last listed
    std::function<void (const juce::File&)> onFavouriteToggled;
    juce::ListBox* ownerListBox = nullptr;
    std::function<void()> onSelectedRowsChanged;
    juce::StringArray favourites; // absolute paths, in the order they were added
    bool favouritesMode = false;
    bool listingCut = false; // the folder leads outside and held more entries than were read
    PresetSettingsFile* settings = nullptr;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;

    /** The "files" drag description of the selected presets; void when a row is not a preset. */
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    /** Lists the presets of a folder, Default first, and leaves favourites mode. Does not
        refresh the list box. */
    void setDirectory (const juce::File& folder);

    /** True lists the favourites that exist and refreshes the list box; false lists the
        folder listed before. */
    void setFavoritesMode (bool shouldShowFavourites);

    /** Sorts by name without extension, ignoring case, with no numeric order. */
    static juce::Array<juce::File> sortThePresetsAlphabetically (juce::Array<juce::File> presets);

    void setFavorite (const juce::File& file);
    void clearFavorite (const juce::File& file);

    /** After a move of a preset or folder: the stars of the presets that moved, the entry itself
        or every preset below it, follow them to their new paths, paths compared exactly. */
    void carryFavourites (const juce::File& from, const juce::File& to);

    int indexOfFile (const juce::File& file) const;
    void saveFavoritesToSettings();

    /** Points the model at the settings file and reads the favourites from it. */
    void loadFavoritesFromSettings (PresetSettingsFile* settingsFile);

    /** The star box of a row of the given height, in row coordinates. */
    static juce::Rectangle<int> starBox (int rowHeight);

    /** Where a row's name starts. */
    static int nameX (int rowHeight);

private:
    juce::Font starFont (float height);
    // Gives the note on a cut listing its room below the rows when it comes or goes.
    void layOutForListingCut (bool wasCut);

    juce::Typeface::Ptr starTypeface;
};
