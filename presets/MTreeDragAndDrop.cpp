#include "MTreeView.h"

#include "Alerts.h"
#include "state/Globals.h"
#include "state/PresetFiles.h"
#include "state/ProductPaths.h"
#include "state/StateBlob.h"

#include <cstring>

namespace
{
// Descriptions and dropped paths are outside input: a path that is not absolute names nothing,
// and neither does one that is not valid UTF-8 (a name in another encoding), on which the
// framework's path handling would run past the end of the text or never return.
juce::File fileFromPath (const juce::String& path)
{
    const auto* bytes = path.toRawUTF8();

    if (! StateBlob::isWellFormedUtf8 (bytes, (int) std::strlen (bytes)))
        return {};

    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

bool isExistingFolder (const juce::File& f)
{
    return f.getFullPathName().isNotEmpty() && f.isDirectory();
}

bool isShiftDown()
{
    return juce::ModifierKeys::getCurrentModifiers().isShiftDown();
}

bool isDefaultPreset (const juce::File& f)
{
    return f.existsAsFile() && f.getFileNameWithoutExtension().equalsIgnoreCase ("Default");
}

bool isDroppablePreset (const juce::File& f)
{
    return f.getFullPathName().isNotEmpty() && f.exists() && ! f.isDirectory()
        && f.getFileName().endsWithIgnoreCase (Globals::PresetExtention)
        && ! isDefaultPreset (f);
}

// Something, even a broken link, already at the destination, or under its name in another
// letter case (which Save as and Rename refuse too): that file fails and stays where it is.
bool isTaken (const juce::File& destination, const PresetFiles::FolderNames& names)
{
    return destination.exists() || destination.isSymbolicLink() || names.taken (destination.getFileName());
}

bool isSameFolder (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName())
        || ProductPaths::canonicalPath (a) == ProductPaths::canonicalPath (b);
}

// The folder itself with every link resolved, its own name included: where a drop would write.
juce::File resolved (const juce::File& f)
{
    const auto path = ProductPaths::canonicalPath (f);
    return path.isNotEmpty() ? juce::File (path) : juce::File();
}

bool liesInside (const juce::File& f, const juce::File& folder)
{
    return f.isAChildOf (folder) || ProductPaths::isInside (resolved (f), folder);
}

// The favourites follow what a drop moved, as they follow a rename.
void tellMoved (const MTreeView* view, const juce::File& from, const juce::File& to)
{
    if (view != nullptr && view->onEntryMoved)
        view->onEntryMoved (from, to);
}
} // namespace

//==============================================================================
juce::var MTreeViewItem::getDragSourceDescription()
{
    if (! isExistingFolder (folder))
        return {};

    auto* description = new juce::DynamicObject();
    description->setProperty ("kind", "dir");
    description->setProperty ("path", folder.getFullPathName());
    return juce::var (description);
}

bool MTreeViewItem::parseDirDrag (const juce::var& description, juce::File& folderOut)
{
    auto* object = description.getDynamicObject();

    if (object == nullptr || object->getProperty ("kind").toString() != "dir")
        return false;

    folderOut = fileFromPath (object->getProperty ("path").toString());
    return true;
}

bool MTreeViewItem::parseFilesDrag (const juce::var& description, juce::Array<juce::File>& filesOut)
{
    auto* object = description.getDynamicObject();

    if (object == nullptr || object->getProperty ("kind").toString() != "files")
        return false;

    filesOut.clear();

    if (const auto* paths = object->getProperty ("paths").getArray())
        for (const auto& path : *paths)
            filesOut.add (fileFromPath (path.toString()));

    return ! filesOut.isEmpty();
}

//==============================================================================
bool MTreeViewItem::takesNoDrops() const
{
    // The browser lists the favourites for this path in any letter case.
    const auto path = folder.getFullPathName();
    return path.isNotEmpty() && path.equalsIgnoreCase (ProductPaths::favouritesEntry().getFullPathName());
}

// Drops change nothing outside the presets folder, also through a folder link that leads out.
bool MTreeViewItem::acceptsDropsHere() const
{
    return isExistingFolder (folder) && ! takesNoDrops()
        && (isSameFolder (folder, ProductPaths::presetsFolder()) || ProductPaths::liesInsidePresetsFolder (resolved (folder)));
}

