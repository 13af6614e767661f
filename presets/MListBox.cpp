#include "MListBox.h"

#include "resources/Resources.h"
#include "state/Globals.h"
#include "state/PresetFiles.h"
#include "state/ProductPaths.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace
{
bool isDefaultName (const juce::File& f) { return PresetFiles::displayName (f).equalsIgnoreCase ("Default"); }

bool isListable (const juce::File& f) { return ! f.getFileName().startsWithChar ('.') && f.hasFileExtension (Globals::PresetExtention); }

/** For each entry, how many entries before it have a larger rank: a Fenwick tree of the ranks
    seen so far. */
std::vector<int> countLargerBefore (const std::vector<int>& rank, int numRanks)
{
    std::vector<int> seen ((size_t) numRanks + 1, 0);
    std::vector<int> larger (rank.size());

    for (size_t i = 0; i < rank.size(); ++i)
    {
        int notLarger = 0;

        for (auto k = rank[i] + 1; k > 0; k -= k & -k)
            notLarger += seen[(size_t) k];

        larger[i] = (int) i - notLarger;

        for (auto k = rank[i] + 1; k <= numRanks; k += k & -k)
            ++seen[(size_t) k];
    }

    return larger;
}

/** Where the exchange sort's passes leave a group of equal names (given in input order). In a
    pass, an entry with a larger name before it is overtaken by exactly one such name, and the
    group's first entry with none before it moves on to just before the next larger name, past
    the group's entries already there. So an entry joins the group's leading run once the
    larger names before it are used up, one per pass (entries join in input order), and each
    pass turns that run by one place. */
std::vector<int> exchangedOrder (const std::vector<int>& group, const std::vector<int>& largerBefore, int passes)
{
    std::vector<int> run;
    size_t next = 0;

    for (int pass = 0; pass < passes;)
    {
        while (next < group.size() && largerBefore[(size_t) group[next]] <= pass)
            run.push_back (group[next++]);

        const auto until = next < group.size() ? juce::jmin (largerBefore[(size_t) group[next]], passes) : passes;

        if (! run.empty())
            std::rotate (run.begin(), run.begin() + (until - pass) % (int) run.size(), run.end());

        pass = until;
    }

    run.insert (run.end(), group.begin() + (long) next, group.end());
    return run;
}
} // namespace

//==============================================================================
MListBox::~MListBox() = default;

void MListBox::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g); // the list's first content update happens here
    g.fillAll (juce::Colours::black);
    g.fillAll (juce::Colour (0xFF555555).withAlpha ((juce::uint8) 0x4C));
}

void MListBox::paintOverChildren (juce::Graphics& g)
{
    // Wider than the list, so that its right edge does not show.
    g.setColour (juce::Colour (0xFFD3D3D3).withAlpha ((juce::uint8) 0x80));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, 1.1f * (float) getWidth(), (float) getHeight()), 1.0f);

    if (showsListingCut())
    {
        const auto strip = getLocalBounds().removeFromBottom (listingCutNoteHeight());
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
        g.fillRect (strip);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
        g.setFont (juce::Font (0.6f * (float) strip.getHeight(), juce::Font::italic));
        g.drawFittedText (listingCutNote(), strip.reduced (4, 0), juce::Justification::centredLeft, 1);
    }
}

void MListBox::resized()
{
    juce::ListBox::resized();

    // The note on a cut listing goes below the rows, so that it covers none of them.
    if (showsListingCut())
        if (auto* listViewport = getViewport())
            listViewport->setBounds (listViewport->getBounds().withTrimmedBottom (listingCutNoteHeight()));
}

juce::String MListBox::listingCutNote()
{
    // The entries kept are the first the system hands over, in no order of names.
    return "Only " + juce::String ((juce::int64) PresetFiles::outsideEntriesRead) + " of this folder's entries are listed.";
}

bool MListBox::showsListingCut()
{
    auto* listModel = dynamic_cast<MListBoxModel*> (getModel());
    return listModel != nullptr && listModel->listingCut;
}

int MListBox::listingCutNoteHeight() const { return juce::jmax (14, getRowHeight()); }

bool MListBox::keyPressed (const juce::KeyPress& key)
{
    if (onKeyPress)
        onKeyPress (key);

    return true;
}

//==============================================================================
MListBoxModel::~MListBoxModel() = default;

int MListBoxModel::getNumRows()
{
    return files.size();
}

juce::Rectangle<int> MListBoxModel::starBox (int rowHeight)
{
    const auto margin = juce::jmax (2, rowHeight / 8);
    const auto side = juce::jmax (14, rowHeight - 2 * margin);
    return { margin, margin, side, side };
}

