/*
 * Applies the presets-folder rule on top of NoReplace and BoundedRead: a change whose target (for
 * a move, also its source) lies outside the folder, as ProductPaths decides, is refused before
 * anything is touched. Folder listings go through readdir byte for byte. A name that is not valid
 * UTF-8 is turned into displayable text with GLib, while each Entry keeps the raw path.
 * FolderNames indexes names by upper case, so a candidate name can be tested against existing ones
 * while ignoring case, with one entry excluded.
 */
#include "PresetFiles.h"

#include "ProductPaths.h"
#include "state/Globals.h"

#include <gio/gio.h>

#include <cstring>
#include <limits>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

namespace PresetFiles
{
namespace
{
bool inside (const juce::File& file) { return ProductPaths::liesInsidePresetsFolder (file); }

// Through GIO, which writes the .trashinfo entry that lets file managers restore the item.
bool trash (const juce::File& entry)
{
    GFile* file = g_file_new_for_path (entry.getFullPathName().toRawUTF8());
    GError* error = nullptr;
    // GIO reports failure through the return value and also fills error, which the caller must
    // free when set; the GFile reference is released on every path.
    const bool trashed = g_file_trash (file, nullptr, &error) != FALSE;

    if (error != nullptr)
        g_error_free (error);

    g_object_unref (file);
    return trashed;
}

juce::String validText (const char* bytes, size_t length)
{
    // g_utf8_make_valid replaces invalid sequences and returns a new string that must be released
    // with g_free. The explicit length means no terminator is relied on.
    auto* valid = g_utf8_make_valid (bytes, (gssize) length);
    const auto text = juce::String::fromUTF8 (valid);
    g_free (valid);
    return text;
}

// Compares raw bytes against the extension, ignoring case, so a file whose name is not valid UTF-8
// can still be recognised as a preset.
bool endsWithPresetExtension (const std::string& name)
{
    const auto extension = Globals::PresetExtention.toStdString();

    if (name.size() < extension.size())
        return false;

    for (size_t i = 0; i < extension.size(); ++i)
        if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) name[name.size() - extension.size() + i])
            != juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) extension[i]))
            return false;

    return true;
}

// d_type answers most entries without a system call. A link, or a file system that leaves the type
// unknown, needs stat, which follows links, so a link to a folder counts as a folder.
bool isFolderEntry (const std::string& path, unsigned char type)
{
    if (type == DT_DIR)
        return true;

    if (type != DT_LNK && type != DT_UNKNOWN)
        return false;

    struct stat info;
    return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}
} // namespace

BoundedRead::Result readPreset (const juce::File& file, juce::MemoryBlock& content)
{
    return BoundedRead::read (file, largestPresetBytes, content);
}

std::vector<Entry> listFolder (const juce::File& folder)
{
    std::vector<Entry> entries;

    visitFolder (folder, std::numeric_limits<size_t>::max(), [&entries] (const Entry& entry) {
        entries.push_back (entry);
        return true;
    });

    return entries;
}

// Returns true only when the listing was cut at maxEntries; failing to open the folder and a
// visitor that stops early both return false.
bool visitFolder (const juce::File& folder, size_t maxEntries, const std::function<bool (const Entry&)>& visit)
{
    const std::string folderPath = folder.getFullPathName().toRawUTF8();

    if (folderPath.empty())
        return false;

    DIR* dir = ::opendir (folderPath.c_str());

    if (dir == nullptr)
        return false;

    const auto prefix = folderPath.back() == '/' ? folderPath : folderPath + "/";
    size_t read = 0;
    bool cut = false;

    while (const auto* item = ::readdir (dir))
    {
        const std::string name (item->d_name);

        if (name == "." || name == "..")
            continue;

        // Entries are counted before filtering, so the limit applies to names read, not names
        // visited. With maxEntries 2 and three entries, two are read and the third only sets cut;
        // with exactly two entries there is no cut.
        if (read++ == maxEntries)
        {
            cut = true;
            break;
        }

        const bool validName = g_utf8_validate (name.data(), (gssize) name.size(), nullptr) != FALSE;
        const auto path = prefix + name;
        const bool isFolder = isFolderEntry (path, item->d_type);

        // A name that is not valid UTF-8 is kept only for a non-folder ending in the preset
        // extension. Its Entry then carries validName false and a repaired display name.
        if (! validName && (isFolder || ! endsWithPresetExtension (name)))
            continue;

        // Byte for byte: the framework's own listing re-measures a name by decoding it and
        // writes past its buffer on some invalid forms.
        const Entry entry { juce::File (juce::String::fromUTF8 (path.data(), (int) path.size())),
                            validText (name.data(), name.size()),
                            isFolder,
                            validName };

        if (! visit (entry))
            break;
    }

    ::closedir (dir);
    return cut;
}

