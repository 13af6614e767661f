/*
 * Provides the parameters' value texts and text readings. plain and fixed return lambdas that copy
 * their decimals and suffix. numberReading scans the leading number by hand, then converts it with
 * std::from_chars, falling back to strtod only when the value is out of range. stringToFrequency
 * and stringToThreshold are built on numberReading.
 */
#include "ParameterText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ParameterText
{
TextFunction plain (juce::String suffix)
{
    return [suffix] (float v, int) {
        return juce::String (v) + suffix;
    };
}

TextFunction fixed (int decimals, juce::String suffix)
{
    return [decimals, suffix] (float v, int) {
        return juce::String (v, decimals) + suffix;
    };
}

juce::String percentFirst (float value, int)
{
    return "%" + juce::String (value, 1);
}

juce::String onOff (float value, int)
{
    return value > 0.5f ? "ON" : "OFF";
}

juce::String frequencyToString (float value, int)
{
    if (value < 1000.0f)
        return juce::String (value) + " Hz";

    return juce::String (value / 1000.0f, 2) + " kHz";
}

juce::String itemText (const juce::StringArray& items, float value)
{
    // Compared as a float first: converting a NaN or a value beyond int's range is undefined.
    if (! (value > -1.0f && value < (float) items.size()))
        return "Unknown";

    return items[(int) value];
}

float numberReading (const juce::String& text)
{
    const std::string s = text.toStdString();
    size_t i = 0;

    // Leading spaces, tabs and line breaks are skipped.
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
        ++i;

    const size_t start = i;
    auto isDigit = [&s] (size_t k) {
        return k < s.size() && s[k] >= '0' && s[k] <= '9';
    };

    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;

    size_t digits = 0;
    while (isDigit (i))
    {
        ++i;
        ++digits;
    }

    if (i < s.size() && s[i] == '.')
    {
        ++i;
        while (isDigit (i))
        {
            ++i;
            ++digits;
        }
    }

    // Text without a digit, such as "-", "." or "abc", reads as 0.
    if (digits == 0)
        return 0.0f;

    size_t end = i;

    // An exponent is taken only when at least one digit follows: "2e" reads 2, "2e3" reads 2000.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            ++k;
        if (isDigit (k))
        {
            while (isDigit (k))
                ++k;
            end = k;
        }
    }

    // from_chars does not take a leading '+', and is independent of the C locale.
    size_t from = start;
    // s[from] exists here: digits > 0 means at least one character was scanned.
    if (s[from] == '+')
        ++from;

    double result = 0.0;
    // Example: "1e999" is out of range for a double, so strtod saturates it to infinity.
    if (std::from_chars (s.data() + from, s.data() + end, result).ec == std::errc::result_out_of_range)
        result = std::strtod (s.substr (start, end - start).c_str(), nullptr); // saturates to ±inf or 0

    return (float) result;
}

float stringToFrequency (const juce::String& text)
{
    // "2.5k" reads 2.5 × 1000 = 2500; "2.5 k" also reads 2500, because numberReading stops at the
    // space.
    if (text.endsWithIgnoreCase ("k"))
        return numberReading (text.dropLastCharacters (1)) * 1000.0f;

    return numberReading (text);
}

float stringToThreshold (const juce::String& text)
{
    // "12" and "-12" both read -12.
    return -std::abs (numberReading (text));
}
} // namespace ParameterText
