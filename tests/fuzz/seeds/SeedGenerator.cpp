// Writes the seed corpora of the fuzz targets, each input made by the product's own code:
// quillmoor_fuzz_seeds <folder> fills <folder>/<target>/ for every target.

#include "presets/MListBox.h"
#include "presets/MTreeView.h"
#include "processor/PluginProcessor.h"
#include "state/ProductPaths.h"
#include "support/TempHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>

namespace
{
juce::MemoryBlock stateOf (PluginProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void setPlain (PluginProcessor& processor, const juce::String& id, float plain)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** State blobs: the Default as a new instance writes it, an edited Default, and a preset that
    carries every EXTRA entry with the kinds of values the editor and browser store. */
juce::Array<juce::MemoryBlock> stateSeeds()
{
    juce::Array<juce::MemoryBlock> seeds;
    PluginProcessor processor;
    seeds.add (stateOf (processor));

    setPlain (processor, PluginProcessor::pK482_regenSldr, 4.5f);
    setPlain (processor, PluginProcessor::pK482_clockRateSldr, 90.0f);
    setPlain (processor, PluginProcessor::pOsButton, 1.0f);
    processor.setEXTRAState (1200, Globals::pWindowWidth, Globals::pEXTRATree);
    processor.setEXTRAState (730, Globals::pWindowHeight, Globals::pEXTRATree);
    seeds.add (stateOf (processor));

    processor.setEXTRAState ("Sub/Lead", Globals::pPresetName, Globals::pEXTRATree);
    processor.setEXTRAState ("2.5.2", Globals::pVersion, Globals::pEXTRATree);
    processor.setEXTRAState (1, Globals::pRedDotState, Globals::pEXTRATree);
    processor.setEXTRAState (true, Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    processor.setEXTRAState (false, Globals::pIOMeterMode, Globals::pEXTRATree);
    seeds.add (stateOf (processor));
    return seeds;
}

/** Drag inputs as the tree's harness reads them (a first byte for the form, then lines, "@" for
    the presets folder): a folder row's description, the list's description of two rows, and
    paths dropped from outside, one of them a Default. */
juce::Array<juce::MemoryBlock> dragSeeds()
{
    const auto presets = ProductPaths::presetsFolder();
    const auto sub = presets.getChildFile ("Sub");
    presets.getChildFile ("Lead" + Globals::PresetExtention).create();
    sub.getChildFile ("Pad" + Globals::PresetExtention).create();

    auto line = [&] (const juce::String& text) {
        return text.replace (presets.getFullPathName(), "@") + "\n";
    };

    auto seed = [] (char form, const juce::String& lines) {
        juce::MemoryBlock bytes (&form, 1);
        bytes.append (lines.toRawUTF8(), lines.getNumBytesAsUTF8());
        return bytes;
    };

    juce::Array<juce::MemoryBlock> seeds;

    MTreeViewItem folderRow (sub, nullptr);
    const auto dir = folderRow.getDragSourceDescription();
    seeds.add (seed (0, line (dir["kind"]) + line (dir["path"])));

    MListBoxModel list;
    list.setDirectory (presets);
    list.setDirectory (sub);
    juce::SparseSet<int> rows;
    rows.addRange ({ 0, 2 });
    list.files.add (presets.getChildFile ("Lead" + Globals::PresetExtention));
    const auto files = list.getDragSourceDescription (rows);
    juce::String lines = line (files["kind"]);

    for (const auto& path : *files["paths"].getArray())
        lines += line (path);

    seeds.add (seed (1, lines));
    seeds.add (seed (3, line (presets.getChildFile ("Lead" + Globals::PresetExtention).getFullPathName()) + line (presets.getChildFile ("Default" + Globals::PresetExtention).getFullPathName())));
    return seeds;
}

/** Names as a user types them: plain, padded, with a dot part, hidden, with separators and
    reserved characters, and past the length limit with an extension. */
juce::Array<juce::MemoryBlock> nameSeeds()
{
    juce::Array<juce::MemoryBlock> seeds;

    for (const auto* typed : { "Lead", "  Pad 1.5  ", "..hidden", "Sub/../Lead", "a:b*c?\"d\"<e>|f\\g", "Stra\xc3\x9f\x65 \xe2\x98\x85" })
        seeds.add (juce::MemoryBlock (typed, std::strlen (typed)));

    const auto longName = juce::String::repeatedString ("Long name ", 15) + ".K480Preset";
    seeds.add (juce::MemoryBlock (longName.toRawUTF8(), longName.getNumBytesAsUTF8()));
    return seeds;
}

/** Favourites settings files as the framework writes them with the browser's options, "@@" for
    the presets folder: two presets, one of them missing; line ends of either kind with blank
    lines and a repeat in other letter case; a name holding a line break, stored encoded; no
    favourites; and another key beside them. */
juce::Array<juce::MemoryBlock> settingsSeeds()
{
    const auto presetsPath = ProductPaths::presetsFolder().getFullPathName();
    const auto lead = presetsPath + "/Lead" + Globals::PresetExtention;
    const auto pad = presetsPath + "/Sub/Pad" + Globals::PresetExtention;
    const auto gone = presetsPath + "/Gone" + Globals::PresetExtention;
    const auto lineBreak = PresetSettingsFile::joinFavourites (juce::StringArray ("/Line\nBreak" + Globals::PresetExtention));
    juce::Array<juce::MemoryBlock> seeds;

    for (const auto& value : { lead + "\n" + gone, pad + "\r\n\r\n  \n" + lead + "\r" + pad.toUpperCase(), lineBreak + "\n" + lead, juce::String() })
    {
        for (const bool otherKey : { false, true })
        {
            const auto file = ProductPaths::settingsFile();
            file.deleteFile();
            {
                juce::PropertiesFile settings (ProductPaths::settingsFileOptions());
                settings.setValue (PresetSettingsFile::favouritesKey, value);

                if (otherKey)
                    settings.setValue ("anotherKey", pad);
            }

            const auto text = file.loadFileAsString().replace (presetsPath, "@@");
            seeds.add (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }
    }

    return seeds;
}

bool writeSeeds (const juce::File& folder, const juce::Array<juce::MemoryBlock>& seeds)
{
    if (! folder.createDirectory())
        return false;

    for (int i = 0; i < seeds.size(); ++i)
        if (! folder.getChildFile ("seed-" + juce::String (i)).replaceWithData (seeds[i].getData(), seeds[i].getSize()))
            return false;

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }

    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! testsupport::enterCheckedTempHome ([] {
            return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName().toStdString();
        }))
        return 2;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto states = stateSeeds();

    const bool ok = writeSeeds (out.getChildFile ("state"), states)
        && writeSeeds (out.getChildFile ("default_preset"), states)
        && writeSeeds (out.getChildFile ("drag_description"), dragSeeds())
        && writeSeeds (out.getChildFile ("preset_file"), states)
        && writeSeeds (out.getChildFile ("legal_name"), nameSeeds())
        && writeSeeds (out.getChildFile ("settings_file"), settingsSeeds());

    if (! ok)
        std::fprintf (stderr, "cannot write the seeds into %s\n", out.getFullPathName().toRawUTF8());

    return ok ? 0 : 1;
}
