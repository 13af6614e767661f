/*
 * Wraps the NoReplace operations so that each one first checks that the path it creates, changes
 * or removes lies inside the presets folder, and returns Result::refused otherwise. Only move
 * checks its source as well, while copies may read from anywhere. Removal tries the desktop trash
 * through GIO and deletes only when that fails.
 */
#include "PresetFiles.h"

#include "ProductPaths.h"

#include <gio/gio.h>

namespace PresetFiles
{
namespace
{
bool inside (const juce::File& file) { return ProductPaths::liesInsidePresetsFolder (file); }

// Through GIO, which writes the .trashinfo entry that lets file managers restore the item.
bool moveToTrash (const juce::File& entry)
{
    // The GFile is always unreferenced and any error freed. Only g_file_trash's return value
    // decides the result.
    GFile* file = g_file_new_for_path (entry.getFullPathName().toRawUTF8());
    GError* error = nullptr;
    const bool trashed = g_file_trash (file, nullptr, &error) != FALSE;

    if (error != nullptr)
        g_error_free (error);

    g_object_unref (file);
    return trashed;
}
} // namespace

bool ensurePresetsFolder()
{
    const auto folder = ProductPaths::presetsFolder();
    // An existing folder counts as success without any creation attempt.
    return folder.isDirectory() || folder.createDirectory().wasOk();
}

Result move (const juce::File& source, const juce::File& target)
{
    if (! inside (source) || ! inside (target))
        return Result::refused;

    return NoReplace::move (source, target);
}

Result copyFile (const juce::File& source, const juce::File& target)
{
    return inside (target) ? NoReplace::copyFile (source, target) : Result::refused;
}

Result copyFolder (const juce::File& source, const juce::File& target)
{
    return inside (target) ? NoReplace::copyFolder (source, target) : Result::refused;
}

Result writeNewPreset (const juce::File& target, const juce::MemoryBlock& blob)
{
    return inside (target) ? NoReplace::writeNewFile (target, blob.getData(), blob.getSize()) : Result::refused;
}

Result replacePreset (const juce::File& target, const juce::MemoryBlock& blob)
{
    return inside (target) ? NoReplace::replaceContent (target, blob.getData(), blob.getSize()) : Result::refused;
}

Result createFolder (const juce::File& folder)
{
    if (! inside (folder))
        return Result::refused;

    const auto parent = folder.getParentDirectory();

    // The parent is created before NoReplace::createFolder runs. If that fails, the call returns
    // failed and the folder is not created.
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return Result::failed;

    return NoReplace::createFolder (folder);
}

bool trashOrDelete (const juce::File& entry)
{
    if (! inside (entry))
        return false;

    // Deletion runs only when trashing fails, and the result is true when either step succeeds.
    return moveToTrash (entry) || NoReplace::deleteEntry (entry);
}
} // namespace PresetFiles
