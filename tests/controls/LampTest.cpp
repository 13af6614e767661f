/*
 * Drives the lamp's blink and ramp logic by calling timerCallback with its timer ids, then reads
 * the timers' intervals and the brightness target back. A poll reads the period from the lambda
 * and schedules onTimer; onTimer sets the target to 1000 and schedules offTimer; offTimer sets it
 * to 0 and schedules onTimer again.
 */
#include <gtest/gtest.h>

#include "controls/Lamp.h"

TEST (Lamp, BlinkPhasesFollowThePeriod)
{
    struct Case
    {
        float period;
        int firstOn, on, off;
    };
    // Intervals in ms: firstOn is half the period, and on plus off comes to about one period, e.g.
    // 357 + 142 for 0.5 s, 1448 + 4551 for 6 s, and 1500 each at 3 s.
    const Case cases[] = {
        { 0.1f, 50, 75, 25 },
        { 0.5f, 250, 357, 142 },
        { 1.0f, 500, 672, 327 },
        { 3.0f, 1500, 1500, 1500 },
        { 6.0f, 3000, 1448, 4551 },
    };

    for (const auto& c : cases)
    {
        float period = c.period;
        Lamp lamp ([&] {
            return period;
        });

        lamp.timerCallback (Lamp::pollTimer);
        EXPECT_EQ (lamp.getTimerInterval (Lamp::onTimer), c.firstOn) << c.period;
        EXPECT_FALSE (lamp.isTimerRunning (Lamp::offTimer));

        lamp.timerCallback (Lamp::onTimer);
        EXPECT_FALSE (lamp.isTimerRunning (Lamp::onTimer));
        EXPECT_EQ (lamp.getTimerInterval (Lamp::offTimer), c.on) << c.period;
        EXPECT_EQ (lamp.brightness.getTargetValue(), 1000.0);

        lamp.timerCallback (Lamp::offTimer);
        EXPECT_FALSE (lamp.isTimerRunning (Lamp::offTimer));
        EXPECT_EQ (lamp.getTimerInterval (Lamp::onTimer), c.off) << c.period;
        EXPECT_EQ (lamp.brightness.getTargetValue(), 0.0);

        // An unchanged period leaves the running cycle alone.
        lamp.timerCallback (Lamp::pollTimer);
        // The poll saw the same period, so the interval that offTimer set still stands.
        EXPECT_EQ (lamp.getTimerInterval (Lamp::onTimer), c.off);
    }
}

TEST (Lamp, SteadyAboveSixHundredBpmAndRamp)
{
    float period = 0.5f;
    Lamp lamp ([&] {
        return period;
    });
    lamp.timerCallback (Lamp::pollTimer);
    lamp.timerCallback (Lamp::onTimer);
    ASSERT_TRUE (lamp.isTimerRunning (Lamp::offTimer));

    // 0 < period < 0.1 s: lit for good, no blinking.
    period = 0.08f;
    // 0.08 s lies under 0.1 s, that is, above 600 beats per minute.
    lamp.timerCallback (Lamp::pollTimer);
    EXPECT_FALSE (lamp.isTimerRunning (Lamp::onTimer));
    EXPECT_FALSE (lamp.isTimerRunning (Lamp::offTimer));
    EXPECT_EQ (lamp.brightness.getTargetValue(), 1000.0);

    // The ramp skips 40 of its 100 steps a tick; the same target again does not restart it.
    lamp.timerCallback (Lamp::rampTimer);
    // One ramp tick from 0 towards 1000 moves 40 steps of 10.
    EXPECT_DOUBLE_EQ (lamp.brightness.getCurrentValue(), 400.0);
    lamp.timerCallback (Lamp::onTimer);
    // onTimer asks for the same 1000 target, which leaves the ramp where it stood.
    EXPECT_DOUBLE_EQ (lamp.brightness.getCurrentValue(), 400.0);
    lamp.timerCallback (Lamp::rampTimer);
    lamp.timerCallback (Lamp::rampTimer);
    // Two more ticks of 400 would pass 1200, so the value stops at the 1000 target.
    EXPECT_EQ (lamp.brightness.getCurrentValue(), 1000.0);

    // Ids outside 50 ... 53 do nothing.
    period = 2.0f;
    lamp.timerCallback (49);
    lamp.timerCallback (54);
    // The stored period is still the 0.08 read earlier, a float widened to double.
    EXPECT_EQ (lamp.period, (double) 0.08f);

    Lamp unset ({});
    // An empty std::function throws std::bad_function_call when the poll calls it.
    EXPECT_THROW (unset.timerCallback (Lamp::pollTimer), std::bad_function_call);
}
