#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Every absolute path of the product starts here, so that the platform mapping lives in one place.
namespace ProductPaths
{
/** The documents folder shared by the product's files. On Linux the system-wide documents
    folder is not writable by users, so the user's own documents folder takes its place. */
juce::File sharedDocumentsFolder();

/** "Orvanta/K480 Quillmoor" inside the shared documents folder. */
juce::File productFolder();

/** The root of the preset tree. */
juce::File presetsFolder();

/** The reserved "FAV" entry of the presets folder that stands for the favourites. */
juce::File favouritesEntry();

/** True for an entry named as the Favorites entry (FAV, in any case) directly in the presets
    folder, its parent's links resolved: the browser never makes a folder there by that name. */
bool isReservedForFavourites (const juce::File& entry);

/** The folder that holds the user guides. */
juce::File userGuidesFolder();

/** Options of the per-user settings file that keeps the favourites: XML, saved 200 ms after a
    change, at the framework's default location for the folder "Orvanta". */
juce::PropertiesFile::Options settingsFileOptions();

/** Where the settings file lives. */
juce::File settingsFile();

/** The path with every symbolic link of its parent folders resolved, and its own name kept as
    it is: the place that an operation on the entry itself (rename, unlink, create) acts on.
    Missing trailing parts are kept as they are. Empty when the path cannot be resolved. */
juce::String canonicalLocation (const juce::File& file);

/** The path with every symbolic link resolved, its own name included. */
juce::String canonicalPath (const juce::File& file);

/** True when the entry lies strictly below the folder, on canonical paths: a ".." or a
    symbolic link in a parent folder that leads out of the folder does not count as inside. */
bool isInside (const juce::File& file, const juce::File& folder);

/** isInside() for the presets folder. */
bool liesInsidePresetsFolder (const juce::File& file);

/** True when the folder, with every link resolved (its own name included), is the presets
    folder or lies inside it: false for a folder that a link leads out to. */
bool resolvesIntoPresetsFolder (const juce::File& folder);

/** resolvesIntoPresetsFolder() on canonicalPath() results: the entry's and the presets folder's. */
bool isSameOrInside (const juce::String& canonicalEntry, const juce::String& canonicalRoot);
} // namespace ProductPaths
