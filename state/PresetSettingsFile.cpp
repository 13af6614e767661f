#include "PresetSettingsFile.h"

#include "BoundedRead.h"
#include "NoReplace.h"
#include "ProductPaths.h"
#include "state/Globals.h"
#include "state/StateBlob.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <glib.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
constexpr size_t largestSettingsBytes = 16 * 1024 * 1024;

// A write holds the lock for one read and one write of a small file: a timer's write waits
// briefly and otherwise tries again later, a closing browser's write waits longer.
constexpr int timerLockWaitMs = 50;
constexpr int retryAfterMs = 200;

/** Whether the bytes may be handed to the framework's XML reader. It overruns or hangs on
    some broken texts; the product writes only well-formed XML with paths for values, so
    anything else (a binary form, UTF-16, XML that the state reader's checks refuse, a value
    that reads as XML) was written by something else and is left alone. */
bool mayBeRead (const juce::MemoryBlock& bytes)
{
    const auto* text = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    if (size >= 4 && (std::memcmp (text, "PROP", 4) == 0 || std::memcmp (text, "CROP", 4) == 0))
        return false;

    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (text) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (text)))
        return false;

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }

    if (! StateBlob::isReadableXml (text, (int) size))
        return false;

    // The framework writes a value that reads as XML as elements, keeping only the first
    // element, and turns elements back into text on reading with a writer that crashes on some.
    // The product's values are paths: a value held as elements, or a line of one that starts an
    // element, comes from elsewhere.
    if (const auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) size)); xml != nullptr && xml->hasTagName ("PROPERTIES"))
    {
        for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        {
            if (value->getFirstChildElement() != nullptr)
                return false;

            juce::StringArray lines;
            lines.addLines (value->getStringAttribute ("val"));

            for (const auto& line : lines)
                if (line.trimStart().startsWithChar ('<'))
                    return false;
        }
    }

    return true;
}

enum class OnDisk
{
    missing,
    read,
    untouchable // not to be read, nor written over
};

/** Reads the properties stored in the file, as the framework's XML form holds them. */
OnDisk readProperties (const juce::File& file, juce::StringPairArray& values)
{
    juce::MemoryBlock bytes;
    const auto read = BoundedRead::read (file, largestSettingsBytes, bytes);

    if (read == BoundedRead::Result::missing)
        return OnDisk::missing;

    if (read != BoundedRead::Result::done || ! mayBeRead (bytes))
        return OnDisk::untouchable;

    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());

    if (const auto xml = juce::parseXMLIfTagMatches (text, "PROPERTIES"))
        for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (const auto name = value->getStringAttribute ("name"); name.isNotEmpty())
                values.set (name, value->getStringAttribute ("val"));

    return OnDisk::read;
}

/** Writes the properties in the framework's XML form, in one step. */
bool writeProperties (const juce::File& file, const juce::StringPairArray& values)
{
    juce::XmlElement document ("PROPERTIES");

    for (int i = 0; i < values.size(); ++i)
    {
        auto* value = document.createNewChildElement ("VALUE");
        value->setAttribute ("name", values.getAllKeys()[i]);
        value->setAttribute ("val", values.getAllValues()[i]);
    }

    const auto text = document.toString();

    return file.getParentDirectory().createDirectory().wasOk()
        && NoReplace::replaceContent (file, text.toRawUTF8(), text.getNumBytesAsUTF8()) == NoReplace::Result::done;
}

/** An exclusive advisory lock on the settings file's lock file, held while it lives. Taken
    without blocking: tried again every few milliseconds for at most the given time. */
class ScopedSettingsLock
{
public:
    ScopedSettingsLock (const juce::File& lockFile, int millisecondsToWait)
    {
        lockFile.getParentDirectory().createDirectory();
        fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);

        if (fd < 0)
            return;

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) millisecondsToWait;

        while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return; // a file that takes no lock: nothing to wait for

            if (juce::Time::getMillisecondCounter() >= deadline)
            {
                takenElsewhere = true;
                return;
            }

            juce::Thread::sleep (2);
        }
    }

    ~ScopedSettingsLock()
    {
        if (fd >= 0)
            ::close (fd); // which also releases the lock
    }

    ScopedSettingsLock (const ScopedSettingsLock&) = delete;
    ScopedSettingsLock& operator= (const ScopedSettingsLock&) = delete;

    /** Whether another process held the lock for the whole wait. False also when no lock
        could be had at all (a folder that cannot be written), where there is nothing to wait for. */
    bool isTakenElsewhere() const { return takenElsewhere; }

