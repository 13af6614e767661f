#include "MListBox.h"

#include "processor/Globals.h"
#include "resources/Resources.h"

namespace
{
bool isDefaultName (const juce::File& f) { return f.getFileNameWithoutExtension().equalsIgnoreCase ("Default"); }

bool isListable (const juce::File& f) { return ! f.getFileName().startsWithChar ('.') && f.hasFileExtension (Globals::PresetExtention); }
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
}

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
    g.drawText (file.getFileNameWithoutExtension(), x, 0, width - x >= 5 ? width - x - 4 : 0, height, juce::Justification::centredLeft, true);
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
        {
            favourites.removeString (file.getFullPathName(), true);
            saveFavoritesToSettings();
        }
        else
        {
            setFavorite (file);
        }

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

    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return;

    const auto children = folder.findChildFiles (juce::File::findFiles, false, "*");

    for (const auto& child : children)
        if (! isDefaultName (child) && isListable (child))
            files.add (child);

    files = sortThePresetsAlphabetically (files);

    // The Default preset of any folder comes first.
    for (const auto& child : children)
        if (isDefaultName (child) && isListable (child))
            files.insert (0, child);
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
    // A bubble sort that also swaps equal neighbours: names equal but for case keep trading
    // places, and existing lists rely on the order this gives.
    const auto n = presets.size();

    for (int pass = 1; pass < n; ++pass)
        for (int j = 1; j < n; ++j)
            if (! (presets.getReference (j - 1).getFileNameWithoutExtension().compareIgnoreCase (presets.getReference (j).getFileNameWithoutExtension()) < 0))
                presets.swap (j - 1, j);

    return presets;
}

void MListBoxModel::setFavorite (const juce::File& file)
{
    favourites.addIfNotAlreadyThere (file.getFullPathName());
    saveFavoritesToSettings();
}

void MListBoxModel::clearFavorite (const juce::File& file)
{
    favourites.removeString (file.getFullPathName(), true);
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
        settings->setValue (PresetSettingsFile::favouritesKey, favourites.joinIntoString ("\n"));
}

void MListBoxModel::loadFavoritesFromSettings (PresetSettingsFile* settingsFile)
{
    settings = settingsFile;
    favourites.clear();

    if (settings != nullptr)
        favourites = settings->readFavourites();
}
