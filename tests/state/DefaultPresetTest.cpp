/*
 * Checks what a PluginProcessor does with Default.K480Preset in the presets folder when it is
 * constructed. It loads a Default found at the folder's top level, whatever the case of its name,
 * and writes its own state there when none exists. Files that are corrupt, not regular or too
 * large are refused without blocking and left as they were. A folder that cannot be created still
 * leaves a processor with default values. The fixture deletes the whole Orvanta documents folder
 * before and after each test, so every test starts with no presets.
 */
#include <gtest/gtest.h>

#include "editor/DefaultPresetSize.h"
#include "processor/PluginProcessor.h"
#include "state/ProductPaths.h"
#include "support/ProcessorSupport.h"
#include "tests/support/SpecialFiles.h"

namespace
{
class DefaultPreset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        orvanta.deleteRecursively();
        // Clearing orvanta only empties the presets if they lie beneath it, and this stops the
        // test before anything runs when they don't.
        ASSERT_TRUE (presets.getFullPathName().endsWith ("Documents/Orvanta/K480 Quillmoor/Presets"));
    }

    void TearDown() override { orvanta.deleteRecursively(); }

    // Returns the state of a processor whose regen slider holds the given plain value, for writing
    // into preset files by hand. The inner scope destroys that processor before the folder is
    // cleared.
    juce::MemoryBlock blobWith (float regen)
    {
        juce::MemoryBlock blob;
        {
            PluginProcessor source;
            testsupport::setPlain (source, PluginProcessor::pK482_regenSldr, regen);
            source.getStateInformation (blob);
        }
        orvanta.deleteRecursively(); // the source instance wrote a Default of its own
        return blob;
    }

    static float regenOf (PluginProcessor& p) { return p.apvts.getRawParameterValue ("ov_k480_k482regen_sldr")->load(); }

    juce::File orvanta = ProductPaths::sharedDocumentsFolder().getChildFile ("Orvanta");
    juce::File presets = ProductPaths::presetsFolder();
    juce::File defaultFile = presets.getChildFile ("Default.K480Preset");
};
} // namespace

TEST_F (DefaultPreset, CreatedWhenMissingWithTheStateAndThreeEntriesLast)
{
    PluginProcessor processor;

    ASSERT_TRUE (defaultFile.existsAsFile());
    juce::MemoryBlock content;
    ASSERT_TRUE (defaultFile.loadFileAsData (content));

    juce::MemoryBlock live;
    processor.getStateInformation (live);
    EXPECT_EQ (content, live);

    auto xml = juce::AudioProcessor::getXmlFromBinary (content.getData(), (int) content.getSize());
    ASSERT_NE (xml, nullptr);
    // There are 62 children in all. With the three EXTRA entries last, the parameters take indices
    // 0 to 58 and the EXTRA entries 59, 60 and 61.
    ASSERT_EQ (xml->getNumChildElements(), 62);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAM");

    const char* expected[][2] = { { "ov_k480_presetname", "Default" }, { "ov_k480_width", "1001.0" }, { "ov_k480_height", "609.0" } };
    for (int i = 0; i < 3; ++i)
    {
        const auto* e = xml->getChildElement (59 + i);
        EXPECT_EQ (e->getTagName(), "EXTRA");
        // Attribute 0 must be id, so the order of the attributes is checked as well as their
        // values.
        EXPECT_EQ (e->getAttributeName (0), "id");
        EXPECT_EQ (e->getStringAttribute ("id"), expected[i][0]);
        EXPECT_EQ (e->getStringAttribute ("value"), expected[i][1]);
    }

    // Loading or writing the Default at construction leaves nothing to undo.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (DefaultPreset, ExistingDefaultIsLoadedWhateverTheCaseOfItsName)
{
    const auto blob = blobWith (4.5f);
    ASSERT_TRUE (presets.createDirectory());
    const auto upper = presets.getChildFile ("DEFAULT.K480Preset");
    ASSERT_TRUE (upper.replaceWithData (blob.getData(), blob.getSize()));

    PluginProcessor processor;
    EXPECT_FLOAT_EQ (regenOf (processor), 4.5f);
    EXPECT_FLOAT_EQ (processor.k482RegenValue.get(), 4.5f);

    juce::StringArray names;
    for (const auto& f : presets.findChildFiles (juce::File::findFiles, false))
        names.add (f.getFileName());
    // Only the upper-case file is there, so the processor did not write a second Default beside
    // the one it loaded.
    EXPECT_EQ (names, juce::StringArray ("DEFAULT.K480Preset"));
}

TEST_F (DefaultPreset, DefaultInASubFolderDoesNotCount)
{
    const auto blob = blobWith (4.5f);
    const auto nested = presets.getChildFile ("Mine/Default.K480Preset");
    ASSERT_TRUE (nested.create().wasOk());
    ASSERT_TRUE (nested.replaceWithData (blob.getData(), blob.getSize()));

    PluginProcessor processor;
    // The nested file does not count as the Default, so a new one is written at the top level and
    // regen keeps its default of 0.31.
    EXPECT_TRUE (defaultFile.existsAsFile());
    EXPECT_FLOAT_EQ (regenOf (processor), 0.31f);
}

TEST_F (DefaultPreset, CorruptDefaultIsIgnoredAndLeftUntouched)
{
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (defaultFile.replaceWithText ("not a preset"));

    PluginProcessor processor;
    EXPECT_EQ (defaultFile.loadFileAsString(), "not a preset");
    EXPECT_FLOAT_EQ (regenOf (processor), 0.31f);
    // The preset name reads "Invalid Tree!!", unlike the "Default" of the processor in
    // UnwritableFolderLeavesAWorkingProcessor, and the same outcome is expected for the refused
    // special files below.
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "Invalid Tree!!");
}