private:
    int fd = -1;
    bool takenElsewhere = false;
};

//==============================================================================
// A favourite whose path a line cannot hold as it is: its bytes percent-encoded behind this
// prefix, every byte but "/" and unreserved ASCII escaped. Stored paths are absolute, so no path
// stored as it is starts like this; builds that predate the form read such a line as a path that
// names no preset, and keep it.
const char* const encodedPrefix = "file://";

using GlibText = std::unique_ptr<gchar, decltype (&g_free)>;

bool storableAsItIs (const std::string& path)
{
    // A line break would split the entry; bytes that are not UTF-8 the XML writer would misread.
    return path.find_first_of ("\r\n") == std::string::npos && StateBlob::isWellFormedUtf8 (path.data(), (int) path.size());
}

std::string encoded (const std::string& path)
{
    const GlibText escaped (g_uri_escape_string (path.c_str(), "/", FALSE), &g_free);
    return encodedPrefix + std::string (escaped.get());
}

bool endsWithPresetExtension (const std::string& path)
{
    const std::string extension = Globals::PresetExtention.toRawUTF8();

    return path.size() >= extension.size()
        && g_ascii_strcasecmp (path.c_str() + path.size() - extension.size(), extension.c_str()) == 0;
}

/** The path an encoded line stands for; the line itself when it is no such form. */
juce::String decoded (const juce::String& line)
{
    const std::string text = line.toRawUTF8();
    const std::string prefix = encodedPrefix;

    if (text.compare (0, prefix.size(), prefix) != 0)
        return line;

    // None for a broken escape, or an escaped NUL.
    const GlibText unescaped (g_uri_unescape_string (text.c_str() + prefix.size(), nullptr), &g_free);

    if (unescaped == nullptr)
        return line;

    const std::string path (unescaped.get());

    // The framework's strings step past the end of a broken sequence at the very end of a text:
    // a path that is not UTF-8 is taken only when it ends in the preset extension, as the
    // browser lists such a name.
    if (path.empty() || path[0] != '/' || ! (StateBlob::isWellFormedUtf8 (path.data(), (int) path.size()) || endsWithPresetExtension (path)))
        return line;

    return juce::String::fromUTF8 (path.data(), (int) path.size());
}

/** The favourites on disk with one browser's change applied: what it removed since the base
    it read, taken out, and what it added, appended. */
juce::StringArray withChange (juce::StringArray onDisk, const juce::StringArray& base, const juce::StringArray& current)
{
    for (const auto& path : base)
        if (! current.contains (path))
            onDisk.removeString (path); // exactly: a path differing in case is another file's star

    for (const auto& path : current)
        if (! base.contains (path) && ! onDisk.contains (path))
            onDisk.add (path);

    return onDisk;
}

// The framework gets no file and no delay, so it never reads or writes one, nor starts its own
// timer: all of that happens here.
juce::PropertiesFile::Options withoutDelayedSave()
{
    auto options = ProductPaths::settingsFileOptions();
    options.millisecondsBeforeSaving = -1;
    return options;
}
} // namespace

PresetSettingsFile::PresetSettingsFile() : PresetSettingsFile (ProductPaths::settingsFile(), nullptr) {}

PresetSettingsFile::PresetSettingsFile (const juce::File& settingsFileOnDisk) : PresetSettingsFile (settingsFileOnDisk, nullptr) {}

PresetSettingsFile::PresetSettingsFile (Session& instanceSession) : PresetSettingsFile (ProductPaths::settingsFile(), &instanceSession) {}

