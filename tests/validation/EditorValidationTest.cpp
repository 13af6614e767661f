#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "HostedPlugin.h"

namespace validation
{
namespace
{
using EditorValidation = HostedPluginTest;

// The host opens the plug-in's window in a window of its own, at the size the plug-in asks for;
// closed and opened again, when every image is already decoded and the editor is built at once,
// the window asks for that size again.
TEST_P (EditorValidation, HostOpensTheEditorAtItsSize)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    for (const auto* open : { "first open", "reopen" })
    {
        SCOPED_TRACE (open);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        juce::DocumentWindow window ("host", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

        EXPECT_EQ (editor->getWidth(), 1001);
        EXPECT_EQ (editor->getHeight(), 609);

        window.clearContentComponent();
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorValidation, ::testing::Values (Format::vst3, Format::lv2), formatTestName);
} // namespace
} // namespace validation
