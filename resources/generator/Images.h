#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace images
{
/** One embedded image: its resource number, exact size and frame count, and how to draw it. */
struct Resource
{
    int id;
    int width, height, frames;
    std::function<juce::Image()> draw;
};

/** Every image of the interface, in resource order. The font (64) is embedded as it is. */
std::vector<Resource> inventory();

/** The part of an image that is the same in every frame (scale marks, fader tracks, unlit meter
    segments, the emblem's rings): the backgrounds print it under the strip, which leaves it out,
    so no frame repeats it. area is where the editor draws one frame of the strip. */
void printStaticPart (juce::Graphics&, int id, juce::Rectangle<float> area);

/** The full editor background; reverbFirst swaps the two module panels. */
juce::Image background (bool reverbFirst);

constexpr int fontResource = 64;
} // namespace images
