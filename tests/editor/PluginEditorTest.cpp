#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

TEST (PluginEditorWindow, SizeFromStateAndVersionEntry)
{
    struct Case
    {
        juce::var width, height;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        { 1001.0, 609.0, 1001, 609 },
        { 1400, 852, 1400, 852 }, // same aspect, larger
        { 1000, 400, 1001, 609 }, // wrong aspect
        { 0, 609, 1001, 609 },
        { "Invalid Tree!!", 609, 1001, 609 },
    };

    for (const auto& c : cases)
    {
        PluginProcessor processor;
        processor.setEXTRAState (c.width, Globals::pWindowWidth, Globals::pEXTRATree);
        processor.setEXTRAState (c.height, Globals::pWindowHeight, Globals::pEXTRATree);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (editor->getWidth(), c.expectedWidth) << c.width.toString();
        EXPECT_EQ (editor->getHeight(), c.expectedHeight) << c.height.toString();
    }

    PluginProcessor processor;
    processor.setEXTRAState (0, Globals::pVersion, Globals::pEXTRATree);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    }
    EXPECT_EQ (processor.previousVersion, "0");
    EXPECT_EQ (processor.getEXTRAState (Globals::pVersion, Globals::pEXTRATree).toString(), "2.5.2");
}
