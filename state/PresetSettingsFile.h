#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The per-user settings file of the preset browser, which keeps the favourites under one key.
    Every open browser (each editor of each instance, in any process) holds one of these on the
    same file. So that two of them never undo each other's stars, each write first reads the
    file again and applies only what this browser changed since its last read or write; the
    rest stays as the other browsers left it. The read and the write happen under an advisory
    lock on a file beside the settings file, so that no other process writes in between. A
    file that the product did not write and that cannot be read safely is neither read nor
    written over. The file is only ever read without blocking and within a size limit, by this
    class itself: the framework's own reading and writing of it is never used.
    Each favourite is a line of the value: the absolute path itself, or, for a path that a line
    cannot hold as it is (one holding a line break, or bytes that are not valid UTF-8), the
    path's bytes percent-encoded behind "file://", a form that no path stored as it is can take.
    Message thread only. */
class PresetSettingsFile : public juce::PropertiesFile
{
public:
    /** Opens the settings file at ProductPaths::settingsFile(). */
    PresetSettingsFile();

    /** Opens a settings file elsewhere, with the same options. */
    explicit PresetSettingsFile (const juce::File& file);

    ~PresetSettingsFile() override;

    static inline const juce::String favouritesKey { "favoritePresets" };

    /** The stored favourites: split at LF, CR or CR LF, whitespace-only lines dropped, encoded
        paths decoded, repeats (ignoring case) dropped after the first. A missing or unreadable
        file gives none. The list read becomes the base that later writes compare against. */
    juce::StringArray readFavourites();

    /** Splits a stored favourites value as readFavourites() does. */
    static juce::StringArray parseFavourites (const juce::String& value);

    /** The value that stores these favourites: one line each, joined by line feeds. */
    static juce::String joinFavourites (const juce::StringArray& paths);

    /** How long a closing browser's write waits for another process's write to end. */
    static constexpr int closingLockWaitMs = 2000;

    /** Writes a pending change now, merged with the file as it is on disk. Waits up to the given
        time for another process's write to end, and then writes all the same. */
    void flush (int millisecondsToWaitForLock = closingLockWaitMs);

    /** The lock file that serialises writes to a settings file. */
    static juce::File lockFileFor (const juce::File& settingsFile);

protected:
    /** A change: written, merged, once no other change has come for the settings delay. */
    void propertyChanged() override;

private:
    enum class Outcome
    {
        written,
        lockTaken, // another process was writing for the whole wait: nothing done
        notWritten // the file may not be touched, or the write failed
    };

    Outcome write (int millisecondsToWaitForLock, bool writeWithoutLock);

    struct DelayedWrite : juce::Timer
    {
        explicit DelayedWrite (PresetSettingsFile& settingsFile) : owner (settingsFile) {}
        void timerCallback() override;
        PresetSettingsFile& owner;
    };

    const juce::File location;
    juce::StringArray base;
    DelayedWrite delayedWrite { *this };
};
