#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The per-user settings file of the preset browser, which keeps the favourites under one key.
    Every open browser (each editor of each instance) holds one of these on the same file. So that
    two of them never undo each other's stars, each write first reads the file again and applies
    only what this browser changed since its last read or write; the rest stays as the other
    browsers left it. A file that the product did not write and that the framework's reader
    cannot be handed safely is neither read nor written over. Message thread only. */
class PresetSettingsFile : public juce::PropertiesFile
{
public:
    /** Opens the settings file at ProductPaths::settingsFile(). */
    PresetSettingsFile();

    /** Opens a settings file elsewhere, with the same options. */
    explicit PresetSettingsFile (const juce::File& file);

    ~PresetSettingsFile() override;

    static inline const juce::String favouritesKey { "favoritePresets" };

    /** The stored favourites: split at LF, CR or CR LF, whitespace-only lines dropped, repeats
        (ignoring case) dropped after the first. A missing or unreadable file gives none. The
        list read becomes the base that later writes compare against. */
    juce::StringArray readFavourites();

    /** Splits a stored favourites value as readFavourites() does. */
    static juce::StringArray parseFavourites (const juce::String& value);

    /** Writes a pending change now, merged with the file as it is on disk. */
    void flush();

private:
    void timerCallback() override;

    juce::StringArray base;
};
