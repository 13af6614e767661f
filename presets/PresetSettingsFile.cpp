#include "PresetSettingsFile.h"

#include "ProductPaths.h"
#include "processor/StateBlob.h"

#include <cstring>

namespace
{
constexpr juce::int64 largestSettingsBytes = 16 * 1024 * 1024;

/** Whether the framework's properties reader may be handed the file. It reads a binary form,
    whose compressed variant may unpack without bound, before XML, and its XML reader overruns
    or hangs on some broken texts; the product writes only well-formed XML with paths for
    values, so anything else (too large, a binary form, UTF-16, XML that the state reader's
    checks refuse, a value that reads as XML) was written by something else and is left alone. */
bool mayBeRead (const juce::File& file)
{
    if (! file.existsAsFile())
        return true; // nothing to read

    juce::MemoryBlock bytes;

    if (file.getSize() > largestSettingsBytes || ! file.loadFileAsData (bytes))
        return false;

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

/** The file itself when it may be read; otherwise no file, which reads as empty and is never
    written, so the file stays as it is. */
juce::File readableOrNone (const juce::File& file)
{
    return mayBeRead (file) ? file : juce::File();
}
} // namespace

PresetSettingsFile::PresetSettingsFile() : PresetSettingsFile (ProductPaths::settingsFile()) {}

PresetSettingsFile::PresetSettingsFile (const juce::File& settingsFileOnDisk) : juce::PropertiesFile (readableOrNone (settingsFileOnDisk), ProductPaths::settingsFileOptions()) {}

PresetSettingsFile::~PresetSettingsFile()
{
    flush();

    // What failed to write stays unwritten: the base class would otherwise write this
    // browser's own list without the merge.
    setNeedsToBeSaved (false);
}

juce::StringArray PresetSettingsFile::parseFavourites (const juce::String& value)
{
    juce::StringArray lines;
    lines.addLines (value); // LF, CR and CR LF

    juce::StringArray result;

    for (const auto& line : lines)
        if (line.trim().isNotEmpty() && ! result.contains (line, true))
            result.add (line);

    return result;
}

juce::StringArray PresetSettingsFile::readFavourites()
{
    base = parseFavourites (getValue (favouritesKey));
    return base;
}

void PresetSettingsFile::timerCallback()
{
    flush();
}

void PresetSettingsFile::flush()
{
    if (! needsToBeSaved())
        return;

    const auto own = getValue (favouritesKey);
    const auto current = parseFavourites (own);

    // The file as the other browsers left it; a missing or unreadable one counts as empty, and
    // one that cannot be read safely is not written over: the change stays pending.
    if (! mayBeRead (getFile()))
        return;

    auto readOnly = ProductPaths::settingsFileOptions();
    readOnly.doNotSave = true;
    readOnly.millisecondsBeforeSaving = -1;
    juce::PropertiesFile onDisk (getFile(), readOnly);
    auto merged = parseFavourites (onDisk.getValue (favouritesKey));

    for (const auto& path : base)
        if (! current.contains (path))
            merged.removeString (path, true);

    for (const auto& path : current)
        if (! base.contains (path) && ! merged.contains (path))
            merged.add (path);

    // Set without a change notice, so that writing it starts no further delayed save; the
    // in-memory value goes back to this browser's own list, against which its next change is
    // judged.
    getAllProperties().set (favouritesKey, merged.joinIntoString ("\n"));
    const bool written = saveIfNeeded();
    getAllProperties().set (favouritesKey, own);

    // After a failed write the changes stay pending against the old base, to be applied
    // together with the next one.
    if (written)
        base = current;
}
