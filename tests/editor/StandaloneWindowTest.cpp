#include <gtest/gtest.h>

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "state/ProductPaths.h"

// The framework's own Standalone window around the editor, as the Standalone program opens it:
// its settings keep the state between runs, saved when its close button is pressed.

namespace
{
juce::Rectangle<int> largestSize()
{
    const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    return { juce::jmax (1001, (int) ((float) area.getWidth() * 0.9f)), juce::jmax (609, (int) ((float) area.getHeight() * 0.9f)) };
}

class StandaloneWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        orvanta.deleteRecursively();
        previousWrapper = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    }

    void TearDown() override
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previousWrapper;
        orvanta.deleteRecursively();
    }

    /** Opens the window on the settings, as the program starts. */
    std::unique_ptr<juce::StandaloneFilterWindow> open()
    {
        return std::make_unique<juce::StandaloneFilterWindow> ("K480 Quillmoor", juce::Colours::black, &settings, false);
    }

    static juce::String editorSize (juce::StandaloneFilterWindow& window)
    {
        auto* editor = window.getAudioProcessor()->getActiveEditor();
        return editor != nullptr ? juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()) : "no editor";
    }

    juce::PropertySet settings;
    juce::File orvanta = ProductPaths::sharedDocumentsFolder().getChildFile ("Orvanta");
    juce::AudioProcessor::WrapperType previousWrapper {};
};
} // namespace

TEST_F (StandaloneWindow, OpensAtTheStoredSizeAndReopensAtTheSizeItWasClosedAt)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty() || largestSize().getWidth() < 1150
        || largestSize().getHeight() < 700)
        GTEST_SKIP() << "needs a screen of at least 1278 x 778";

    // A stored size within the 1.6 rule but off the panel's exact aspect.
    {
        PluginProcessor stored;
        stored.setEXTRAState (1120, Globals::pWindowWidth, Globals::pEXTRATree);
        stored.setEXTRAState (700, Globals::pWindowHeight, Globals::pEXTRATree);
        juce::MemoryBlock state;
        stored.getStateInformation (state);
        settings.setValue ("filterState", state.toBase64Encoding());
    }

    {
        auto window = open();
        EXPECT_EQ (editorSize (*window), "1120 x 700");

        // The user drags the window's corner; from then on the aspect holds.
        auto* editor = dynamic_cast<PluginEditor*> (window->getAudioProcessor()->getActiveEditor());
        ASSERT_NE (editor, nullptr);
        editor->getConstrainer()->setBoundsForComponent (editor, { 0, 0, 1150, 650 }, false, false, true, true);
        EXPECT_EQ (editorSize (*window), "1150 x 700");

        editor->timerCallback (4);
        window->pluginHolder->savePluginState(); // what the close button does, before the window goes
    }

    auto reopened = open();
    EXPECT_EQ (editorSize (*reopened), "1150 x 700");
}