juce::String validText (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return validText (bytes, std::strlen (bytes));
}

// Takes the last path component and drops the text from its final dot. A leading dot is kept, so
// "/p/.hidden" stays ".hidden", while "a.b.K480Preset" becomes "a.b".
juce::String displayName (const juce::File& file)
{
    const std::string path = file.getFullPathName().toRawUTF8();
    auto name = path.substr (path.find_last_of ('/') + 1);

    if (const auto dot = name.find_last_of ('.'); dot != std::string::npos && dot > 0)
        name.resize (dot);

    return validText (name.data(), name.size());
}

FolderNames::FolderNames (const juce::File& folder)
{
    // Keys are the listed display names in upper case. Several paths may share a key, which is why
    // taken walks an equal_range.
    for (const auto& entry : listFolder (folder))
        byUpperCase.emplace (entry.name.toUpperCase(), entry.file.getFullPathName());
}

void FolderNames::add (const juce::File& entry)
{
    byUpperCase.emplace (validText (entry.getFileName()).toUpperCase(), entry.getFullPathName());
}

// True when any entry other than except has this name, ignoring case. Comparing full paths lets a
// rename keep an item's own name, for example when only its case changes.
bool FolderNames::taken (const juce::String& name, const juce::File& except) const
{
    const auto [first, last] = byUpperCase.equal_range (name.toUpperCase());

    for (auto it = first; it != last; ++it)
        if (it->second != except.getFullPathName())
            return true;

    return false;
}

bool ensurePresetsFolder()
{
    const auto folder = ProductPaths::presetsFolder();
    return folder.isDirectory() || folder.createDirectory().wasOk();
}

// Both ends are checked, so nothing moves into or out of the presets folder.
Result move (const juce::File& source, const juce::File& target)
{
    if (! inside (source) || ! inside (target))
        return Result::refused;

    return NoReplace::move (source, target);
}

Result copyFile (const juce::File& source, const juce::File& target)
{
    // Only the target is checked, so a preset can be copied in from anywhere, capped at the same
    // size readPreset accepts.
    return inside (target) ? NoReplace::copyFile (source, target, largestPresetBytes) : Result::refused;
}

Result copyFolder (const juce::File& source, const juce::File& target)
{
    return inside (target) ? NoReplace::copyFolder (source, target) : Result::refused;
}

Result writeNewPreset (const juce::File& target, const juce::MemoryBlock& blob)
{
    return inside (target) ? NoReplace::writeNewFile (target, blob.getData(), blob.getSize()) : Result::refused;
}

Result replacePreset (const juce::File& target, const juce::MemoryBlock& blob)
{
    return inside (target) ? NoReplace::replaceContent (target, blob.getData(), blob.getSize()) : Result::refused;
}

Result createFolder (const juce::File& folder)
{
    if (! inside (folder))
        return Result::refused;

    // The parent is created if missing. The folder itself then goes through NoReplace, so an
    // existing entry is reported as targetExists instead of being reused.
    const auto parent = folder.getParentDirectory();

    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return Result::failed;

    return NoReplace::createFolder (folder);
}

bool moveToTrash (const juce::File& entry)
{
    // Nothing outside the presets folder is ever sent to the trash.
    return inside (entry) && trash (entry);
}
} // namespace PresetFiles