int MListBoxModel::nameX (int rowHeight)
{
    return starBox (rowHeight).getRight() + juce::jmax (6, rowHeight / 6);
}

juce::Font MListBoxModel::starFont (float height)
{
    // The stars come from the embedded font, which has both of them whatever the system offers.
    if (starTypeface == nullptr)
        starTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_64, (size_t) BinaryData::temp_binary_data_64Size);

    return juce::Font (starTypeface).withHeight (height);
}

void MListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (juce::Colour (0xFF555555));

    if (! juce::isPositiveAndBelow (row, files.size()))
        return;

    const auto& file = files.getReference (row);
    const auto box = starBox (height);
    const bool favourite = favourites.contains (file.getFullPathName());

    g.setFont (starFont (0.9f * (float) box.getWidth()));
    g.setColour (favourite ? juce::Colour (0xFFFFFF00) : juce::Colours::white);
    g.drawFittedText (juce::String::charToString (favourite ? 0x2605 : 0x2606), box, juce::Justification::centred, 1);

    const auto x = nameX (height);
    g.setFont (juce::Font (0.8f * (float) height));
    g.setColour (juce::Colours::white);
    g.drawText (PresetFiles::displayName (file), x, 0, width - x >= 5 ? width - x - 4 : 0, height, juce::Justification::centredLeft, true);
}

void MListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (! juce::isPositiveAndBelow (row, files.size()) || ownerListBox == nullptr)
        return;

    const auto file = files[row];
    const auto* viewport = ownerListBox->getViewport();
    const auto position = e.getEventRelativeTo (ownerListBox).position;
    const auto x = position.x - (float) viewport->getX();
    const auto y = position.y - (float) viewport->getY() + (float) viewport->getViewPositionY() - (float) (row * ownerListBox->getRowHeight());

    if (starBox (ownerListBox->getRowHeight()).toFloat().contains (x, y))
    {
        if (favourites.contains (file.getFullPathName()))
            clearFavorite (file);
        else
            setFavorite (file);

        ownerListBox->updateContent();
        ownerListBox->repaintRow (row);

        if (onFavouriteToggled)
            onFavouriteToggled (file);

        return;
    }

    if (auto* list = e.eventComponent->findParentComponentOfClass<MListBox>())
        list->selectRow (row, true, true);

    if (onRowClicked)
        onRowClicked (file);
}

void MListBoxModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, files.size()) && onRowDoubleClicked)
        onRowDoubleClicked (files[row]);
}

void MListBoxModel::selectedRowsChanged (int)
{
    if (onSelectedRowsChanged)
        onSelectedRowsChanged();
}

juce::var MListBoxModel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    juce::Array<juce::var> paths;

    for (int i = 0; i < rows.size(); ++i)
    {
        const auto row = rows[i];

        if (! juce::isPositiveAndBelow (row, files.size()))
            continue;

        if (! files.getReference (row).hasFileExtension (Globals::PresetExtention))
            return {};

        paths.add (files.getReference (row).getFullPathName());
    }

    if (paths.isEmpty())
        return {};

    auto* description = new juce::DynamicObject();
    description->setProperty ("kind", "files");
    description->setProperty ("paths", paths);
    return juce::var (description);
}

void MListBoxModel::setDirectory (const juce::File& folder)
{
    favouritesMode = false;
    directory = folder;
    files.clear();
    const bool wasCut = std::exchange (listingCut, false);

    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
    {
        layOutForListingCut (wasCut);
        return;
    }

    juce::Array<juce::File> defaults;

    // A folder that a link leads out to may hold any number of entries: only so many are read.
    const auto limit = ProductPaths::resolvesIntoPresetsFolder (folder) ? std::numeric_limits<size_t>::max() : PresetFiles::outsideEntriesRead;

    listingCut = PresetFiles::visitFolder (folder, limit, [&] (const PresetFiles::Entry& child) {
        if (! child.isFolder && isListable (child.file))
            (isDefaultName (child.file) ? defaults : files).add (child.file);

        return true;
    });

    files = sortThePresetsAlphabetically (files);

    // The Default preset of any folder comes first; of several, the last listed.
    for (const auto& preset : defaults)
        files.insert (0, preset);

    layOutForListingCut (wasCut);
}

void MListBoxModel::layOutForListingCut (bool wasCut)
{
    if (listingCut != wasCut && ownerListBox != nullptr)
        ownerListBox->resized();
}

