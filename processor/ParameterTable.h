#pragma once

#include "processor/ParameterText.h"
#include "processor/PluginProcessor.h"

#include <functional>
#include <type_traits>
#include <vector>

// The one list of the processor's parameters, in layout order. Everything else about a
// parameter (its place in the layout, its value member, its enable flag, what a change of it
// sets off) is derived from its row.
namespace ParameterTable
{
enum class Kind
{
    number, // juce::AudioParameterFloat
    toggle, // juce::AudioParameterBool
    choice  // juce::AudioParameterChoice
};

// What a change of the parameter sets off in parameter handling, one list per part of the chain.
enum class GlobalChange
{
    bypass,
    oversampling,
    power,
    processingType,
    outputGain,
    outputSaturation,
    outputMix,
    mixType,
    mainOut,
    reset
};

enum class DelayChange
{
    timing,
    regen,
    filters,
    modDepth,
    modRate,
    texture,
    noiseLevel,
    noiseOn,
    bbdType,
    saturation,
    phase,
    mix,
    input,
    output
};

enum class ReverbChange
{
    timing,
    damping,
    decay,
    diffusion,
    plateSize,
    saturation,
    filters,
    input,
    output,
    mix
};

enum class DuckingChange
{
    threshold,
    release,
    attack,
    knee,
    ratio,
    mode,
    position
};

struct Change
{
    enum class Part
    {
        none,    // the value member alone ("InfoDump", "Polarity Flip", "Module Order")
        readout, // "GR": shown to the host, never applied
        global,
        delay,
        reverb,
        ducking
    };

    Change() = default;
    Change (GlobalChange c) : part (Part::global), what ((int) c) {}
    Change (DelayChange c) : part (Part::delay), what ((int) c) {}
    Change (ReverbChange c) : part (Part::reverb), what ((int) c) {}
    Change (DuckingChange c) : part (Part::ducking), what ((int) c) {}
    static Change readout() { return Change (Part::readout); }

    bool operator== (const Change& other) const { return part == other.part && what == other.what; }

    Part part = Part::none;
    int what = 0;

private:
    explicit Change (Part p) : part (p) {}
};

// Slots of PluginProcessor::enableFlags: a control the editor disables makes its parameter act
// as if at its neutral value.
enum EnableFlag
{
    flagOffsetL,
    flagOffsetR,
    flagTexture,
    flagModDepth,
    flagBbdSat,
    flagBbdLpf,
    flagBbdHpf,
    flagBbdBw,
    flagPreDelay,
    flagDamping,
    flagRevSat,
    flagRevLpf,
    flagRevHpf,
    flagRevBandWidth,
    flagSat,
    numEnableFlags,
    noFlag = -1
};

static_assert (std::extent_v<decltype (PluginProcessor::enableFlags)> == numEnableFlags,
               "PluginProcessor::enableFlags has one slot per flag");

// Ranges of the filter controls. A filter whose control is disabled stands at the end of its range
// that lets everything through.
struct FilterRange
{
    float minimum, maximum;
};

inline constexpr FilterRange bbdLpfRange { 1000.0f, 20000.0f };
inline constexpr FilterRange bbdHpfRange { 5.0f, 1000.0f };
inline constexpr FilterRange revLpfRange { 1000.0f, 10000.0f };
inline constexpr FilterRange revHpfRange { 10.0f, 1000.0f };

// Texts that need the processor itself.
enum class Bound
{
    none,
    clockRate, // the display unit is an EXTRA entry
    mixType    // the names are PluginProcessor::mixTypeNames
};

struct Row
{
    const juce::String& id;
    const char* name;
    juce::Atomic<float> PluginProcessor::*value;
    Kind kind;
    Change change;
    float minimum, maximum, step, skew;
    ParameterText::TextFunction text;
    std::function<float (const juce::String&)> reading;
    EnableFlag enableFlag = noFlag;
    Bound bound = Bound::none;
    const juce::StringArray* choices = nullptr;
    bool aaxOnly = false;
};

const std::vector<Row>& rows();

// The row of a parameter ID (exact match), or nullptr; a lookup in a map built once.
const Row* find (const juce::String& id);

// The row whose enable flag has this ID, compared ignoring case, or nullptr.
const Row* findEnableable (const juce::String& id);
} // namespace ParameterTable
