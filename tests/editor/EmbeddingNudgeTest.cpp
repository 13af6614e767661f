#include <gtest/gtest.h>

#include "editor/EmbeddingNudge.h"

#include <X11/Xlib.h>

#include <vector>

// A window held in a host's window, the host being a client of its own on the X server: whether
// the host has sized its window for it, and the nudge, which the host sees as two events.

namespace
{
struct HostWindow
{
    HostWindow()
    {
        if (display == nullptr)
            return;

        holder = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput (display, holder, SubstructureNotifyMask);
        XMapWindow (display, holder);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;

        XDestroyWindow (display, holder);
        XCloseDisplay (display);
    }

    // The widths the held windows were given since the last call, as the host sees them.
    std::vector<int> configuredWidths (int waitMs)
    {
        std::vector<int> widths;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

        do
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            XSync (display, False);

            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == ConfigureNotify && event.xconfigure.window != holder)
                    widths.push_back (event.xconfigure.width);
            }
        } while (juce::Time::getMillisecondCounter() < end);

        return widths;
    }

    Display* display = XOpenDisplay (nullptr);
    Window holder = 0;
};

struct Size
{
    int width, height;
};

Size sizeOf (Display* display, Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    return { attributes.width, attributes.height };
}
} // namespace

TEST (EmbeddingNudge, SeesHowTheHostHoldsTheWindowAndNudgesItByOnePixelAndBack)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    using Holding = EmbeddingNudge::Holding;
    HostWindow host;
    ASSERT_NE (host.display, nullptr);

    juce::Component plugin;
    plugin.setSize (300, 200);
    EXPECT_EQ (EmbeddingNudge::holding (plugin), Holding::noWindowYet);

    plugin.addToDesktop (0, (void*) host.holder);
    plugin.setVisible (true);
    ASSERT_NE (plugin.getPeer(), nullptr);
    const auto window = (Window) plugin.getPeer()->getNativeHandle();
    host.configuredWidths (100);

    // Held 1 x 1: the host sees the window one pixel wider, then as it was; it keeps its size.
    EXPECT_EQ (EmbeddingNudge::holding (plugin), Holding::unsized);
    EmbeddingNudge::nudge (plugin);
    EXPECT_EQ (host.configuredWidths (300), (std::vector<int> { 301, 300 }));
    EXPECT_EQ (sizeOf (host.display, window).width, 300);
    EXPECT_EQ (sizeOf (host.display, window).height, 200);
    EXPECT_EQ (plugin.getWidth(), 300);

    // Sized for the window, whole or in one direction (a host may show a part of it).
    struct Case
    {
        unsigned int width, height;
        Holding holding;
    };
    const Case cases[] { { 299, 199, Holding::unsized }, { 300, 150, Holding::sized }, { 250, 200, Holding::sized },
                         { 300, 200, Holding::sized }, { 400, 300, Holding::sized } };

    for (const auto& c : cases)
    {
        XResizeWindow (host.display, host.holder, c.width, c.height);
        host.configuredWidths (50);
        EXPECT_EQ (EmbeddingNudge::holding (plugin), c.holding) << c.width << " x " << c.height;
    }

    plugin.removeFromDesktop();
}

TEST (EmbeddingNudge, AWindowOfItsOwnNeedsNone)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    juce::Component window;
    window.setSize (300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (EmbeddingNudge::holding (window), EmbeddingNudge::Holding::sized);
    window.removeFromDesktop();
}
