#pragma once

#include "processor/PluginProcessor.h"

// Helpers shared by the tests and the benchmarks.
namespace testsupport
{
/** Sets a parameter to a plain value as a host would, through the normalised value. */
void setPlain (PluginProcessor& processor, const juce::String& id, float plainValue);

/** The "busy" setting: ping-pong "L+R", ducking in both modules ("D+R", "DUCK", -30 dB) and
    the delay's noise on at -20 dB. */
void applyBusySetting (PluginProcessor& processor);

/** Seeds the noise of the delay's and the reverb's cores, so that renders repeat bit for bit. */
void seedNoise (PluginProcessor& processor);
} // namespace testsupport
