#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Value texts and text readings of the parameters. Every text ignores the caller's maximum
// length: hosts that pass one must not get a shortened text.
namespace ParameterText
{
using TextFunction = std::function<juce::String (float, int)>;

/** The value with up to six significant digits, no trailing zeros, then suffix. */
TextFunction plain (juce::String suffix = {});

/** The value with exactly `decimals` digits after the point, then suffix. */
TextFunction fixed (int decimals, juce::String suffix = {});

/** "%" followed by the value with one decimal. */
juce::String percentFirst (float value, int maximumLength);

/** "ON" above 0.5, otherwise "OFF". */
juce::String onOff (float value, int maximumLength);

/** Hz below 1000, kHz with two decimals from 1000 on. */
juce::String frequencyToString (float value, int maximumLength);

/** The item at the value's whole part; "Unknown" for any value outside the items, NaN too. */
juce::String itemText (const juce::StringArray& items, float value);

/** The leading decimal number of the text (sign, digits, point, exponent); 0 when there is none. */
float numberReading (const juce::String& text);

/** A trailing "k" or "K" multiplies by 1000; everything else is the number reading. */
float stringToFrequency (const juce::String& text);

/** Minus the magnitude of the number reading: thresholds are typed without their sign. */
float stringToThreshold (const juce::String& text);
} // namespace ParameterText
