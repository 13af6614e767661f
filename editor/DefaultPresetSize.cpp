#include "editor/DefaultPresetSize.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "state/Globals.h"
#include "state/PresetFiles.h"
#include "state/StateBlob.h"

namespace DefaultPresetSize
{
namespace
{
juce::Array<juce::File> presetFilesIn (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*" + Globals::PresetExtention);
    files.sort();
    return files;
}

bool isDefault (const juce::File& file)
{
    return file.getFileName().equalsIgnoreCase ("Default" + Globals::PresetExtention);
}

void setSizeEntry (juce::XmlElement& state, const juce::String& id, int size)
{
    bool found = false;

    for (auto* entry : state.getChildIterator())
    {
        if (entry->getTagName().equalsIgnoreCase (Globals::pEXTRATree)
            && entry->getNumAttributes() > 0
            && entry->getAttributeValue (0) == id)
        {
            entry->setAttribute ("value", (double) size);
            found = true;
        }
    }

    if (! found)
    {
        auto* entry = state.createNewChildElement (Globals::pEXTRATree);
        entry->setAttribute ("id", id);
        entry->setAttribute ("value", (double) size);
    }
}
} // namespace

bool store (const juce::File& presetsFolder, int width, int height)
{
    for (const auto& file : presetFilesIn (presetsFolder))
        if (file.getFileName().startsWithChar ('.'))
            PresetFiles::trashOrDelete (file);

    const auto files = presetFilesIn (presetsFolder);
    juce::MemoryBlock content;

    for (const auto& file : files)
    {
        if (! isDefault (file))
            continue;

        juce::MemoryBlock bytes;
        if (PresetFiles::readPreset (file, bytes) == BoundedRead::Result::done)
            content.append (bytes.getData(), bytes.getSize());
    }

    // Several blobs read as the first one: the reader takes its length from the blob's header.
    const auto state = StateBlob::readXml (content.getData(), (int) content.getSize());

    if (state == nullptr || ! state->getTagName().equalsIgnoreCase (Globals::PluginNameInPresetFile))
        return false;

    setSizeEntry (*state, Globals::pWindowWidth, width);
    setSizeEntry (*state, Globals::pWindowHeight, height);

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*state, blob);

    bool written = false;

    for (const auto& file : files)
        if (isDefault (file))
            written = (PresetFiles::replacePreset (file, blob) == PresetFiles::Result::done) || written;

    return written;
}
} // namespace DefaultPresetSize
