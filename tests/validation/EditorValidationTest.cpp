#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "HostedPlugin.h"

#include <X11/Xlib.h>

#include <memory>

namespace validation
{
namespace
{
using EditorValidation = HostedPluginTest;

// The largest area that a window at the bottom of window's tree shows of itself, in root
// coordinates, as far as the windows that hold it let it: the plug-in's window, where the host
// holds it in windows of its own. origin is window's position, shown what its ancestors show of it.
juce::Rectangle<int> largestShownLeaf (Display* display, Window window, juce::Point<int> origin, juce::Rectangle<int> shown)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return {};

    juce::Rectangle<int> largest = count == 0 ? shown : juce::Rectangle<int>();

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes child {};
        if (XGetWindowAttributes (display, children[i], &child) == 0 || child.map_state != IsViewable)
            continue;

        const auto childOrigin = origin + juce::Point<int> (child.x, child.y);
        const auto leaf = largestShownLeaf (display, children[i], childOrigin,
                                            shown.getIntersection ({ childOrigin.x, childOrigin.y, child.width, child.height }));

        if (leaf.getWidth() * leaf.getHeight() > largest.getWidth() * largest.getHeight())
            largest = leaf;
    }

    if (children != nullptr)
        XFree (children);

    return largest;
}

juce::Rectangle<int> largestShownLeaf (Display* display, Window window)
{
    XWindowAttributes attributes {};
    int x = 0, y = 0;
    Window child = 0;

    if (XGetWindowAttributes (display, window, &attributes) == 0
        || XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
        return {};

    return largestShownLeaf (display, window, { x, y }, { x, y, attributes.width, attributes.height });
}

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

// Each time the host opens the window, it shows the plug-in's whole. JUCE's LV2 host sizes the
// window it holds the plug-in's in only as it reads the X events of that window, which its own
// round trips can leave unread: it held it 1 x 1 for good in about one opening in three (from one
// in twenty to three in five, run to run).
TEST_P (EditorValidation, HostShowsTheEditorWholeEachTimeItOpens)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    // A connection of its own, as a person's screen would be: it reads nothing of the host's.
    const std::unique_ptr<Display, decltype (&XCloseDisplay)> display (XOpenDisplay (nullptr), &XCloseDisplay);
    ASSERT_NE (display, nullptr);

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    for (int open = 0; open < 10; ++open)
    {
        SCOPED_TRACE (::testing::Message() << "opening " << open);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        juce::DocumentWindow window ("host", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);

        const auto hostWindow = (Window) window.getPeer()->getNativeHandle();
        juce::Rectangle<int> shown;

        for (int waitedMs = 0; waitedMs < 3000 && shown.getWidth() * shown.getHeight() < 1001 * 609; waitedMs += 50)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            shown = largestShownLeaf (display.get(), hostWindow);
        }

        EXPECT_EQ (shown.getWidth(), 1001);
        EXPECT_EQ (shown.getHeight(), 609);

        // JUCE's host answers the resize with a call of its own, queued with a pointer to its
        // window's embedding: closing at once would leave that call to a deleted one.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        window.clearContentComponent();
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorValidation, ::testing::Values (Format::vst3, Format::lv2), formatTestName);
} // namespace
} // namespace validation
