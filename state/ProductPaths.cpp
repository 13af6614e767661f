/*
 * Derives every product folder from the platform's documents folder, and judges containment on
 * resolved paths. canonicalPath resolves the deepest existing part with realpath and appends the
 * missing rest unchanged; canonicalLocation resolves only the parent, so the entry's own name,
 * link or not, stays as named. isInside and isSameOrInside compare those strings with a trailing
 * slash added to the root, and an empty canonical result on either side makes them false.
 */
#include "ProductPaths.h"

#include "state/Globals.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace ProductPaths
{
juce::File sharedDocumentsFolder()
{
#if JUCE_LINUX || JUCE_BSD
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#endif
}

juce::File productFolder()
{
    return sharedDocumentsFolder().getChildFile ("Orvanta").getChildFile (Globals::PluginFolderName);
}

juce::File presetsFolder()
{
    return productFolder().getChildFile ("Presets");
}

juce::File favouritesEntry()
{
    return presetsFolder().getChildFile ("FAV");
}

bool isReservedForFavourites (const juce::File& entry)
{
    // The name is checked first, so most entries are answered without touching the disk.
    if (! entry.getFileName().equalsIgnoreCase (favouritesEntry().getFileName()))
        return false;

    const auto parent = entry.getParentDirectory();

    // A literal match of the parent needs no resolving; otherwise both sides are resolved, and a
    // parent that cannot be resolved gives false.
    if (parent.getFullPathName() == presetsFolder().getFullPathName())
        return true;

    const auto resolvedParent = canonicalPath (parent);
    return resolvedParent.isNotEmpty() && resolvedParent == canonicalPath (presetsFolder());
}

juce::File userGuidesFolder()
{
    return productFolder().getChildFile ("User Guides");
}

juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = Globals::PluginFolderName + "_Presets";
    options.filenameSuffix = "settings";
    options.folderName = "Orvanta";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 200;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File settingsFile()
{
    return settingsFileOptions().getDefaultFile();
}

juce::String canonicalPath (const juce::File& file)
{
    // juce::File has already removed "." and ".." lexically, so the string below is exactly
    // what the system will be handed. Resolve the deepest part that exists and keep the rest.
    juce::String tail;
    auto existing = file;

    for (;;)
    {
        const auto path = existing.getFullPathName();

        if (path.isEmpty())
            return {};

        struct stat info;

        // lstat, not stat: a dangling link still counts as existing here, and realpath then
        // refuses it below.
        if (::lstat (path.toRawUTF8(), &info) == 0)
            break;

        const auto parent = existing.getParentDirectory();

        // The root is its own parent: reaching it with nothing found ends the walk with no answer.
        if (parent == existing)
            return {};

        // Example: for /a/b/c where only /a exists, the loop ends with existing /a and tail "b/c".
        tail = existing.getFileName() + (tail.isEmpty() ? juce::String() : "/" + tail);
        existing = parent;
    }

    char resolved[PATH_MAX];

    // An existing part that does not resolve (a dangling link) could lead anywhere.
    if (::realpath (existing.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    const auto result = juce::String::fromUTF8 (resolved);

    if (tail.isEmpty())
        return result;

    // When realpath gives "/", no slash is added: "/" and "b/c" give "/b/c".
    return (result.endsWithChar ('/') ? result : result + "/") + tail;
}

juce::String canonicalLocation (const juce::File& file)
{
    const auto parent = file.getParentDirectory();

    // An empty path or the root has no parent to resolve, so it is resolved whole.
    if (file.getFullPathName().isEmpty() || parent == file)
        return canonicalPath (file);

    const auto folder = canonicalPath (parent);

    if (folder.isEmpty())
        return {};

    return (folder.endsWithChar ('/') ? folder : folder + "/") + file.getFileName();
}

bool isInside (const juce::File& file, const juce::File& folder)
{
    const auto entry = canonicalLocation (file);
    auto root = canonicalPath (folder);

    if (entry.isEmpty() || root.isEmpty())
        return false;

    if (! root.endsWithChar ('/'))
        root << '/';

    // Example: with root "/x/Presets/", "/x/Presets Old/a" fails startsWith, and "/x/Presets"
    // itself is shorter than the root, so neither counts as inside.
    return entry.length() > root.length() && entry.startsWith (root);
}

bool liesInsidePresetsFolder (const juce::File& file)
{
    return isInside (file, presetsFolder());
}

bool isSameOrInside (const juce::String& canonicalEntry, const juce::String& canonicalRoot)
{
    if (canonicalEntry.isEmpty() || canonicalRoot.isEmpty())
        return false;

    if (canonicalEntry == canonicalRoot)
        return true;

    // The appended slash keeps "/x/Presets2" from counting as inside "/x/Presets".
    return canonicalEntry.startsWith (canonicalRoot.endsWithChar ('/') ? canonicalRoot : canonicalRoot + "/");
}

bool resolvesIntoPresetsFolder (const juce::File& folder)
{
    return isSameOrInside (canonicalPath (folder), canonicalPath (presetsFolder()));
}
} // namespace ProductPaths
