#pragma once

#include <juce_core/juce_core.h>

// File changes that never replace an entry they did not create. Each check for an existing
// target is made by the system call that creates the entry, so nothing that appears at the
// target between a caller's own check and the change is ever overwritten. These calls know
// nothing of the presets folder; PresetFiles adds that rule on top.
namespace NoReplace
{
enum class Result
{
    done,
    targetExists, // something (file, folder or link) is already at the target: nothing changed
    refused,      // the request itself is unsafe or empty: nothing changed
    failed        // the system refused; see each call for what may be left
};

/** Renames or moves a file, folder or link (the link itself) to a path where nothing exists.
    Across devices a file is copied and then removed; a folder is copied whole and the source is
    removed only once the copy is complete, otherwise the partial copy is removed again. */
Result move (const juce::File& source, const juce::File& target);

/** Copies the content of a file (following a link) into a new file. A partial copy is removed.
    A source of more than maxBytes is refused. */
Result copyFile (const juce::File& source, const juce::File& target, size_t maxBytes);

/** Copies a folder with everything below it into a new folder. The whole source is listed
    before anything is written; links are copied as links and never followed. A target inside
    the source, or a source holding anything but folders, files and links, is refused. Stops at
    the first failure and leaves what it copied so far. */
Result copyFolder (const juce::File& source, const juce::File& target);

/** Writes the bytes into a new file: first beside it under a hidden temporary name, then put in
    place without replacing anything, so the file never appears half written. Empty: refused. */
Result writeNewFile (const juce::File& target, const void* data, size_t size);

/** Replaces the file's whole content in one step: a hidden temporary file beside it, flushed to
    disk, then renamed over it. The file is either entirely old or entirely new, and has the
    permissions of any new file, whatever the old one had (a file no one could read stays
    readable once written). An empty block is refused and the file left as it was. */
Result replaceContent (const juce::File& target, const void* data, size_t size);

/** Creates one folder where nothing exists. */
Result createFolder (const juce::File& folder);

/** Deletes a file or link, or a folder with everything below it, never following a link.
    True when nothing is left. */
bool deleteEntry (const juce::File& entry);

// The steps move() falls back to where a file system refuses an atomic no-replace rename.
// Public so that they can be checked on a file system that does not need them.

/** Moves a file or link by a hard link to the target and removing the source. */
Result moveFileByLink (const juce::File& source, const juce::File& target);

/** Moves a folder by creating an empty folder at the target (which reserves the name), then
    renaming the source over that empty folder. */
Result moveFolderOverPlaceholder (const juce::File& source, const juce::File& target);
} // namespace NoReplace
