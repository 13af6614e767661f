/*
 * Gives each browser test a processor and a browser built over a fresh presets folder, plus
 * helpers that write preset files from the processor's current state and read values back from the
 * state or from files. SetUp wipes the Orvanta folder and the settings file before building.
 * TearDown destroys the browser before the processor, then wipes both again, so no test sees files
 * left by another.
 */
#pragma once

#include <gtest/gtest.h>

#include "presets/MPresetManager.h"
#include "processor/PluginProcessor.h"
#include "state/ProductPaths.h"

#include <memory>
#include <utility>
#include <vector>

/** A processor with its browser over a fresh presets folder, and helpers that write preset
    files and read values back from the state and from files. */
class BrowserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing before building, and not only in TearDown, means a run that stopped mid-test
        // cannot leave presets or favourites for the next test.
        orvanta.deleteRecursively();
        ProductPaths::settingsFile().deleteFile();
        // ASSERT in SetUp ends the test here, before anything is built or written, unless the
        // presets folder has the expected path.
        ASSERT_TRUE (presets.getFullPathName().endsWith ("Documents/Orvanta/K480 Quillmoor/Presets"));
        processor = std::make_unique<PluginProcessor>();
        // The browser is given the processor, so it is built after it and destroyed before it.
        browser = std::make_unique<MPresetManager> (*processor);
        browser->setBounds (0, 0, 600, 304);
    }

    void TearDown() override
    {
        browser.reset();
        processor.reset();
        orvanta.deleteRecursively();
        ProductPaths::settingsFile().deleteFile();
    }

    // Runs the message loop for up to 30 ms so posted async updates and timers are delivered
    // before the test checks results.
    static void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    /** Writes a preset with the processor's current state, the regen value given and any extra
        entries, at a path relative to the presets folder (without the extension). */
    juce::File writePreset (const juce::String& relativeName,
                            float regenValue,
                            std::vector<std::pair<juce::String, juce::var>> entries = {})
    {
        // Starts from the processor's own blob, so the file carries every parameter and entry the
        // processor writes, and only the XML is edited.
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

        // Only children whose id equals the regen id exactly get the new value; if none matches,
        // the file keeps the processor's value.
        for (auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == PluginProcessor::pK482_regenSldr)
                child->setAttribute ("value", regenValue);

        // Each entry is appended as a new child with the id and the value as text, so an id
        // already present appears twice rather than being replaced.
        for (const auto& [id, value] : entries)
        {
            auto* entry = xml->createNewChildElement (Globals::pEXTRATree);
            entry->setAttribute ("id", id);
            entry->setAttribute ("value", value.toString());
        }

        // Emptied first, so the written blob holds only the edited XML and not the old state ahead
        // of it.
        blob.reset();
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);

        // For example, "Sub/Pad" becomes Pad plus the extension inside Sub, whose folder is
        // created first.
        const auto file = presets.getChildFile (relativeName + Globals::PresetExtention);
        file.getParentDirectory().createDirectory();
        // Deleted before appending, so an existing file is replaced rather than extended.
        file.deleteFile();
        EXPECT_TRUE (file.appendData (blob.getData(), blob.getSize())); // no temporary file: any name length works
        return file;
    }

    // The raw value is in the parameter's plain units, such as 4.5, not the 0 to 1 form.
    float regen() const { return processor->apvts.getRawParameterValue (PluginProcessor::pK482_regenSldr)->load(); }
    void setRegen (float value) { setParameter (PluginProcessor::pK482_regenSldr, value); }

    void setParameter (const juce::String& id, float value)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::var extra (const juce::String& id) const { return processor->getEXTRAState (id, Globals::pEXTRATree); }
    void setExtra (const juce::String& id, const juce::var& value) { processor->setEXTRAState (value, id, Globals::pEXTRATree); }

    static std::unique_ptr<juce::XmlElement> xmlOf (const juce::File& file)
    {
        juce::MemoryBlock blob;
        file.loadFileAsData (blob);
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    }

    /** The value attribute of the first child of a preset file whose id matches, or "". */
    static juce::String valueIn (const juce::File& file, const juce::String& id)
    {
        // A file that does not hold a state blob gives no XML, and so the empty text.
        if (auto xml = xmlOf (file))
            for (auto* child : xml->getChildIterator())
                if (child->getStringAttribute ("id").equalsIgnoreCase (id))
                    return child->getStringAttribute ("value");

        return {};
    }

    // Extra entries and parameters are both children with id and value attributes, so one lookup
    // serves both.
    static juce::String extraIn (const juce::File& file, const juce::String& id) { return valueIn (file, id); }
    static juce::String regenIn (const juce::File& file) { return valueIn (file, PluginProcessor::pK482_regenSldr); }

    juce::File orvanta = ProductPaths::sharedDocumentsFolder().getChildFile ("Orvanta");
    juce::File presets = ProductPaths::presetsFolder();
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<MPresetManager> browser;
};
