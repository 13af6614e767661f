/*
 * Tests the preset file operations of PresetFiles and NoReplace against the real presets folder.
 * No operation may replace an existing file or folder, and saving must leave either the old or the
 * new content with no temporary file. Folder copies must keep symbolic links as links and refuse
 * to copy into themselves. Deletion either goes to the desktop trash or follows no link, and
 * nothing outside the presets folder changes except by importing a copy. The fixture wipes the
 * Orvanta documents folder, a folder named elsewhere in the home folder and the user's trash
 * before and after each test, so these tests change the real home folder of whoever runs them.
 */
#include <gtest/gtest.h>

#include "state/PresetFiles.h"
#include "state/ProductPaths.h"
#include "tests/support/SpecialFiles.h"

#include <functional>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

using Result = NoReplace::Result;

namespace NoReplace
{
void PrintTo (Result r, std::ostream* os);

// gtest calls this to print a Result in a failed expectation. The array is indexed by the enum's
// underlying value, so its order must follow the order in which Result declares its values.
void PrintTo (Result r, std::ostream* os)
{
    const char* names[] = { "done", "targetExists", "refused", "failed" };
    *os << names[(int) r];
}
} // namespace NoReplace

namespace
{
juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

class PresetFileOps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wipe();
        ASSERT_TRUE (presets.createDirectory());
    }

    void TearDown() override { wipe(); }

    // Uses NoReplace::deleteEntry, which the tests below show follows no link, so a link left
    // pointing elsewhere is removed without its target. The door link in the home folder is
    // outside these three folders and is removed by its own test.
    void wipe()
    {
        for (auto f : { ProductPaths::sharedDocumentsFolder().getChildFile ("Orvanta"), outside, trash })
            NoReplace::deleteEntry (f);
    }

    static juce::File write (const juce::File& f, const juce::String& text)
    {
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    }

    static void link (const juce::String& target, const juce::File& at)
    {
        ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
    }

    static bool isLink (const juce::File& f)
    {
        struct stat info;
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }

    static juce::String linkTarget (const juce::File& f)
    {
        char buffer[4096] = {};
        // The buffer is zeroed and readlink may fill at most one byte less than it, so the text
        // stays null-terminated. On failure readlink gives -1 and the result is an empty string.
        return ::readlink (f.getFullPathName().toRawUTF8(), buffer, sizeof (buffer) - 1) > 0 ? juce::String (buffer) : juce::String();
    }

    // Names in a folder, hidden ones included, so that left-over temporary files show.
    static juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        // A case-sensitive sort puts upper-case letters first, so "Sub" comes before
        // "a.K480Preset" and "B.K480Preset" before "src".
        names.sort (false);
        return names;
    }

    // The block holds just the characters, without a terminating null.
    static juce::MemoryBlock blob (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }

    juce::File presets = ProductPaths::presetsFolder();
    juce::File outside = home().getChildFile ("elsewhere");
    juce::File trash = home().getChildFile (".local/share/Trash");
};
} // namespace

