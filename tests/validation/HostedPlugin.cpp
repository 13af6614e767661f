#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <cmath>

namespace validation
{
namespace
{
struct Formats
{
    Formats()
    {
        manager.addFormat (new juce::VST3PluginFormat());

        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        // Loads the bundle from the build tree; the plug-in is then known by its URI.
        lv2->searchPathsForPlugins (juce::FileSearchPath (juce::File (QUILLMOOR_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                    false, false);
        manager.addFormat (lv2.release());
    }

    juce::AudioPluginFormat* find (const juce::String& name)
    {
        for (auto* format : manager.getFormats())
            if (format->getName() == name)
                return format;

        return nullptr;
    }

    juce::AudioPluginFormatManager manager;
};

Formats& formats()
{
    static Formats instance;
    return instance;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format format, double sampleRate, int blockSize, juce::String& error)
{
    const auto isVst3 = format == Format::vst3;
    auto* pluginFormat = formats().find (isVst3 ? "VST3" : "LV2");

    if (pluginFormat == nullptr)
    {
        error = "hosting of this format is not compiled in";
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    // The build hands over the VST3's binary folder inside the bundle; the host wants the bundle.
    const auto vst3Bundle = juce::File (QUILLMOOR_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    pluginFormat->findAllTypesForFile (found, isVst3 ? vst3Bundle.getFullPathName() : juce::String (QUILLMOOR_LV2_URI));

    if (found.isEmpty())
    {
        error = "the plug-in was not found in the build tree";
        return nullptr;
    }

    return formats().manager.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
}

juce::String hostedParameterId (juce::AudioProcessorParameter& parameter)
{
    if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return withId->getParameterID();

    return {};
}

bool isParameter (juce::AudioProcessorParameter& parameter, const juce::String& id)
{
    const auto hosted = hostedParameterId (parameter);

    // VST3 numbers each parameter by the hash of its ID (top bit cleared); LV2 names it by a
    // URI that ends in the ID.
    const auto vst3Number = juce::String (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu);
    return hosted == id || hosted == vst3Number || hosted.endsWith (":" + id) || hosted.endsWith ("#" + id)
        || hosted.endsWith ("/" + id);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& id)
{
    for (auto* parameter : plugin.getParameters())
        if (isParameter (*parameter, id))
            return parameter;

    return nullptr;
}

void setParameter (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

bool setParameterNormalised (juce::AudioProcessor& plugin, const juce::String& id, float normalisedValue)
{
    auto* parameter = findParameter (plugin, id);

    if (parameter == nullptr)
        return false;

    setParameter (*parameter, normalisedValue);
    return true;
}

bool isPluginParameter (juce::AudioProcessorParameter& parameter)
{
    return ! hostedParameterId (parameter).startsWith ("sym:");
}

void setBypass (juce::AudioProcessor& plugin, bool bypassed)
{
    // LV2 hosts bypass through the "enabled" port, which overrides the plug-in's own parameter.
    for (auto* parameter : plugin.getParameters())
    {
        if (hostedParameterId (*parameter) == "sym:enabled")
        {
            setParameter (*parameter, bypassed ? 0.0f : 1.0f);
            return;
        }
    }

    setParameterNormalised (plugin, "ov_k480_bypass_btn", bypassed ? 1.0f : 0.0f);
}

bool setPlain (juce::AudioProcessor& plugin, const juce::String& id, float plain, float minimum, float maximum)
{
    return setParameterNormalised (plugin, id, (plain - minimum) / (maximum - minimum));
}

void applyBusySetting (juce::AudioProcessor& plugin)
{
    setPlain (plugin, "ov_k480_os_btn", 1.0f, 0.0f, 1.0f);
    setPlain (plugin, "ov_k480_k482pptype_sldr", 1.0f, 0.0f, 2.0f);  // "L+R"
    setPlain (plugin, "ov_k480_duckingpos_box", 2.0f, 0.0f, 3.0f);   // "D+R"
    setPlain (plugin, "ov_k480_duckingmode_sldr", 1.0f, 0.0f, 3.0f); // "DUCK"
    setPlain (plugin, "ov_k480_duckingthrshld_sldr", -30.0f, -50.0f, 0.0f);
    setPlain (plugin, "ov_k480_k482bbdnoise_btn", 1.0f, 0.0f, 1.0f);
    setPlain (plugin, "ov_k480_k482bbdnoise_sldr", -20.0f, -50.0f, -10.0f);
}

void randomiseAllParameters (juce::AudioProcessor& plugin, std::mt19937& random)
{
    std::uniform_real_distribution<float> value (0.0f, 1.0f);

    for (auto* parameter : plugin.getParameters())
        parameter->setValueNotifyingHost (value (random));
}

void fillNoise (juce::AudioBuffer<float>& buffer, std::mt19937& random, float level)
{
    std::uniform_real_distribution<float> noise (-level, level);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, noise (random));
}

juce::String findBadSample (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (ch, i);
            const auto kind = std::fpclassify (x);

            if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL)
                return "channel " + juce::String (ch) + " sample " + juce::String (i) + " is " + juce::String (x);
        }
    }

    return {};
}

void process (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

juce::String lv2Description()
{
    return juce::File (juce::String (QUILLMOOR_LV2_BUNDLE) + "/dsp.ttl").loadFileAsString();
}

juce::String lv2ParameterBlock (const juce::String& description, const juce::String& parameterId)
{
    const auto start = description.indexOf ("plug:" + parameterId + "\n");
    if (start < 0)
        return {};

    const auto end = description.indexOf (start, "\n\n");
    return description.substring (start, end < 0 ? description.length() : end);
}

std::unique_ptr<juce::AudioPluginInstance> HostedPluginTest::load (double sampleRate, int blockSize)
{
    juce::String error;
    auto plugin = loadPlugin (GetParam(), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}
} // namespace validation
