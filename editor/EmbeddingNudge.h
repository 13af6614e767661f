#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** For a window that a host holds in one of its own (an LV2 UI's parent, on X11). JUCE 7.0.5's
    LV2 host creates its holding window 1 x 1 and sizes it only as it handles the X events of the
    window it holds; it reads events only when its connection has new data, while its own round
    trips can move them into its queue unread, so that the plug-in shows through 1 x 1 for good.
    Where the holding window is still 1 x 1 a second after the plug-in's window appeared in it (a
    host sizes it in its own time: jalv.gtk3 within a tenth or so), this resizes the plug-in's
    window by one pixel and back, every tenth of a second until it is sized or ten seconds have
    passed: the events that sends are new data, and the host then handles its queue. A holding
    window of any other size is the host's choice (jalv.qt5 shows a part of the window) and is
    left alone. Both times are counted on the clock from when the window appeared, not in ticks,
    which a busy message thread delivers late and few. */
class EmbeddingNudge : private juce::ComponentListener,
                       private juce::Timer
{
public:
    /** Watches the window of the component's top-level peer, from when it has one. */
    explicit EmbeddingNudge (juce::Component& toWatch);
    ~EmbeddingNudge() override;

    enum class Holding
    {
        noWindowYet,
        unsized, // 1 x 1, as created and never sized
        sized    // any other size, whole or a part; also when nothing holds it, or no X display
    };

    /** How the window of the component's top-level peer is held. */
    static Holding holding (juce::Component& component);

    /** Resizes the window of the component's top-level peer by one pixel and back. */
    static void nudge (juce::Component& component);

    /** False once the host has sized its window or the nudges have ended: nothing more is done. */
    bool isWatching() const { return isTimerRunning(); }

    static constexpr int intervalMs = 100;
    static constexpr int graceMs = 1000;
    static constexpr int lastNudgeMs = 10000;

private:
    void componentParentHierarchyChanged (juce::Component&) override;
    void timerCallback() override;

    juce::Component& watched;
    juce::uint32 peerId = 0;  // of the window watched; 0 for none
    double appearedMs = 0.0; // on the high-resolution millisecond counter
};
