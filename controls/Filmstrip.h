#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/ImageStore.h"

namespace LAFs
{
/** An embedded PNG: its bytes and their count; null when a type has no image. Strips come from
    the image store, so every control of one kind shares one decoded strip; no data, or data that
    does not decode, gives a null strip. */
using EmbeddedImage = ImageStore::Embedded;

/** Cuts a vertical filmstrip into frameCount frames of equal height, top first. The frame height
    is the strip height divided in integer arithmetic, so a strip whose height is not a multiple
    loses its last rows. Frames are views of the strip's pixels, not copies; a null strip (or a
    strip too short for the count) gives null frames. */
inline juce::Array<juce::Image> cutFrames (const juce::Image& strip, int frameCount)
{
    juce::Array<juce::Image> frames;

    if (frameCount <= 0)
        return frames;

    const auto frameHeight = strip.getHeight() / frameCount;

    for (int i = 0; i < frameCount; ++i)
        frames.add (frameHeight > 0 ? strip.getClippedImage ({ 0, i * frameHeight, strip.getWidth(), frameHeight })
                                    : juce::Image());

    return frames;
}
} // namespace LAFs
