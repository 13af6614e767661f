/*
 * Checks ExtraComponent, an overlay that polls a value on each timer tick and shows one frame of a
 * decoded strip. The value scales to a frame of the 151-frame strip. Values out of range and NaN
 * show nothing, and an unchanged value is read once and not stored again. The looping type ignores
 * its source, steps through its 200 frames by itself, and lets clicks reach what lies below.
 */
#include <gtest/gtest.h>

#include "controls/ExtraComponent.h"
#include "resources/ImageStore.h"

#include <limits>

TEST (ExtraComponent, ValuePicksTheFrame)
{
    struct Case
    {
        ExtraComponent::ComponentTypes type;
        float value;
        int frame; // -1: nothing drawn
    };
    // The frame is the value times 150, the last index, rounded as the side comments trace; any
    // result outside 0 to 150 gives -1.
    const Case cases[] = {
        { ExtraComponent::saturationType, 0.0f, 0 },
        { ExtraComponent::saturationType, 0.5f, 75 },
        { ExtraComponent::saturationType, 1.0f, 150 },
        { ExtraComponent::saturationType, 0.0033f, 0 },  // 0.495
        { ExtraComponent::saturationType, 0.00334f, 1 }, // 0.501
        { ExtraComponent::saturationType, 1.003f, 150 }, // 150.45
        { ExtraComponent::saturationType, 1.004f, -1 },  // 150.6: past the last frame
        { ExtraComponent::outputGainType, 1.01f, -1 },
        { ExtraComponent::outputGainType, -0.01f, -1 },
        { ExtraComponent::duckingType, std::numeric_limits<float>::quiet_NaN(), -1 },
        { ExtraComponent::duckingType, 0.25f, 38 }, // 37.5 rounds away from zero
    };

    for (const auto& c : cases)
    {
        float source = c.value;
        int calls = 0;
        ExtraComponent overlay (c.type, [&] {
            ++calls;
            return source;
        });
        // Decoding must finish before the frames are counted.
        ImageStore::finishAll();
        EXPECT_EQ (overlay.getNumFrames(), 151);

        overlay.timerCallback (0);
        EXPECT_EQ (overlay.frameIndex(), c.frame) << c.type << " " << c.value;

        // An unchanged value is read once a poll and not stored again.
        calls = 0;
        overlay.timerCallback (0);
        // c.value == c.value is false only for NaN, where two reads per poll are expected.
        EXPECT_EQ (calls, c.value == c.value ? 1 : 2);
    }
}

TEST (ExtraComponent, LoopingStripWrapsAfterOne)
{
    int calls = 0;
    ExtraComponent loop (ExtraComponent::loopingType, [&] {
        ++calls;
        return 0.0f;
    });
    ImageStore::finishAll();
    EXPECT_EQ (loop.getNumFrames(), 200);

    int ticks = 0, lastFrame = 0;
    bool stepsForward = true;
    // Ticks until the value wraps back to 0, with 1000 ticks as a bound if it never does; frames
    // must never step back before the wrap.
    do
    {
        loop.timerCallback (0);
        ++ticks;
        if (loop.value > 0.0f)
        {
            stepsForward = stepsForward && loop.frameIndex() >= lastFrame;
            lastFrame = loop.frameIndex();
        }
    } while (loop.value > 0.0f && ticks < 1000);

    EXPECT_TRUE (stepsForward);
    EXPECT_EQ (lastFrame, 199);
    // About one 30 ms tick per frame of the 200-frame strip before the wrap.
    EXPECT_NEAR (ticks * 30, 6000, 60); // about 6 s a loop at 30 ms a tick
    // The looping overlay never reads its source.
    EXPECT_EQ (calls, 0);

    // Clicks reach the knob below.
    juce::Component panel;
    panel.setBounds (0, 0, 100, 100);
    panel.setVisible (true);
    panel.addAndMakeVisible (loop);
    loop.setBounds (panel.getLocalBounds());
    // The point hits the panel, not the overlay that covers it.
    EXPECT_EQ (panel.getComponentAt (50, 50), &panel);
}
