#include <gtest/gtest.h>

#include "editor/EmbeddingNudge.h"

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <vector>

// A window held in a host's window, the host being a client of its own on the X server: whether
// the host has sized its window for it, and the nudge, which the host sees as two events.

namespace
{
struct HostWindow
{
    explicit HostWindow (unsigned int width = 1, unsigned int height = 1)
    {
        if (display == nullptr)
            return;

        holder = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, width, height, 0, 0, 0);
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

    // Runs the message loop, reading the widths the held windows are given as the host sees them,
    // until done says so or 10 s have passed. Answers done's last answer.
    bool runUntil (const std::function<bool()>& done)
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            XSync (display, False);

            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == ConfigureNotify && event.xconfigure.window != holder)
                {
                    widths.push_back (event.xconfigure.width);

                    if (nudgedAtMs == 0.0 && event.xconfigure.width == nudgedWidth)
                        nudgedAtMs = juce::Time::getMillisecondCounterHiRes();
                }
            }
        }

        return true;
    }

    // Whether the widths read so far hold the nudge: one pixel wider, then as it was.
    bool sawNudge() const
    {
        for (size_t i = 0; i + 1 < widths.size(); ++i)
            if (widths[i] == nudgedWidth && widths[i + 1] == nudgedWidth - 1)
                return true;

        return false;
    }

    Display* display = XOpenDisplay (nullptr);
    Window holder = 0;
    std::vector<int> widths;
    double nudgedAtMs = 0.0; // when the host first read a nudge, on the high-resolution counter
    static constexpr int nudgedWidth = 301;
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

// The plug-in's 300 x 200 window appearing in the host's, watched from before, as the editor does.
struct Embedded
{
    Embedded (unsigned int holderWidth, unsigned int holderHeight) : host (holderWidth, holderHeight)
    {
        plugin.setSize (300, 200);
        nudge = std::make_unique<EmbeddingNudge> (plugin);
        appearedMs = juce::Time::getMillisecondCounterHiRes();
        plugin.addToDesktop (0, (void*) host.holder);
        plugin.setVisible (true);
    }

    ~Embedded()
    {
        nudge.reset();
        plugin.removeFromDesktop();
    }

    // Holds the message thread, as a busy machine does, until the grace has passed on the clock.
    void holdMessageThreadPastTheGrace() const
    {
        while (juce::Time::getMillisecondCounterHiRes() - appearedMs <= EmbeddingNudge::graceMs)
            juce::Thread::sleep (10);
    }

    HostWindow host;
    juce::Component plugin;
    std::unique_ptr<EmbeddingNudge> nudge;
    double appearedMs = 0.0;
};

bool hasDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }
} // namespace

TEST (EmbeddingNudge, SeesHowTheHostHoldsTheWindowAndNudgesItByOnePixelAndBack)
{
    if (! hasDisplay())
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

    // Held 1 x 1: the host sees the window one pixel wider, then as it was; it keeps its size.
    EXPECT_EQ (EmbeddingNudge::holding (plugin), Holding::unsized);
    EmbeddingNudge::nudge (plugin);
    EXPECT_TRUE (host.runUntil ([&] { return host.sawNudge(); }));
    EXPECT_EQ (sizeOf (host.display, window).width, 300);
    EXPECT_EQ (sizeOf (host.display, window).height, 200);
    EXPECT_EQ (plugin.getWidth(), 300);

    // Any size but 1 x 1 is the host's choice: for the whole window, one direction of it, or a
    // part smaller both ways (as jalv.qt5 holds the editor).
    struct Case
    {
        unsigned int width, height;
        Holding holding;
    };
    const Case cases[] { { 299, 199, Holding::sized }, { 1, 200, Holding::sized }, { 300, 1, Holding::sized },
                         { 2, 2, Holding::sized },     { 300, 150, Holding::sized }, { 250, 200, Holding::sized },
                         { 300, 200, Holding::sized }, { 400, 300, Holding::sized }, { 1, 1, Holding::unsized } };

    for (const auto& c : cases)
    {
        XResizeWindow (host.display, host.holder, c.width, c.height);
        XSync (host.display, False);
        EXPECT_EQ (EmbeddingNudge::holding (plugin), c.holding) << c.width << " x " << c.height;
    }

    plugin.removeFromDesktop();
}

// Held 1 x 1, the window is nudged once a second has passed on the clock since it appeared, and
// no more once the host sizes its window. A message thread held past that second (as on a busy
// machine, where the ticks come late and few) still nudges once it runs again.
TEST (EmbeddingNudge, NudgesAWindowHeldOneByOneASecondAfterItAppearedOnTheClock)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    for (const bool busy : { false, true })
    {
        SCOPED_TRACE (busy ? "message thread held past the second" : "message thread free");
        Embedded embedded (1, 1);
        auto& host = embedded.host;
        ASSERT_NE (host.display, nullptr);

        if (busy)
            embedded.holdMessageThreadPastTheGrace();

        ASSERT_TRUE (host.runUntil ([&] { return host.nudgedAtMs != 0.0; }));
        EXPECT_GE (host.nudgedAtMs - embedded.appearedMs, EmbeddingNudge::graceMs);
        EXPECT_TRUE (host.runUntil ([&] { return host.sawNudge(); }));

        XResizeWindow (host.display, host.holder, 300, 200);
        XSync (host.display, False);
        EXPECT_TRUE (host.runUntil ([&] { return ! embedded.nudge->isWatching(); }));
    }
}

// A holding window the host has given a size, whatever it is, is never nudged: smaller than the
// window both ways (as jalv.qt5 shows a part of the editor), its size, or larger; nor when the
// first look comes after the grace.
TEST (EmbeddingNudge, NeverNudgesAWindowTheHostHasGivenASize)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    for (const auto size : { Size { 280, 180 }, Size { 300, 200 }, Size { 640, 480 } })
    {
        SCOPED_TRACE (::testing::Message() << size.width << " x " << size.height);
        Embedded embedded ((unsigned int) size.width, (unsigned int) size.height);
        ASSERT_NE (embedded.host.display, nullptr);

        // It stops watching at its first look: nothing can nudge after that.
        embedded.holdMessageThreadPastTheGrace();
        EXPECT_TRUE (embedded.host.runUntil ([&] { return ! embedded.nudge->isWatching(); }));
        EXPECT_EQ (embedded.host.nudgedAtMs, 0.0);
        EXPECT_FALSE (embedded.host.sawNudge());
    }
}

TEST (EmbeddingNudge, AWindowOfItsOwnNeedsNone)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    juce::Component window;
    window.setSize (300, 200);
    window.addToDesktop (0);
    window.setVisible (true);

    EXPECT_EQ (EmbeddingNudge::holding (window), EmbeddingNudge::Holding::sized);
    window.removeFromDesktop();
}
