#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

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

    /** What the browsers of one plug-in instance could not write, kept by the instance while it
        lives: the next browser on the same file starts with the stars the last one could not
        save, and a failure to write is told to the user once, not at every star. */
    struct Session
    {
        bool unsaved = false;
        juce::StringArray base, current; // the unsaved change, as the file was and as it should be
        bool failureReported = false;
    };

    /** Opens the settings file at ProductPaths::settingsFile() for a browser of the plug-in
        instance that keeps the session, taking over what the instance's last browser left unsaved. */
    explicit PresetSettingsFile (Session& session);

    PresetSettingsFile (const juce::File& file, Session* session);

    ~PresetSettingsFile() override;

    static inline const juce::String favouritesKey { "favoritePresets" };

    /** The favourites held: split at LF, CR or CR LF, whitespace-only lines dropped, encoded
        paths decoded, exact repeats dropped after the first. A missing or unreadable file gives
        none. */
    juce::StringArray readFavourites() const;

    /** Splits a stored favourites value as readFavourites() does. */
    static juce::StringArray parseFavourites (const juce::String& value);

    /** The value that stores these favourites: one line each, joined by line feeds. */
    static juce::String joinFavourites (const juce::StringArray& paths);

    /** Called when a delayed write finds that the file cannot be written, or may not be written
        over: once, and again only after a write has succeeded since. Another process holding
        the file's lock is no such failure: the write waits for it. */
    std::function<void()> onCannotWrite;

    /** How long a closing browser's write waits for another process's write to end. */
    static constexpr int closingLockWaitMs = 2000;

    /** Writes a pending change now, merged with the file as it is on disk. Waits up to the given
        time for another process's write to end, and then writes all the same. */
    void flush (int millisecondsToWaitForLock = closingLockWaitMs);

    /** The lock file that serialises writes to a settings file. */
    static juce::File lockFileFor (const juce::File& settingsFile);

    /** How many writes have been tried, delayed or flushed, whatever came of them: a write that
        fails, or waits for another process, leaves nothing else to see. */
    int writesTried() const { return tried; }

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
    void reportCannotWrite();

    struct DelayedWrite : juce::Timer
    {
        explicit DelayedWrite (PresetSettingsFile& settingsFile) : owner (settingsFile) {}
        void timerCallback() override;
        PresetSettingsFile& owner;
    };

    const juce::File location;
    Session* const session;
    juce::StringArray base;
    bool failureReported = false; // without a session
    int tried = 0;
    DelayedWrite delayedWrite { *this };
};
