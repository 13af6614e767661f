#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <ostream>
#include <random>

namespace validation
{
enum class Format
{
    vst3,
    lv2
};

inline const char* formatName (Format f) { return f == Format::vst3 ? "VST3" : "LV2"; }
inline std::ostream& operator<< (std::ostream& os, Format f) { return os << formatName (f); }
inline std::string formatTestName (const ::testing::TestParamInfo<Format>& test) { return formatName (test.param); }

/** Loads a fresh instance of the built plug-in through JUCE's hosting of the given format.
    Call on the message thread. Answers nullptr and fills error when the plug-in cannot load. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format format, double sampleRate, int blockSize,
                                                       juce::String& error);

/** The ID under which the host knows a parameter. */
juce::String hostedParameterId (juce::AudioProcessorParameter& parameter);

/** True when the hosted parameter is the plug-in's parameter with the given ID. */
bool isParameter (juce::AudioProcessorParameter& parameter, const juce::String& id);

/** Finds a hosted parameter by the plug-in's parameter ID, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& id);

/** Sets a normalised value the way a host does, with begin/end gestures. */
void setParameter (juce::AudioProcessorParameter& parameter, float normalisedValue);

/** Sets a plug-in parameter, found by ID, to a normalised value. Answers false when the ID is unknown. */
bool setParameterNormalised (juce::AudioProcessor& plugin, const juce::String& id, float normalisedValue);

/** True for the plug-in's own parameters; false for controls the hosting layer adds (LV2's
    "enabled" port, which the LV2 wrapper maps onto the plug-in's bypass). */
bool isPluginParameter (juce::AudioProcessorParameter& parameter);

/** Bypasses the plug-in the way the format's hosts do. */
void setBypass (juce::AudioProcessor& plugin, bool bypassed);

/** Sets a parameter with a linear range [minimum, maximum] to a plain value. */
bool setPlain (juce::AudioProcessor& plugin, const juce::String& id, float plain, float minimum, float maximum);

/** The component part of a state that JUCE's VST3 hosting wrote: what a VST3 host hands the
    component's setState. Empty for any other state. */
juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& hostState);

/** Hands a hosted VST3's component that part, as a VST3 host does, without JUCE's hosting (which
    takes its message manager's lock around a restore). False for a plug-in that is no VST3. */
bool setVst3ComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentState);

/** A demanding setting: oversampling, ping-pong, ducking inside both modules, noise on. */
void applyBusySetting (juce::AudioProcessor& plugin);

/** Sets every parameter to a random normalised value. */
void randomiseAllParameters (juce::AudioProcessor& plugin, std::mt19937& random);

/** Fills every channel with uniform noise in [-level, level]. */
void fillNoise (juce::AudioBuffer<float>& buffer, std::mt19937& random, float level = 1.0f);

/** Describes the first sample that is NaN, infinite or subnormal, or answers an empty text. */
juce::String findBadSample (const juce::AudioBuffer<float>& buffer);

/** Runs one block through the plug-in with an empty MIDI buffer. */
void process (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer);

/** The description (dsp.ttl) of the built LV2 bundle, or an empty text. */
juce::String lv2Description();

/** The statement of the LV2 description that describes one parameter, or an empty text. */
juce::String lv2ParameterBlock (const juce::String& description, const juce::String& parameterId);

/** The size of the plug-in's editor as it first opens. */
inline constexpr juce::Point<int> editorSize { 1001, 609 };

/** Shows the plug-in's editor in window as a host does, and runs the host's message loop until the
    plug-in's own window, of the given size, shows whole on screen (15 s at most). Answers the largest
    area of a window at the bottom of the host window's tree that shows: the plug-in's window. */
juce::Rectangle<int> showEditor (juce::DocumentWindow& window, juce::AudioProcessorEditor& editor, juce::Point<int> size);

/** Closes the plug-in's editor that window shows, as a host closes it, once the host has run what
    it queued for its embedding. JUCE 7.0.5's LV2 hosting answers a resize of the window it
    embeds with a queued call holding a raw pointer to its embedding, and does not cancel that
    call when the embedding goes: a window closed while one is queued takes the host down. */
void closeEditor (juce::AudioProcessor& plugin, juce::DocumentWindow& window, std::unique_ptr<juce::AudioProcessorEditor>& editor);

/** Tests run once per format; load() makes a fresh instance of the plug-in in that format. */
class HostedPluginTest : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512);
};
} // namespace validation