bool MTreeViewItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    const bool copy = isShiftDown();
    juce::File source;

    if (parseDirDrag (details.description, source))
    {
        // Never into itself or below itself: a copy there would nest copies of the copy. A copy
        // reads the folder's whole tree, so never one that a link leads out to, which may be a
        // whole disk; the link itself still moves.
        return acceptsDropsHere() && isExistingFolder (source)
            && ! isSameFolder (source, folder) && ! liesInside (folder, source)
            && (copy ? ProductPaths::resolvesIntoPresetsFolder (source) : ProductPaths::liesInsidePresetsFolder (source));
    }

    juce::Array<juce::File> files;

    if (parseFilesDrag (details.description, files))
    {
        if (! acceptsDropsHere())
            return false;

        for (const auto& f : files)
            if (! isDroppablePreset (f) || ! (copy || ProductPaths::liesInsidePresetsFolder (f)))
                return false;

        return true;
    }

    return false;
}

bool MTreeViewItem::isInterestedInFileDrag (const juce::StringArray& paths)
{
    if (! acceptsDropsHere())
        return false;

    for (const auto& path : paths)
        if (! isDroppablePreset (fileFromPath (path)))
            return false;

    return true;
}

//==============================================================================
void MTreeViewItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    const bool copy = isShiftDown();
    juce::File source;
    juce::Array<juce::File> files;

    if (! acceptsDropsHere())
        return;

    if (parseDirDrag (details.description, source))
        dropFolder (source, copy);
    else if (parseFilesDrag (details.description, files))
        dropPresets (files, copy);
}

void MTreeViewItem::dropFolder (const juce::File& source, bool copy)
{
    const auto destination = folder.getChildFile (source.getFileName());

    if (ProductPaths::isReservedForFavourites (destination))
    {
        Alerts::show (copy ? "Copy Folder" : "Move Folder", Alerts::reservedForFavourites (destination.getFileName()));
        return;
    }

    const auto result = isTaken (destination, PresetFiles::FolderNames (folder))
        ? PresetFiles::Result::targetExists
        : (copy ? PresetFiles::copyFolder (source, destination) : PresetFiles::move (source, destination));

    if (result == PresetFiles::Result::targetExists)
    {
        Alerts::show ("Move Folder", "A folder with the same name already exists here.");
        return;
    }

    if (result != PresetFiles::Result::done)
    {
        Alerts::show (copy ? "Copy Folder" : "Move Folder", juce::String (copy ? "Copy" : "Move") + " failed. Check permissions or disk.");
        return;
    }

    if (! copy)
        tellMoved (getOwnerView(), source, destination);

    refreshEntireTreeAsyncSelect (folder);

    if (onSelect)
        onSelect (folder);
}

void MTreeViewItem::dropPresets (const juce::Array<juce::File>& files, bool copy)
{
    bool anyFailed = false;
    PresetFiles::FolderNames names (folder);

    for (const auto& f : files)
    {
        const auto destination = folder.getChildFile (f.getFileName());

        if (isTaken (destination, names))
        {
            anyFailed = true;
            continue;
        }

        const auto result = copy ? PresetFiles::copyFile (f, destination) : PresetFiles::move (f, destination);

        if (result != PresetFiles::Result::done)
        {
            anyFailed = true;
            continue;
        }

        names.add (destination);

        if (! copy)
            tellMoved (getOwnerView(), f, destination);
    }

    refreshEntireTreeAsyncSelect (folder);

    if (onSelect)
        onSelect (folder);

    if (anyFailed)
        Alerts::show (copy ? "Copy Preset" : "Move Preset", juce::String ("Some files could not be ") + (copy ? "copied." : "moved."));
}

void MTreeViewItem::filesDropped (const juce::StringArray& paths, int)
{
    if (! acceptsDropsHere())
        return;

    if (paths.isEmpty())
    {
        refreshWholeTreeAndSelect (folder);
        return;
    }

    bool anyFailed = false;
    PresetFiles::FolderNames names (folder);

    for (const auto& path : paths)
    {
        const auto source = fileFromPath (path);

        if (! source.exists() || source.isDirectory())
        {
            anyFailed = true;
            continue;
        }

        const auto destination = folder.getChildFile (source.getFileName());

        if (isTaken (destination, names) || PresetFiles::copyFile (source, destination) != PresetFiles::Result::done)
            anyFailed = true;
        else
            names.add (destination);
    }

    refreshWholeTreeAndSelect (folder);

    if (onSelect)
        onSelect (folder);

    if (anyFailed)
        Alerts::show ("Import Preset", "Some files could not be copied.");
}
