#pragma once

#include "NoReplace.h"

// Every change that the preset browser and the folder tree make on disk goes through here.
// On top of NoReplace's guarantees (nothing is ever replaced that the call did not name, no
// half-written file is ever left in place), every path that a call creates, changes or removes
// must lie strictly inside the presets folder, judged on canonical paths: a call that would act
// on the presets folder itself or anywhere outside it is refused and changes nothing.
// Sources that are only read (imports, copies) may lie anywhere.
namespace PresetFiles
{
using Result = NoReplace::Result;

/** Creates the presets folder with its parents when it is missing. True when it exists. */
bool ensurePresetsFolder();

/** Renames or moves a preset, folder or link. Both paths inside the presets folder. */
Result move (const juce::File& source, const juce::File& target);

/** Copies one file's content into a new file (imports, Shift drops). */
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
    Where the trash fails, it deletes instead (a folder with its content, never following a
    link). True when the entry is gone. */
bool trashOrDelete (const juce::File& entry);
} // namespace PresetFiles