TEST_F (PresetFileOps, NothingIsEverReplaced)
{
    // Each operation aimed at an existing file and at an existing folder: refused, both intact.
    using Op = std::function<Result (const juce::File& source, const juce::File& target)>;

    // Seven operations, each run against a file and against a folder, make 14 cases. The lambdas
    // fit the operations that take no source, or a folder as source, to the common signature.
    const std::pair<const char*, Op> ops[] = {
        { "move", PresetFiles::move },
        { "move by link", NoReplace::moveFileByLink },
        { "copy", PresetFiles::copyFile },
        { "write new", [] (const juce::File&, const juce::File& t) {
             return PresetFiles::writeNewPreset (t, blob ("new"));
         } },
        { "move folder", [] (const juce::File& s, const juce::File& t) {
             return PresetFiles::move (s.getParentDirectory(), t);
         } },
        { "move folder over placeholder", [] (const juce::File& s, const juce::File& t) {
             return NoReplace::moveFolderOverPlaceholder (s.getParentDirectory(), t);
         } },
        { "copy folder", [] (const juce::File& s, const juce::File& t) {
             return PresetFiles::copyFolder (s.getParentDirectory(), t);
         } },
    };

    for (const auto& [name, op] : ops)
    {
        for (const bool targetIsFolder : { false, true })
        {
            SCOPED_TRACE (juce::String (name) + (targetIsFolder ? " onto a folder" : " onto a file"));
            const auto source = write (presets.getChildFile ("src/A.K480Preset"), "source");
            const auto target = presets.getChildFile ("B.K480Preset");

            if (targetIsFolder)
                write (target.getChildFile ("inside.K480Preset"), "kept");
            else
                write (target, "target");

            // Every case must report targetExists and leave the source, the target and the presets
            // folder as they were.
            EXPECT_EQ (op (source, target), Result::targetExists);
            EXPECT_EQ (source.loadFileAsString(), "source");

            if (targetIsFolder)
                EXPECT_EQ (namesIn (target), juce::StringArray ("inside.K480Preset"));
            else
                EXPECT_EQ (target.loadFileAsString(), "target");

            // Hidden names are listed too, so any temporary file an operation left behind would
            // fail this.
            EXPECT_EQ (namesIn (presets), juce::StringArray ("B.K480Preset", "src"));
            // The presets folder is cleared and made again, so each case starts from the same
            // empty folder.
            wipe();
            presets.createDirectory();
        }
    }
}

TEST_F (PresetFileOps, MovesFilesAndFoldersByEveryRoute)
{
    const auto a = write (presets.getChildFile ("A.K480Preset"), "a");
    EXPECT_EQ (PresetFiles::move (a, presets.getChildFile ("Renamed.K480Preset")), Result::done);
    // This fails because folder x does not exist, and the file stays as Renamed for the next line
    // to move.
    EXPECT_EQ (NoReplace::moveFileByLink (presets.getChildFile ("Renamed.K480Preset"), presets.getChildFile ("x/Linked.K480Preset")), Result::failed); // no folder x
    EXPECT_EQ (NoReplace::moveFileByLink (presets.getChildFile ("Renamed.K480Preset"), presets.getChildFile ("Linked.K480Preset")), Result::done);
    EXPECT_EQ (presets.getChildFile ("Linked.K480Preset").loadFileAsString(), "a");

    write (presets.getChildFile ("Folder/p.K480Preset"), "p");
    EXPECT_EQ (NoReplace::moveFolderOverPlaceholder (presets.getChildFile ("Folder"), presets.getChildFile ("Moved")), Result::done);
    EXPECT_EQ (PresetFiles::move (presets.getChildFile ("Moved"), presets.getChildFile ("Again")), Result::done);
    EXPECT_EQ (presets.getChildFile ("Again/p.K480Preset").loadFileAsString(), "p");

    // A folder into its own sub-folder: refused by the system, and the placeholder route cleans up.
    write (presets.getChildFile ("Again/Sub/q.K480Preset"), "q");
    EXPECT_EQ (NoReplace::moveFolderOverPlaceholder (presets.getChildFile ("Again"), presets.getChildFile ("Again/Sub/In")), Result::failed);
    // Only q.K480Preset remains, so no placeholder named In is left in Sub.
    EXPECT_EQ (namesIn (presets.getChildFile ("Again/Sub")), juce::StringArray ("q.K480Preset"));

    // Renamed is gone, so moving by link removed the source once the target was linked.
    EXPECT_EQ (namesIn (presets), juce::StringArray ("Again", "Linked.K480Preset"));
}

