#pragma once

#include "BoundedRead.h"
#include "NoReplace.h"

#include <functional>
#include <map>
#include <vector>

// Every change that the preset browser and the folder tree make on disk goes through here.
// On top of NoReplace's guarantees (nothing is ever replaced that the call did not name, no
// half-written file is ever left in place), every path that a call creates, changes or removes
// must lie strictly inside the presets folder, judged on canonical paths: a call that would act
// on the presets folder itself or anywhere outside it is refused and changes nothing.
// Sources that are only read (imports, copies, loads) may lie anywhere.
namespace PresetFiles
{
using Result = NoReplace::Result;

/** A preset is a few kilobytes; a file larger than this is no preset and is never read whole. */
constexpr size_t largestPresetBytes = 1024 * 1024;

/** Reads a file offered as a preset (a list row, a favourite, the Default preset): a regular
    file of at most largestPresetBytes, read without ever blocking on it. */
BoundedRead::Result readPreset (const juce::File& file, juce::MemoryBlock& content);

/** One entry of a folder as listFolder() gives it. */
struct Entry
{
    juce::File file;       // the entry itself, its name byte for byte
    juce::String name;     // its name as shown: bytes that are not valid UTF-8 replaced
    bool isFolder = false; // a folder, or a link to one
    bool validName = true; // whether the name is valid UTF-8
};

/** The entries of a folder, in the order the system gives. A link counts as what it leads to,
    a broken one as a file. Nothing is opened, so pipes and devices are listed untouched. The
    framework's path functions misread, or read past the end of, names that are not valid
    UTF-8, so such an entry is left out unless it is a file named with the preset extension,
    which ends in enough plain characters for them; that file is listed as its exact bytes, so
    every command still reaches it. A missing or unreadable folder gives nothing. */
std::vector<Entry> listFolder (const juce::File& folder);

/** Entries read at most from a folder that a link leads out of the presets folder to, when it
    is listed on the message thread for its sub-folders or its presets: such a link may lead to
    a whole disk or a network share. The rest is left out, and the browser says so. */
constexpr size_t outsideEntriesRead = 2000;

/** Hands the entries of a folder to visit, as listFolder() lists them, reading no more than
    maxEntries entries of the folder (entries left out for their names count too); visit answers
    false to stop. True when the limit left entries of the folder unread. */
bool visitFolder (const juce::File& folder, size_t maxEntries, const std::function<bool (const Entry&)>& visit);

/** Text as it is shown and stored: every byte that is not part of valid UTF-8 replaced by
    U+FFFD. Valid text comes back unchanged. */
juce::String validText (const juce::String& text);

/** A file's name without its extension (from its last ".", unless that starts the name), as
    validText() shows it. Taken from the path's bytes, which the framework's name functions
    misread when they are not valid UTF-8. */
juce::String displayName (const juce::File& file);

/** The names in one folder, listed once, for clash checks that ignore letter case: no command
    ever puts two names into one folder that differ only in case. */
class FolderNames
{
public:
    explicit FolderNames (const juce::File& folder);

    /** Whether an entry other than `except` has this name, ignoring case. */
    bool taken (const juce::String& name, const juce::File& except = {}) const;

    /** Notes an entry made in the folder since it was listed. */
    void add (const juce::File& entry);

private:
    std::multimap<juce::String, juce::String> byUpperCase; // upper-case name -> full path
};

/** Creates the presets folder with its parents when it is missing. True when it exists. */
bool ensurePresetsFolder();

/** Renames or moves a preset, folder or link. Both paths inside the presets folder. */
Result move (const juce::File& source, const juce::File& target);

/** Copies one file's content into a new file (imports, Shift drops). A file larger than a
    preset can be is refused, so that a drop never copies without bound on the message thread. */
Result copyFile (const juce::File& source, const juce::File& target);

/** Copies a folder into a new folder: the source is listed first, links are copied as links,
    and a target inside the source is refused. Stops at the first failure. */
Result copyFolder (const juce::File& source, const juce::File& target);

/** Writes a preset blob into a new file ("Save as"); an existing file there is never replaced. */
Result writeNewPreset (const juce::File& target, const juce::MemoryBlock& blob);

/** Replaces a preset's content with a blob in one step ("Save"): the file holds either its old
    or its new bytes, never a mix. An empty blob is refused and the file stays as it was. */
Result replacePreset (const juce::File& target, const juce::MemoryBlock& blob);

/** Creates a new folder, and its missing parents inside the presets folder. */
Result createFolder (const juce::File& folder);

/** Moves a preset or folder to the user's desktop trash, where file managers can restore it.
    Where the trash cannot take it, nothing changes and the answer is false. */
bool moveToTrash (const juce::File& entry);
} // namespace PresetFiles
