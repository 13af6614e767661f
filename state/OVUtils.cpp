/*
 * Lists the presets folder for preset files, and writes a Default preset from the current
 * parameter state when none exists under any letter case. It then reads every file matching that
 * name with the bounded reader and hands the bytes to the processor.
 */
#include "OVUtils.h"

#include "PresetFiles.h"
#include "state/Globals.h"

void OVUtils::loadDefaultPreset (juce::AudioProcessor& processor)
{
    const auto defaultName = "Default" + Globals::PresetExtention;

    juce::Array<juce::File> files;

    for (const auto& entry : PresetFiles::listFolder (presetsFolder))
        if (! entry.isFolder && entry.file.hasFileExtension (Globals::PresetExtention))
            files.add (entry.file);

    const bool haveDefault = std::any_of (files.begin(), files.end(), [&] (const juce::File& f) {
        return f.getFileName().equalsIgnoreCase (defaultName);
    });

    // Writing needs the parameter tree. Without apvts nothing is created, but an existing Default
    // is still loaded.
    if (! haveDefault && apvts != nullptr)
    {
        auto file = presetsFolder.getChildFile (defaultName);
        file.create();

        // Each extra value becomes a child tree holding id and value, appended to the live state
        // through the undo manager before the state is copied.
        auto appendEntry = [this] (const juce::String& id, const juce::var& value) {
            juce::ValueTree entry { juce::Identifier (Globals::pEXTRATree) };
            entry.setProperty ("id", id, undoManager);
            entry.setProperty ("value", value, undoManager);
            apvts->state.appendChild (entry, undoManager);
        };

        appendEntry (Globals::pPresetName, "Default");
        appendEntry (Globals::pWindowWidth, 1001.0);
        appendEntry (Globals::pWindowHeight, 609.0);

        if (auto xml = apvts->copyState().createXml())
        {
            juce::MemoryBlock blob;
            juce::AudioProcessor::copyXmlToBinary (*xml, blob);
            file.replaceWithData (blob.getData(), blob.getSize());
        }

        files.add (file);
    }

    for (const auto& f : files)
    {
        // Names that differ only in case can all match. Each one is loaded in turn, so the last
        // one listed decides the final state.
        if (! f.getFileName().equalsIgnoreCase (defaultName))
            continue;

        // Read without blocking and within a preset's size: a pipe or an endless device under
        // this name would otherwise hold up the host for good.
        juce::MemoryBlock content;

        if (PresetFiles::readPreset (f, content) == BoundedRead::Result::done)
            processor.setStateInformation (content.getData(), (int) content.getSize());
    }
}
