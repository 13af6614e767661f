// The framework's X11 declarations; it reads this before any of its headers, on X11 only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/EmbeddingNudge.h"

EmbeddingNudge::EmbeddingNudge (juce::Component& component) : watched (component)
{
    startTimer (intervalMs);
}

EmbeddingNudge::~EmbeddingNudge()
{
    stopTimer();
}

void EmbeddingNudge::timerCallback()
{
    const auto state = holding (watched);

    if (state == Holding::noWindowYet)
        return;

    shownMs += intervalMs;

    if (state == Holding::sized || shownMs > lastNudgeMs)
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

    // A host that took the window's width or height has sized its own for it, if only for a part.
    return holder.width < own.x + own.width && holder.height < own.y + own.height ? Holding::unsized : Holding::sized;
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