TEST_F (DefaultPreset, ADefaultThatIsNoRegularFileOrTooLargeIsRefusedWithoutBlocking)
{
    const auto blob = blobWith (6.0f);

    // Each kind is put in the Default's place in turn. The lstat check below expects endlessDevice
    // to stay a symbolic link and oversized to stay a 2 MiB file.
    for (const auto kind : { specialfiles::Kind::pipe, specialfiles::Kind::endlessDevice, specialfiles::Kind::oversized })
    {
        SCOPED_TRACE (specialfiles::nameOf (kind));
        specialfiles::make (kind, defaultFile, blob);
        {
            const specialfiles::PipeUnblocker unblocker (defaultFile);
            PluginProcessor processor;
            // DefaultPresetSize::store reads the same file, so it must refuse it as well.
            EXPECT_FALSE (DefaultPresetSize::store (presets, 800, 500)) << "Set Default Size reads it too";
            EXPECT_FALSE (unblocker.hadToUnblock()) << "blocked on the pipe";
            EXPECT_FLOAT_EQ (regenOf (processor), 0.31f);
            EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "Invalid Tree!!");
        }

        // lstat, not stat, examines the link itself rather than what it points to. 2 * 1024 * 1024
        // = 2097152 bytes is the size the oversized file must still have.
        struct stat info;
        ASSERT_EQ (::lstat (defaultFile.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (kind == specialfiles::Kind::pipe ? S_ISFIFO (info.st_mode)
                                                      : kind == specialfiles::Kind::endlessDevice ? S_ISLNK (info.st_mode)
                                                                                                  : info.st_size == 2 * 1024 * 1024)
            << "left as it was";
    }
}

TEST_F (DefaultPreset, UnwritableFolderLeavesAWorkingProcessor)
{
    // A file where the folder should be: nothing below it can be created, even as root.
    ASSERT_TRUE (orvanta.getParentDirectory().createDirectory());
    ASSERT_TRUE (orvanta.replaceWithText ("in the way"));

    PluginProcessor processor;
    EXPECT_FALSE (defaultFile.exists());
    // Even with nothing written, the processor holds the default state: preset name "Default" and
    // window width 1001, as in a written Default.
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "Default");
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1001);
    EXPECT_FLOAT_EQ (regenOf (processor), 0.31f);
}

TEST_F (DefaultPreset, SavedDefaultStartsEveryNewInstance)
{
    const auto blob = blobWith (6.0f);
    {
        // The first processor writes the Default on construction. Overwriting that file afterwards
        // shows that each new instance reads it again.
        PluginProcessor first;
    }
    ASSERT_TRUE (defaultFile.replaceWithData (blob.getData(), blob.getSize()));

    PluginProcessor second;
    EXPECT_FLOAT_EQ (regenOf (second), 6.0f);
}
