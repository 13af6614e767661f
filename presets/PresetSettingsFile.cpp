#include "PresetSettingsFile.h"

#include "ProductPaths.h"

PresetSettingsFile::PresetSettingsFile() : juce::PropertiesFile (ProductPaths::settingsFileOptions()) {}

PresetSettingsFile::PresetSettingsFile (const juce::File& file) : juce::PropertiesFile (file, ProductPaths::settingsFileOptions()) {}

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

    // The file as the other browsers left it; a missing or unreadable one counts as empty.
    auto options = ProductPaths::settingsFileOptions();
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile onDisk (getFile(), options);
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