void MListBoxModel::setFavoritesMode (bool shouldShowFavourites)
{
    if (! shouldShowFavourites)
    {
        setDirectory (directory);
        return;
    }

    favouritesMode = true;
    files.clear();
    layOutForListingCut (std::exchange (listingCut, false));

    for (const auto& path : favourites)
    {
        // A stored entry that is not an absolute path names no preset.
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File file (path);

        if (file.exists() && ! file.isDirectory() && file.hasFileExtension (Globals::PresetExtention))
            files.add (file);
    }

    files = sortThePresetsAlphabetically (files);

    if (ownerListBox != nullptr)
        ownerListBox->updateContent();
}

juce::Array<juce::File> MListBoxModel::sortThePresetsAlphabetically (juce::Array<juce::File> presets)
{
    // The order is that of the exchange sort the list has always used: n - 1 passes that swap
    // neighbours unless the first name is the smaller, so names equal but for case keep trading
    // places, and existing lists rely on where they end up. That takes n^2 steps; this gives
    // the same order in n log n: distinct names in ascending order, and each group of equal
    // names in the order that exchangedOrder() works out.
    const auto n = presets.size();

    if (n < 2)
        return presets;

    std::vector<juce::String> names ((size_t) n);

    for (int i = 0; i < n; ++i)
        names[(size_t) i] = PresetFiles::displayName (presets.getReference (i));

    auto less = [&names] (int a, int b) {
        return names[(size_t) a].compareIgnoreCase (names[(size_t) b]) < 0;
    };

    std::vector<int> byName ((size_t) n);
    std::iota (byName.begin(), byName.end(), 0);
    std::stable_sort (byName.begin(), byName.end(), less);

    // Each entry's rank among the distinct names, and each group of equal names in input order.
    std::vector<int> rank ((size_t) n);
    std::vector<std::vector<int>> groups;

    for (int k = 0; k < n; ++k)
    {
        if (k == 0 || less (byName[(size_t) k - 1], byName[(size_t) k]))
            groups.emplace_back();

        rank[(size_t) byName[(size_t) k]] = (int) groups.size() - 1;
    }

    for (int i = 0; i < n; ++i)
        groups[(size_t) rank[(size_t) i]].push_back (i);

    const auto largerBefore = countLargerBefore (rank, (int) groups.size());
    juce::Array<juce::File> sorted;
    sorted.ensureStorageAllocated (n);

    for (const auto& group : groups)
        for (const auto i : exchangedOrder (group, largerBefore, n - 1))
            sorted.add (presets.getReference (i));

    return sorted;
}

void MListBoxModel::setFavorite (const juce::File& file)
{
    favourites.addIfNotAlreadyThere (file.getFullPathName());
    saveFavoritesToSettings();
}

void MListBoxModel::clearFavorite (const juce::File& file)
{
    // Exactly: a path differing only in case is another preset, with a star of its own.
    favourites.removeString (file.getFullPathName());
    saveFavoritesToSettings();
}

void MListBoxModel::carryFavourites (const juce::File& from, const juce::File& to)
{
    const auto oldPath = from.getFullPathName();
    const auto newPath = to.getFullPathName();

    if (oldPath.isEmpty() || newPath.isEmpty())
        return;

    const auto below = oldPath + juce::File::getSeparatorString();
    juce::StringArray carried;

    for (int i = favourites.size(); --i >= 0;)
    {
        const auto& path = favourites.getReference (i);

        if (path != oldPath && ! path.startsWith (below))
            continue;

        // Only a star whose preset is now at the new path moves; one of a file that was
        // already missing stays as it was.
        const auto moved = newPath + path.substring (oldPath.length());

        if (! juce::File (moved).existsAsFile())
            continue;

        carried.insert (0, moved);
        favourites.remove (i);
    }

    if (carried.isEmpty())
        return;

    for (const auto& path : carried)
        favourites.addIfNotAlreadyThere (path);

    saveFavoritesToSettings();
}

int MListBoxModel::indexOfFile (const juce::File& file) const
{
    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFullPathName() == file.getFullPathName())
            return i;

    return -1;
}

void MListBoxModel::saveFavoritesToSettings()
{
    if (settings != nullptr)
        settings->setValue (PresetSettingsFile::favouritesKey, PresetSettingsFile::joinFavourites (favourites));
}

void MListBoxModel::loadFavoritesFromSettings (PresetSettingsFile* settingsFile)
{
    settings = settingsFile;
    favourites.clear();

    if (settings != nullptr)
        favourites = settings->readFavourites();
}