TEST_F (PresetFileOps, FolderCopyKeepsLinksAsLinksAndNeverCopiesIntoItself)
{
    const auto source = presets.getChildFile ("Src");
    write (source.getChildFile ("a.K480Preset"), "a");
    write (source.getChildFile ("Sub/b.K480Preset"), "b");
    // The copy must keep this as a link and not walk into it, or copying would never end.
    link (source.getFullPathName(), source.getChildFile ("Sub/up")); // a loop back to the top
    link ("../a.K480Preset", source.getChildFile ("Sub/alias.K480Preset"));

    const auto copy = presets.getChildFile ("Copy");
    ASSERT_EQ (PresetFiles::copyFolder (source, copy), Result::done);
    EXPECT_EQ (copy.getChildFile ("a.K480Preset").loadFileAsString(), "a");
    EXPECT_EQ (copy.getChildFile ("Sub/b.K480Preset").loadFileAsString(), "b");
    EXPECT_TRUE (isLink (copy.getChildFile ("Sub/up")));
    // The absolute target is copied as text, so the copied link still points to Src, not to Copy.
    EXPECT_EQ (linkTarget (copy.getChildFile ("Sub/up")), source.getFullPathName());
    EXPECT_EQ (linkTarget (copy.getChildFile ("Sub/alias.K480Preset")), "../a.K480Preset");
    EXPECT_EQ (namesIn (copy.getChildFile ("Sub")), juce::StringArray ("alias.K480Preset", "b.K480Preset", "up"));

    // Into itself, its own sub-folder, or through a link back into it: refused, nothing written.
    for (const auto& target : { source, source.getChildFile ("Sub/Copy"), source.getChildFile ("Sub/up/Copy") })
    {
        SCOPED_TRACE (target.getFullPathName());
        // Through the link, Sub/up/Copy lies inside Src itself, so it is refused like the two
        // direct cases.
        EXPECT_EQ (PresetFiles::copyFolder (source, target), Result::refused);
    }

    // Comparing the listings shows that no refused copy left a partial folder inside Src.
    EXPECT_EQ (namesIn (source), juce::StringArray ("Sub", "a.K480Preset"));
    EXPECT_EQ (namesIn (source.getChildFile ("Sub")), juce::StringArray ("alias.K480Preset", "b.K480Preset", "up"));
}

TEST_F (PresetFileOps, SavingIsAllOrNothing)
{
    const auto preset = write (presets.getChildFile ("Lead.K480Preset"), "old");
    ::chmod (preset.getFullPathName().toRawUTF8(), 0640);

    // An empty blob is refused rather than written, so the old content stays.
    EXPECT_EQ (PresetFiles::replacePreset (preset, {}), Result::refused);
    EXPECT_EQ (preset.loadFileAsString(), "old");

    EXPECT_EQ (PresetFiles::replacePreset (preset, blob ("new")), Result::done);
    EXPECT_EQ (preset.loadFileAsString(), "new");
    // umask can only be read by setting it, so it is set to 0 and at once put back.
    const auto umask = ::umask (0);
    ::umask (umask);
    struct stat info;
    ASSERT_EQ (::stat (preset.getFullPathName().toRawUTF8(), &info), 0);
    // With a umask of 022 this expects 0644, not the 0640 given to the old file, so the saved
    // preset is a newly created file.
    EXPECT_EQ (info.st_mode & 0777, 0666u & ~umask) << "the mode of a new file, whatever the old one was";

    // Failures: a folder where the preset should be, a name too long for the file system,
    // an empty blob for a new file. Nothing is written and no temporary file stays behind.
    write (presets.getChildFile ("Folder.K480Preset/x"), "x");
    EXPECT_EQ (PresetFiles::replacePreset (presets.getChildFile ("Folder.K480Preset"), blob ("new")), Result::failed);
    // 256 letters plus the 11-character extension make a 267-character name, longer than the 255
    // bytes that common file systems allow for one name.
    const auto tooLong = presets.getChildFile (juce::String::repeatedString ("n", 256) + ".K480Preset");
    EXPECT_EQ (PresetFiles::writeNewPreset (tooLong, blob ("new")), Result::failed);
    EXPECT_EQ (PresetFiles::replacePreset (tooLong, blob ("new")), Result::failed);
    // An empty blob is refused for a new file just as for a replacement.
    EXPECT_EQ (PresetFiles::writeNewPreset (presets.getChildFile ("Empty.K480Preset"), {}), Result::refused);

    EXPECT_EQ (PresetFiles::writeNewPreset (presets.getChildFile ("Pad.K480Preset"), blob ("pad")), Result::done);
    EXPECT_EQ (presets.getChildFile ("Pad.K480Preset").loadFileAsString(), "pad");
    // Only the three intended entries remain, hidden ones included, so none of the failed saves
    // left a temporary file.
    EXPECT_EQ (namesIn (presets), juce::StringArray ("Folder.K480Preset", "Lead.K480Preset", "Pad.K480Preset"));
}

