#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "controls/Tapping.h"

#include <vector>

namespace
{
// Taps at the given times (ms from an arbitrary start) and returns the knob value after each.
std::vector<double> tap (Tapping& pad, juce::Slider* knob, std::initializer_list<double> times)
{
    double now = 0.0;
    pad.clock = [&now] {
        return now;
    };

    const auto event = controltest::mouseEventOn (pad);
    std::vector<double> values;

    for (auto t : times)
    {
        now = 100000.0 + t;
        pad.mouseDown (event);
        pad.mouseUp (event);
        values.push_back (knob != nullptr ? knob->getValue() : 0.0);
    }

    return values;
}
} // namespace

TEST (Tapping, TapsSetTheTargetAndTheTimeout)
{
    struct Case
    {
        bool outputMs;
        std::initializer_list<double> times;
        std::vector<double> knob; // after each tap
        int changes;              // notifications of the knob
        int timeout;              // ms, after the last tap
    };
    const Case cases[] = {
        { false, { 0, 500, 1000 }, { 60, 120, 120 }, 1, 750 },
        { true, { 0, 500, 1000 }, { 60, 500, 500 }, 1, 750 },
        { true, { 0, 400, 1000 }, { 60, 400, 500 }, 2, 750 }, // the average, not the last interval
        { false, { 0, 400, 1000 }, { 60, 150, 120 }, 2, 750 },
        { false, { 0, 50 }, { 60, 1000 }, 1, 75 }, // 1200 bpm, limited by the knob
        { false, { 0 }, { 60 }, 0, 3500 },
    };

    for (const auto& c : cases)
    {
        juce::Slider knob;
        knob.setRange (20.0, 1000.0);
        knob.setValue (60.0);
        knob.setEnabled (false); // written also while disabled
        int notifications = 0;
        knob.onValueChange = [&] {
            ++notifications;
        };

        Tapping pad (&knob, c.outputMs);
        EXPECT_EQ (tap (pad, &knob, c.times), c.knob);
        EXPECT_EQ (notifications, c.changes); // synchronous: counted without a message loop
        EXPECT_EQ (pad.getTimerInterval (Tapping::timeoutTimer), c.timeout);
    }
}

TEST (Tapping, TimeoutEndsTheSequence)
{
    juce::Slider knob;
    knob.setRange (0.0, 1000.0);
    Tapping pad (&knob, true);

    tap (pad, &knob, { 0, 300 });
    EXPECT_EQ (knob.getValue(), 300.0);

    pad.timerCallback (Tapping::timeoutTimer);
    EXPECT_FALSE (pad.isTimerRunning (Tapping::timeoutTimer));
    EXPECT_EQ (pad.tapCount, 0);
    EXPECT_EQ (pad.lastInterval, 300.0);

    // The next tap starts a new sequence and writes nothing; the one after measures afresh.
    EXPECT_EQ (tap (pad, &knob, { 5000, 5100 }), (std::vector<double> { 300, 100 }));

    // Without a knob the pad still measures.
    Tapping unbound (nullptr, false);
    tap (unbound, nullptr, { 0, 250, 750 });
    EXPECT_EQ (unbound.averageInterval, 375.0);
}

TEST (Tapping, HitRectangleAndGlow)
{
    Tapping pad (nullptr, false);
    pad.setSize (109, 90);

    // Before the owner sets the rectangle the pad takes no taps at all.
    for (auto [x, y] : { std::pair { 0, 0 }, { 54, 45 }, { 108, 89 } })
        EXPECT_FALSE (pad.hitTest (x, y)) << x << ", " << y;

    pad.hitRect[0] = pad.hitRect[1] = 0.15f;
    pad.hitRect[2] = pad.hitRect[3] = 0.7f;
    EXPECT_TRUE (pad.hitTest (17, 14));
    EXPECT_FALSE (pad.hitTest (16, 45)); // left edge at 16.35
    EXPECT_FALSE (pad.hitTest (54, 13)); // top edge at 13.5
    EXPECT_TRUE (pad.hitTest (92, 76));
    EXPECT_FALSE (pad.hitTest (93, 45));

    // Lit at construction, fading at 40 % of the distance per tick until it settles on 0.
    EXPECT_EQ (pad.pressSmoother.current, 1.0);
    pad.timerCallback (Tapping::glowTimer);
    EXPECT_NEAR (pad.pressSmoother.current, 0.6, 1.0e-7);
    for (int i = 0; i < 40; ++i)
        pad.timerCallback (Tapping::glowTimer);
    EXPECT_EQ (pad.pressSmoother.current, 0.0);

    const auto event = controltest::mouseEventOn (pad);
    pad.mouseDown (event);
    pad.timerCallback (Tapping::glowTimer);
    EXPECT_NEAR (pad.pressSmoother.current, 0.4, 1.0e-7);
    pad.mouseUp (event);
    pad.timerCallback (Tapping::glowTimer);
    EXPECT_NEAR (pad.pressSmoother.current, 0.24, 1.0e-7);
}
