#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <map>

namespace validation
{
namespace
{
/** The plug-in's own state blob, which an LV2 host keeps in base64 inside its state text. */
juce::MemoryBlock pluginBlob (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto literal = hostState.toString()
                             .fromFirstOccurrenceOf ("StateString> \"", false, false)
                             .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock blob;
    blob.fromBase64Encoding (literal);
    return blob;
}

/** The plain value of every parameter in a blob, by ID. */
std::map<juce::String, double> plainValues (const juce::MemoryBlock& blob)
{
    std::map<juce::String, double> values;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");

    return values;
}

/** Checks that the host shows every parameter at the value the plug-in holds. Answers how many
    of those values differ from the description's defaults, which is all a host would show
    without being told. */
int expectHostShowsPluginValues (juce::AudioPluginInstance& plugin)
{
    const auto description = lv2Description();
    const auto values = plainValues (pluginBlob (plugin));
    EXPECT_EQ (values.size(), 59u);
    int awayFromDefault = 0;

    for (auto* parameter : plugin.getParameters())
    {
        if (! isPluginParameter (*parameter))
            continue;

        const auto id = hostedParameterId (*parameter).fromLastOccurrenceOf (":", false, false);
        const auto block = lv2ParameterBlock (description, id);
        const auto bound = [&block] (const char* key) {
            return block.fromFirstOccurrenceOf (key, false, false).upToFirstOccurrenceOf (";", false, false).trim().getDoubleValue();
        };
        const auto minimum = bound ("lv2:minimum"), maximum = bound ("lv2:maximum");
        const auto it = values.find (id);

        if (it == values.end() || ! (maximum > minimum))
        {
            ADD_FAILURE() << id << " is missing from the plug-in's state or its description";
            continue;
        }

        // An LV2 host holds a property's plain value on the linear range of the description.
        const auto expected = (float) ((it->second - minimum) / (maximum - minimum));
        EXPECT_NEAR (parameter->getValue(), expected, 1.0e-5f)
            << parameter->getName (64) << ": the plug-in holds " << it->second << ", the host shows "
            << minimum + parameter->getValue() * (maximum - minimum);

        if (std::abs (expected - parameter->getDefaultValue()) > 1.0e-5f)
            ++awayFromDefault;
    }

    return awayFromDefault;
}

void prepareAndRunABlock (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    process (plugin, buffer);
}

/** Puts a Default preset in place for the instances made meanwhile, and puts the old one back. */
class ScopedDefaultPreset
{
public:
    explicit ScopedDefaultPreset (const juce::MemoryBlock& blob)
    {
        if (file.existsAsFile())
            file.loadFileAsData (previous);

        file.create();
        file.replaceWithData (blob.getData(), blob.getSize());
    }

    ~ScopedDefaultPreset()
    {
        if (previous.isEmpty())
            file.deleteFile();
        else
            file.replaceWithData (previous.getData(), previous.getSize());
    }

private:
    const juce::File file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                .getChildFile ("Orvanta/K480 Quillmoor/Presets/Default.K480Preset");
    juce::MemoryBlock previous;
};

/** The blob of an instance whose parameters the host set to random values. */
juce::MemoryBlock randomSetting (unsigned seed)
{
    juce::String error;
    auto plugin = loadPlugin (Format::lv2, 48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;

    if (plugin == nullptr)
        return {};

    std::mt19937 random (seed);
    randomiseAllParameters (*plugin, random);
    prepareAndRunABlock (*plugin);
    return pluginBlob (*plugin);
}
} // namespace

// The instance starts from the user's Default preset, which the host cannot know: the plug-in
// must tell it every value, or the host shows the description's defaults.
TEST (Lv2HostValues, HostShowsTheDefaultPresetOnceInstantiated)
{
    const auto setting = randomSetting (23);
    ASSERT_EQ (plainValues (setting).size(), 59u);
    const ScopedDefaultPreset defaultPreset (setting);

    juce::String error;
    auto plugin = loadPlugin (Format::lv2, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    prepareAndRunABlock (*plugin);

    EXPECT_EQ (plainValues (pluginBlob (*plugin)), plainValues (setting)) << "the Default preset was not loaded";
    EXPECT_GT (expectHostShowsPluginValues (*plugin), 40);
}

// A host that set a stepped parameter between two steps shows its own value until told the one
// the plug-in snapped to; restoring a state must tell it every value, changed or not, both into
// the same instance and into a fresh one (a reopened session).
TEST (Lv2HostValues, HostShowsThePluginsValuesAfterAStateRestore)
{
    juce::String error;
    auto plugin = loadPlugin (Format::lv2, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    std::mt19937 random (29);
    randomiseAllParameters (*plugin, random);
    prepareAndRunABlock (*plugin);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    auto fresh = loadPlugin (Format::lv2, 48000.0, 512, error);
    ASSERT_NE (fresh, nullptr) << error;

    for (auto* instance : { plugin.get(), fresh.get() })
    {
        SCOPED_TRACE (instance == plugin.get() ? "same instance" : "fresh instance");
        instance->setStateInformation (saved.getData(), (int) saved.getSize());
        prepareAndRunABlock (*instance);
        EXPECT_GT (expectHostShowsPluginValues (*instance), 40);
    }
}
} // namespace validation
