#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <utility>
#include <vector>

namespace validation
{
namespace
{
using ScalePoints = std::vector<std::pair<juce::String, double>>;

/** The labelled values an LV2 host reads for one parameter of the installed description. */
ScalePoints scalePointsOf (const juce::String& description, const juce::String& parameterId)
{
    const auto block = lv2ParameterBlock (description, parameterId);

    ScalePoints points;
    juce::StringArray lines;
    lines.addLines (block);

    for (const auto& line : lines)
    {
        const auto text = line.trim();
        if (text.startsWith ("rdfs:label") && block.indexOf ("lv2:scalePoint") < block.indexOf (line))
            points.push_back ({ text.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false), 0.0 });
        else if (text.startsWith ("rdf:value") && ! points.empty())
            points.back().second = text.fromFirstOccurrenceOf ("rdf:value", false, false).upToFirstOccurrenceOf (";", false, false).trim().getDoubleValue();
    }

    return points;
}

ScalePoints numbered (const juce::StringArray& labels)
{
    ScalePoints points;
    for (int i = 0; i < labels.size(); ++i)
        points.push_back ({ labels[i], (double) i });
    return points;
}
} // namespace

// LV2 choice parameters are set and read on their plain scale (0 to 6, 0 to 3): the labels a host
// shows must sit at those values, or the default "BBD Sub Div" would read "1/64".
TEST (Lv2Description, ChoiceLabelsSitAtTheirPlainValues)
{
    const auto text = lv2Description();
    ASSERT_TRUE (text.isNotEmpty()) << "no dsp.ttl in " << QUILLMOOR_LV2_BUNDLE;

    const juce::StringArray timeSigns { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
    const std::pair<const char*, ScalePoints> cases[] = {
        { "ov_k480_k482timesign_box", numbered (timeSigns) },
        { "ov_k480_k485timesign_box", numbered (timeSigns) },
        { "ov_k480_duckingpos_box", numbered ({ "DLY", "REV", "D+R", "OUT" }) },
        { "ov_k480_bypass_btn", numbered ({ "Off", "On" }) },
    };

    for (const auto& [id, expected] : cases)
        EXPECT_EQ (scalePointsOf (text, id), expected) << id;
}

// What an LV2 host lists for the plug-in: no preset without a name (the framework would declare
// the one nameless program), and the maker's mail as a mail address, not as a path in the bundle.
TEST (Lv2Description, HostsSeeNoNamelessPresetAndTheMakersMail)
{
    const auto bundle = juce::File (QUILLMOOR_LV2_BUNDLE);
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto description = lv2Description();
    ASSERT_TRUE (manifest.isNotEmpty() && description.isNotEmpty()) << "no bundle in " << QUILLMOOR_LV2_BUNDLE;

    EXPECT_FALSE (manifest.contains ("rdfs:label \"\"")) << manifest;
    EXPECT_FALSE (description.contains ("rdfs:label \"\""));

    juce::String error;
    auto plugin = loadPlugin (Format::lv2, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        EXPECT_TRUE (plugin->getProgramName (i).isNotEmpty()) << "program " << i;

    EXPECT_TRUE (description.contains ("foaf:mbox <mailto:info@orvanta.example> ;")) << description.fromFirstOccurrenceOf ("doap:maintainer", true, false).substring (0, 200);
}
} // namespace validation
