#include "editor/DefaultPresetSize.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "state/Globals.h"
#include "state/PresetFiles.h"
#include "state/StateBlob.h"

#include <algorithm>
#include <vector>

namespace DefaultPresetSize
{
namespace
{
// The preset files directly in the folder, by path. Listed by bytes: the framework's own listing
// misreads names that are not valid UTF-8.
std::vector<PresetFiles::Entry> presetFilesIn (const juce::File& folder)
{
    auto entries = PresetFiles::listFolder (folder);
    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const PresetFiles::Entry& e) {
                       return e.isFolder || ! e.name.endsWith (Globals::PresetExtention);
                   }),
                   entries.end());
    std::sort (entries.begin(), entries.end(), [] (const PresetFiles::Entry& a, const PresetFiles::Entry& b) {
        return a.file < b.file;
    });
    return entries;
}

bool isDefault (const PresetFiles::Entry& entry)
{
    return entry.name.equalsIgnoreCase ("Default" + Globals::PresetExtention);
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

bool store (const juce::File& presetsFolder, int width, int height, juce::StringArray* hiddenPresetsLeft)
{
    // Hidden presets go to the trash; where it cannot take one, the file stays: nobody named it.
    for (const auto& entry : presetFilesIn (presetsFolder))
        if (entry.name.startsWithChar ('.') && ! PresetFiles::moveToTrash (entry.file) && hiddenPresetsLeft != nullptr)
            hiddenPresetsLeft->add (entry.name);

    const auto files = presetFilesIn (presetsFolder);
    juce::MemoryBlock content;

    for (const auto& entry : files)
    {
        if (! isDefault (entry))
            continue;

        juce::MemoryBlock bytes;
        if (PresetFiles::readPreset (entry.file, bytes) == BoundedRead::Result::done)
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

    for (const auto& entry : files)
        if (isDefault (entry))
            written = (PresetFiles::replacePreset (entry.file, blob) == PresetFiles::Result::done) || written;

    return written;
}
} // namespace DefaultPresetSize
