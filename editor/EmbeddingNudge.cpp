// The framework's X11 declarations; it reads this before any of its headers, on X11 only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/EmbeddingNudge.h"

EmbeddingNudge::EmbeddingNudge (juce::Component& toWatch) : watched (toWatch)
{
    watched.addComponentListener (this);
    componentParentHierarchyChanged (watched);
}

EmbeddingNudge::~EmbeddingNudge()
{
    stopTimer();
    watched.removeComponentListener (this);
}

// Called as the window appears, in the host's call that adds it (or as it goes, or another takes
// its place): the grace starts there. Nothing here may make an X round trip: one in that call
// sends the window's creation and mapping at once, while JUCE's LV2 host is in round trips of its
// own, and in a trial that host then left them unread at every opening.
void EmbeddingNudge::componentParentHierarchyChanged (juce::Component&)
{
    auto* peer = watched.getPeer();
    const auto id = peer != nullptr ? peer->getUniqueID() : 0;

    if (id == peerId)
        return;

    peerId = id;

    if (peer == nullptr)
    {
        stopTimer();
        return;
    }

    appearedMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (intervalMs);
}

void EmbeddingNudge::timerCallback()
{
    const auto state = holding (watched);
    const auto shownMs = juce::Time::getMillisecondCounterHiRes() - appearedMs;

    if (state != Holding::unsized || shownMs > lastNudgeMs)
        stopTimer();
    else if (shownMs >= graceMs)
        nudge (watched);
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
// The window's own attributes and its parent's; false where there are none to compare.
bool attributes (::Display* display, ::Window window, XWindowAttributes& own, XWindowAttributes& parentWindow)
{
    auto& x = *juce::X11Symbols::getInstance();
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;

    if (x.xQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;

    if (children != nullptr)
        x.xFree (children);

    return parent != 0 && parent != root && x.xGetWindowAttributes (display, window, &own) != 0
        && x.xGetWindowAttributes (display, parent, &parentWindow) != 0;
}
} // namespace

EmbeddingNudge::Holding EmbeddingNudge::holding (juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return Holding::noWindowYet;

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return Holding::sized;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes own {}, holder {};

    if (! attributes (display, (::Window) peer->getNativeHandle(), own, holder))
        return Holding::sized;

    // Only 1 x 1 is never the host's choice; any other size is, even one showing a part.
    return holder.width <= 1 && holder.height <= 1 ? Holding::unsized : Holding::sized;
}

void EmbeddingNudge::nudge (juce::Component& component)
{
    auto* peer = component.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (peer == nullptr || display == nullptr)
        return;

    auto& x = *juce::X11Symbols::getInstance();
    const auto window = (::Window) peer->getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes own {};

    if (x.xGetWindowAttributes (display, window, &own) == 0)
        return;

    x.xResizeWindow (display, window, (unsigned int) own.width + 1, (unsigned int) own.height);
    x.xResizeWindow (display, window, (unsigned int) own.width, (unsigned int) own.height);
    x.xFlush (display);
}
#else
EmbeddingNudge::Holding EmbeddingNudge::holding (juce::Component& component)
{
    return component.getPeer() == nullptr ? Holding::noWindowYet : Holding::sized;
}

void EmbeddingNudge::nudge (juce::Component&) {}
#endif
