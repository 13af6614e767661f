// Writes the seed corpora of the fuzz targets, each input made by the product's own code:
// quillmoor_fuzz_seeds <folder> fills <folder>/<target>/ for every target.

#include "processor/PluginProcessor.h"
#include "support/TempHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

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
        && writeSeeds (out.getChildFile ("default_preset"), states);

    if (! ok)
        std::fprintf (stderr, "cannot write the seeds into %s\n", out.getFullPathName().toRawUTF8());

    return ok ? 0 : 1;
}
