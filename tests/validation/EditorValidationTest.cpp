#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "HostedPlugin.h"

#include <memory>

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
        showEditor (window, *editor, editorSize);

        EXPECT_EQ (editor->getWidth(), 1001);
        EXPECT_EQ (editor->getHeight(), 609);

        closeEditor (*plugin, window, editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}

// Each time the host opens the window, it shows the plug-in's whole. JUCE's LV2 host sizes the
// window it holds the plug-in's in only as it reads the X events of that window, which its own
// round trips can leave unread: it held it 1 x 1 for good in about one opening in three (from one
// in twenty to three in five, run to run).
TEST_P (EditorValidation, HostShowsTheEditorWholeEachTimeItOpens)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    for (int open = 0; open < 10; ++open)
    {
        SCOPED_TRACE (::testing::Message() << "opening " << open);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        juce::DocumentWindow window ("host", juce::Colours::black, 0);
        const auto shown = showEditor (window, *editor, editorSize);

        EXPECT_EQ (shown.getWidth(), 1001);
        EXPECT_EQ (shown.getHeight(), 609);

        closeEditor (*plugin, window, editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorValidation, ::testing::Values (Format::vst3, Format::lv2), formatTestName);
} // namespace
} // namespace validation
