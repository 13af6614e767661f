/*
 * Replays every stored input for each reader target through that reader's run, or through
 * checkLegalName, and expects an empty string, which the readers return when no rule was broken.
 * crashesOf lists the files of one target in sorted order, so replays run in the same order each
 * time. replay drains pending messages after each input, so deferred work from one input finishes
 * before the next one starts. State blobs are also fed to the Default preset and preset file
 * readers, and two tests check afterwards that the presets folder is gone once the reader is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "fuzz/ReaderHarness.h"
#include "state/ProductPaths.h"

// Every input that once broke a reader, kept by scripts/fuzz.sh under tests/fuzz/crashes/<target>,
// goes through the same checks as in the fuzz target.

namespace
{
juce::Array<juce::File> crashesOf (const char* target)
{
    // Not recursive: only files directly inside the target's folder are replayed.
    auto files = juce::File (QUILLMOOR_FUZZ_CRASHES_DIR).getChildFile (target).findChildFiles (juce::File::findFiles, false);
    files.sort();
    return files;
}

template <typename Reader>
void replay (Reader& reader, const juce::Array<juce::File>& inputs)
{
    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        // ASSERT stops the whole test at the first file that cannot be loaded, naming its full
        // path.
        ASSERT_TRUE (input.loadFileAsData (bytes)) << input.getFullPathName();
        EXPECT_EQ (reader.run (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()), "") << input.getFileName();
        fuzzing::drainMessages();
    }
}
} // namespace

TEST (CrashRegression, StateBlobs)
{
    const auto inputs = crashesOf ("state");
    // Only the state corpus must be non-empty; an empty list would let this test pass without
    // replaying anything.
    ASSERT_FALSE (inputs.isEmpty());
    fuzzing::StateReader reader;
    replay (reader, inputs);
}

TEST (CrashRegression, DefaultPresets)
{
    auto inputs = crashesOf ("default_preset");
    inputs.addArray (crashesOf ("state")); // a Default preset holds a state blob
    {
        fuzzing::DefaultPresetReader reader;
        replay (reader, inputs);
    }
    EXPECT_FALSE (ProductPaths::presetsFolder().exists());
}

TEST (CrashRegression, DragDescriptions)
{
    {
        // Scoped for the same reason: the destructor must run before the folder is checked.
        fuzzing::DragDescriptionReader reader;
        replay (reader, crashesOf ("drag_description"));
    }
    EXPECT_FALSE (ProductPaths::presetsFolder().exists());
}

TEST (CrashRegression, PresetFiles)
{
    auto inputs = crashesOf ("preset_file");
    inputs.addArray (crashesOf ("state")); // a preset file holds a state blob
    fuzzing::PresetFileReader reader;
    replay (reader, inputs);
}

TEST (CrashRegression, SettingsFiles)
{
    fuzzing::SettingsFileReader reader;
    replay (reader, crashesOf ("settings_file"));
}

TEST (CrashRegression, LegalNames)
{
    for (const auto& input : crashesOf ("legal_name"))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));
        EXPECT_EQ (fuzzing::checkLegalName (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()), "") << input.getFileName();
    }
}