PresetSettingsFile::PresetSettingsFile (const juce::File& settingsFileOnDisk, Session* instanceSession)
    : juce::PropertiesFile (juce::File(), withoutDelayedSave()),
      location (settingsFileOnDisk),
      session (instanceSession)
{
    juce::StringPairArray values (false);
    const auto onDisk = readProperties (location, values);
    getAllProperties().addArray (values);
    base = parseFavourites (getValue (favouritesKey));

    if (session == nullptr || ! session->unsaved)
        return;

    // The change the last browser could not write, applied to the file as it is now; over a
    // file that cannot be read, the last list stands as it was. It is written again soon.
    session->unsaved = false;
    auto current = session->current;

    if (onDisk == OnDisk::untouchable)
        base = session->base;
    else
        current = withChange (base, session->base, session->current);

    getAllProperties().set (favouritesKey, joinFavourites (current));
    setNeedsToBeSaved (true);
    delayedWrite.startTimer (ProductPaths::settingsFileOptions().millisecondsBeforeSaving);
}

PresetSettingsFile::~PresetSettingsFile()
{
    flush();

    // What failed to write stays unwritten on disk; the instance keeps it for its next browser.
    if (needsToBeSaved() && session != nullptr)
    {
        session->unsaved = true;
        session->base = base;
        session->current = readFavourites();
    }

    setNeedsToBeSaved (false);
}

juce::File PresetSettingsFile::lockFileFor (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".lock");
}

juce::StringArray PresetSettingsFile::parseFavourites (const juce::String& value)
{
    juce::StringArray lines;
    lines.addLines (value); // LF, CR and CR LF

    juce::StringArray result;

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty())
            continue;

        // Paths that differ only in case name different files here: each keeps its star.
        result.addIfNotAlreadyThere (decoded (line));
    }

    return result;
}

juce::String PresetSettingsFile::joinFavourites (const juce::StringArray& paths)
{
    juce::StringArray lines;

    for (const auto& path : paths)
    {
        const std::string bytes = path.toRawUTF8();
        lines.add (storableAsItIs (bytes) ? path : juce::String (encoded (bytes)));
    }

    return lines.joinIntoString ("\n");
}

juce::StringArray PresetSettingsFile::readFavourites() const
{
    return parseFavourites (getValue (favouritesKey));
}

void PresetSettingsFile::propertyChanged()
{
    juce::PropertiesFile::propertyChanged();
    delayedWrite.startTimer (ProductPaths::settingsFileOptions().millisecondsBeforeSaving);
}

void PresetSettingsFile::DelayedWrite::timerCallback()
{
    stopTimer();

    if (! owner.needsToBeSaved())
        return;

    const auto outcome = owner.write (timerLockWaitMs, false);

    // Another instance is writing: this change waits for it, without holding up the message
    // thread, and is merged with what it wrote. A file that cannot be written is tried again
    // at the next change, and on closing.
    if (outcome == Outcome::lockTaken)
        startTimer (retryAfterMs);
    else if (outcome == Outcome::notWritten)
        owner.reportCannotWrite();
}

void PresetSettingsFile::reportCannotWrite()
{
    auto& reported = session != nullptr ? session->failureReported : failureReported;

    if (reported)
        return;

    reported = true;

    if (onCannotWrite)
        onCannotWrite();
}

void PresetSettingsFile::flush (int millisecondsToWaitForLock)
{
    // Stopping takes the framework's timer lock: only when there is something to stop.
    if (delayedWrite.isTimerRunning())
        delayedWrite.stopTimer();

    if (needsToBeSaved())
        write (millisecondsToWaitForLock, true);
}

PresetSettingsFile::Outcome PresetSettingsFile::write (int millisecondsToWaitForLock, bool writeWithoutLock)
{
    ++tried;
    const ScopedSettingsLock writeLock (lockFileFor (location), millisecondsToWaitForLock);

    if (writeLock.isTakenElsewhere() && ! writeWithoutLock)
        return Outcome::lockTaken;

    // The file as the other browsers left it; a missing one counts as empty, and one that
    // cannot be read safely is not written over: the change stays pending.
    juce::StringPairArray onDisk (false);

    if (readProperties (location, onDisk) == OnDisk::untouchable)
        return Outcome::notWritten;

    const auto current = readFavourites();
    onDisk.set (favouritesKey, joinFavourites (withChange (parseFavourites (onDisk[favouritesKey]), base, current)));

    // After a failed write the changes stay pending against the old base, to be applied
    // together with the next one.
    if (! writeProperties (location, onDisk))
        return Outcome::notWritten;

    setNeedsToBeSaved (false);
    base = current;
    (session != nullptr ? session->failureReported : failureReported) = false;
    return Outcome::written;
}