TEST_F (PresetFileOps, DeletedItemsGoToTheDesktopTrashWithTheirRestoreInformation)
{
    const auto preset = write (presets.getChildFile ("Lead.K480Preset"), "lead");
    const auto folder = presets.getChildFile ("Pads");
    write (folder.getChildFile ("p.K480Preset"), "p");

    for (const auto& item : { preset, folder })
    {
        // Files and folders alike are moved whole into files/ under their own name, with a
        // matching .trashinfo file in info/.
        ASSERT_TRUE (PresetFiles::moveToTrash (item));
        EXPECT_FALSE (item.exists());

        const auto name = item.getFileName();
        EXPECT_TRUE (trash.getChildFile ("files").getChildFile (name).exists()) << name;
        const auto info = trash.getChildFile ("info").getChildFile (name + ".trashinfo").loadFileAsString();
        EXPECT_TRUE (info.contains ("[Trash Info]")) << info;
        // The restore information must name the original path, ending in the Presets folder and
        // the item's name followed by a newline.
        EXPECT_TRUE (info.contains ("/Presets/" + name + "\n")) << info;
    }

    EXPECT_EQ (trash.getChildFile ("files/Pads/p.K480Preset").loadFileAsString(), "p");
}

TEST_F (PresetFileOps, WithoutATrashNothingIsTrashedAndDeletingFollowsNoLink)
{
    NoReplace::deleteEntry (trash);
    // A file where the trash folder should be makes moving to the trash impossible.
    write (trash, "a file where the trash folder should be");

    const auto kept = write (outside.getChildFile ("kept.K480Preset"), "kept");
    const auto folder = presets.getChildFile ("Pads");
    write (folder.getChildFile ("p.K480Preset"), "p");
    link (outside.getFullPathName(), folder.getChildFile ("toOutside"));
    const auto preset = write (presets.getChildFile ("Lead.K480Preset"), "lead");

    // Nothing goes anywhere but to the trash.
    EXPECT_FALSE (PresetFiles::moveToTrash (preset));
    // With no trash the items stay where they are, and moveToTrash does not fall back to deleting
    // them.
    EXPECT_FALSE (PresetFiles::moveToTrash (folder));
    EXPECT_EQ (preset.loadFileAsString(), "lead");
    EXPECT_EQ (folder.getChildFile ("p.K480Preset").loadFileAsString(), "p");

    // Deleting for good (a move across devices does it to its source) follows no link.
    EXPECT_TRUE (NoReplace::deleteEntry (preset));
    EXPECT_TRUE (NoReplace::deleteEntry (folder));
    EXPECT_FALSE (preset.exists());
    EXPECT_FALSE (folder.exists());
    // deleteEntry removed the link toOutside inside Pads without following it, so the file it
    // leads to remains.
    EXPECT_EQ (kept.loadFileAsString(), "kept");
    EXPECT_TRUE (trash.existsAsFile());
}

