/*
 * Tests for a two-sided level meter that reads input and output RMS and peak through four
 * callbacks on each poll tick. Mode 0 shows the current peak and mode 1 shows a held RMS plus 3
 * dB. Any other mode shows nothing. Readings are clamped to the range -60 to +12, and a side turns
 * red once its peak reaches 0 dB. Each side has its own hold timer: a new maximum restarts it, and
 * once it expires the held figure falls to the current level over eleven polls.
 */
#include <gtest/gtest.h>

#include "editor/IOMeter.h"

namespace
{
struct Levels
{
    float inRms, inPeak, outRms, outPeak;
};

struct MeterFixture
{
    Levels levels { -60.0f, -60.0f, -60.0f, -60.0f };
    // Each callback reads the fixture's `levels`, so poll can change what the meter sees before it
    // fires.
    IOMeter meter {
        [this] {
            return levels.inRms;
        },
        [this] {
            return levels.inPeak;
        },
        [this] {
            return levels.outRms;
        },
        [this] {
            return levels.outPeak;
        },
    };

    // Fires the poll timer's callback directly, `times` times, instead of waiting on a real timer.
    void poll (const Levels& l, int times = 1)
    {
        levels = l;
        for (int i = 0; i < times; ++i)
            meter.timerCallback (IOMeter::pollTimer);
    }
};
} // namespace

TEST (IOMeter, ReadoutsByModeAndLevels)
{
    const auto white = juce::Colours::white;
    const auto red = juce::Colours::red;

    struct Case
    {
        const char* what;
        int mode;
        std::vector<Levels> polls;
        const char* inText;
        juce::Colour inColour;
        const char* outText;
        juce::Colour outColour;
    };

    // Before any poll both sides read -60. In held mode, silence at -60 RMS reads -60 + 3 = -57.
    const Case cases[] = {
        { "before any poll, held", 1, {}, "-60.0", white, "-60.0", white },
        { "before any poll, current", 0, {}, "-60.0", white, "-60.0", white },
        { "silence, held: RMS + 3", 1, { { -60, -60, -60, -60 } }, "-57.0", white, "-57.0", white },
        { "silence, current: the peak", 0, { { -60, -60, -60, -60 } }, "-60.0", white, "-60.0", white },
        { "peak at 0 dB turns red in held mode", 1, { { -20, 0, -20, -0.1f } }, "-17.0", red, "-17.0", white },
        { "peak at 0 dB turns red in current mode", 0, { { -20, 0, -20, -0.1f } }, "0.0", red, "-0.1", white },
        { "clamped above +12", 0, { { 30, 30, 30, 20 } }, "12.0", red, "12.0", red },
        { "clamped above +12, held", 1, { { 30, 30, 30, 20 } }, "12.0", red, "12.0", red },
        { "clamped below the floor", 0, { { -100, -100, -100, -100 } }, "-60.0", white, "-60.0", white },
        { "a lower level waits for the hold", 1, { { -10, -5, -20, -15 }, { -60, -60, -60, -60 } }, "-7.0", white, "-17.0", white },
        { "a higher level jumps at once", 1, { { -40, -40, -40, -40 }, { -10, -8, -30, -28 } }, "-7.0", white, "-27.0", white },
        { "another mode shows nothing", 2, { { -10, -5, -10, -5 } }, "", white, "", white },
    };

    for (const auto& c : cases)
    {
        MeterFixture f;
        f.meter.mode = c.mode;
        for (const auto& l : c.polls)
            f.poll (l);

        // false selects the input readout and true the output readout.
        const auto in = f.meter.getReadout (false);
        const auto out = f.meter.getReadout (true);
        EXPECT_EQ (in.text, c.inText) << c.what;
        EXPECT_EQ (in.colour, c.inColour) << c.what;
        EXPECT_EQ (out.text, c.outText) << c.what;
        EXPECT_EQ (out.colour, c.outColour) << c.what;
    }
}

TEST (IOMeter, HeldLevelFallsOverElevenPollsAfterTheHold)
{
    MeterFixture f;
    f.meter.mode = 1;
    // A new input maximum starts the input hold timer and clears its expired flag.
    f.poll ({ -10, -10, -60, -60 });
    EXPECT_TRUE (f.meter.isTimerRunning (IOMeter::inputHoldTimer));
    EXPECT_EQ (f.meter.inputHoldExpired, 0);

    // Within the hold the number stays.
    f.poll ({ -60, -60, -60, -60 }, 5);
    EXPECT_EQ (f.meter.getReadout (false).text, "-7.0");

    // Firing the hold timer's callback stops that timer and marks the hold expired.
    f.meter.timerCallback (IOMeter::inputHoldTimer);
    EXPECT_FALSE (f.meter.isTimerRunning (IOMeter::inputHoldTimer));
    EXPECT_EQ (f.meter.inputHoldExpired, 1);

    f.poll ({ -60, -60, -60, -60 }, 10);
    // The held -7 falls towards -57, a 50 dB span: -7 - 50 × 200/220 ≈ -52.45, which shows as
    // -52.5.
    EXPECT_EQ (f.meter.getReadout (false).text, "-52.5"); // 200 of 220 ramp steps
    // The eleventh poll completes the 220 steps.
    f.poll ({ -60, -60, -60, -60 });
    EXPECT_EQ (f.meter.getReadout (false).text, "-57.0");

    // The output side held its own level and expires on its own timer.
    EXPECT_EQ (f.meter.getReadout (true).text, "-57.0");
}

TEST (IOMeter, NewMaximumRestartsTheHold)
{
    MeterFixture f;
    f.meter.mode = 1;
    f.poll ({ -20, -20, -20, -20 });
    f.meter.timerCallback (IOMeter::outputHoldTimer);
    EXPECT_EQ (f.meter.outputHoldExpired, 1);

    // Output RMS -15 is a new maximum, so the hold restarts and the readout shows -15 + 3 = -12.
    f.poll ({ -20, -20, -15, -15 });
    EXPECT_EQ (f.meter.outputHoldExpired, 0);
    EXPECT_TRUE (f.meter.isTimerRunning (IOMeter::outputHoldTimer));
    EXPECT_EQ (f.meter.getReadout (true).text, "-12.0");
}

TEST (IOMeter, PaintsBothReadoutsInTheirHalves)
{
    MeterFixture f;
    f.meter.mode = 0;
    f.meter.setBounds (0, 0, 300, 35);
    // In mode 0 the input shows its -20 peak in white, and the output peak of 3 is past 0 dB, so
    // the output is drawn in red.
    f.poll ({ -20, -20, -20, 3 });

    juce::Image image (juce::Image::ARGB, 300, 35, true);
    {
        juce::Graphics g (image);
        f.meter.paintEntireComponent (g, false);
    }

    auto inkIn = [&] (int x0, int x1, bool wantRed) {
        int count = 0;
        for (int y = 0; y < 35; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // A pixel counts as red when its red channel is above 100 and its green below 50.
                // With wantRed false, any pixel that is not fully transparent counts.
                if (p.getAlpha() > 0 && (! wantRed || (p.getRed() > 100 && p.getGreen() < 50)))
                    ++count;
            }
        return count;
    };

    EXPECT_GT (inkIn (0, 120, false), 0);
    EXPECT_EQ (inkIn (0, 120, true), 0);
    EXPECT_EQ (inkIn (120, 180, false), 0); // nothing between the two readouts
    EXPECT_GT (inkIn (180, 300, true), 0);
}