TEST_F (PresetFileOps, InsideThePresetsFolderOnCanonicalPaths)
{
    write (presets.getChildFile ("Sub/a.K480Preset"), "a");
    outside.createDirectory();
    link (outside.getFullPathName(), presets.getChildFile ("Out"));
    link (presets.getChildFile ("Sub").getFullPathName(), presets.getChildFile ("In"));
    link (presets.getFullPathName(), home().getChildFile ("door"));

    // Paths are judged after resolving links, except that a link lying in the folder is itself
    // inside. The folder itself, a path leading out with .., a sibling folder with a similar name
    // and the empty File are not inside. A path that does not exist yet can still be inside.
    const std::pair<juce::File, bool> cases[] = {
        { presets.getChildFile ("Sub/a.K480Preset"), true },
        { presets.getChildFile ("New/Deeper/b.K480Preset"), true }, // not there yet
        { presets, false },                                         // the folder itself
        { presets.getChildFile ("Sub/../../x.K480Preset"), false },
        { presets.getChildFile (".."), false },
        { presets.getSiblingFile ("Presets2/x.K480Preset"), false },
        { presets.getChildFile ("Out/x.K480Preset"), false }, // through a link that points out
        { presets.getChildFile ("Out"), true },               // the link itself lies inside
        { presets.getChildFile ("In/x.K480Preset"), true },
        { home().getChildFile ("door/x.K480Preset"), true }, // a link from outside that points in
        { juce::File(), false },
    };

    for (const auto& [file, expected] : cases)
        EXPECT_EQ (ProductPaths::liesInsidePresetsFolder (file), expected) << file.getFullPathName();

    // wipe does not cover the door link in the home folder, so it is removed here.
    NoReplace::deleteEntry (home().getChildFile ("door"));
}

TEST_F (PresetFileOps, NothingIsChangedOutsideThePresetsFolder)
{
    const auto preset = write (presets.getChildFile ("Lead.K480Preset"), "lead");
    const auto away = write (outside.getChildFile ("away.K480Preset"), "away");
    link (outside.getFullPathName(), presets.getChildFile ("Out"));

    // Moves across the folder's boundary are refused in both directions, so a move can neither
    // take a preset out nor bring a file in.
    EXPECT_EQ (PresetFiles::move (preset, outside.getChildFile ("Lead.K480Preset")), Result::refused);
    EXPECT_EQ (PresetFiles::move (away, presets.getChildFile ("away.K480Preset")), Result::refused);
    EXPECT_EQ (PresetFiles::copyFile (preset, presets.getChildFile ("Out/Lead.K480Preset")), Result::refused);
    EXPECT_EQ (PresetFiles::replacePreset (away, blob ("new")), Result::refused);
    // The presets folder itself does not count as lying inside, so creating it is refused.
    EXPECT_EQ (PresetFiles::createFolder (presets), Result::refused);
    EXPECT_FALSE (PresetFiles::moveToTrash (presets));
    EXPECT_FALSE (PresetFiles::moveToTrash (away));
    EXPECT_EQ (away.loadFileAsString(), "away");
    EXPECT_EQ (namesIn (outside), juce::StringArray ("away.K480Preset"));

    // Reading from outside is an import, which is allowed.
    EXPECT_EQ (PresetFiles::copyFile (away, presets.getChildFile ("away.K480Preset")), Result::done);

    // Only of what can be a preset: a drop copies on the message thread.
    const auto huge = outside.getChildFile ("huge.K480Preset");
    specialfiles::make (specialfiles::Kind::oversized, huge, blob ("head"));
    // The oversized file is refused before any data is copied, and no partial copy is left in the
    // presets folder.
    EXPECT_EQ (PresetFiles::copyFile (huge, presets.getChildFile ("huge.K480Preset")), Result::refused);
    EXPECT_FALSE (presets.getChildFile ("huge.K480Preset").exists());
    EXPECT_EQ (PresetFiles::createFolder (presets.getChildFile ("A/B")), Result::done);
    // createFolder makes the missing parent A as well, and the second call finds B already there.
    EXPECT_EQ (PresetFiles::createFolder (presets.getChildFile ("A/B")), Result::targetExists);
}
