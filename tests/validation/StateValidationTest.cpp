#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <cmath>
#include <vector>

namespace validation
{
namespace
{
using StateValidation = HostedPluginTest;

TEST_P (StateValidation, RandomSettingSurvivesSaveAndRestoreIntoAFreshInstance)
{
    auto original = load();
    ASSERT_NE (original, nullptr);
    original->prepareToPlay (48000.0, 512);

    std::mt19937 random (17);
    std::vector<float> chosen;
    std::uniform_real_distribution<float> value (0.0f, 1.0f);

    for (auto* parameter : original->getParameters())
    {
        chosen.push_back (value (random));
        setParameter (*parameter, chosen.back());
    }

    // Hosts deliver parameter changes with the next processing call.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    process (*original, buffer);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    juce::MemoryBlock saved;
    original->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    auto restored = load();
    juce::String error;
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    // LV2 reports the restored values to the host from the next processing call.
    restored->prepareToPlay (48000.0, 512);
    process (*restored, buffer);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // LV2 carries no value texts: the plug-in's own texts, read through a VST3 instance, judge
    // whether two values lie on the same step.
    auto textSource = GetParam() == Format::vst3 ? nullptr : loadPlugin (Format::vst3, 48000.0, 512, error);

    const auto& restoredParameters = restored->getParameters();
    ASSERT_EQ ((size_t) restoredParameters.size(), chosen.size());

    for (size_t i = 0; i < chosen.size(); ++i)
    {
        auto* parameter = restoredParameters[(int) i];

        if (! isPluginParameter (*parameter))
            continue;

        // Under LV2 the host's "enabled" port drives the bypass, not the saved state.
        if (GetParam() == Format::lv2 && isParameter (*parameter, "ov_k480_bypass_btn"))
            continue;
        EXPECT_EQ (hostedParameterId (*parameter), hostedParameterId (*original->getParameters()[(int) i]));

        // The plug-in snaps a value to its parameter's step, so what returns is the nearest
        // step: the same text as the chosen value, or for a fine step nearly the same value.
        auto* texts = parameter;

        if (textSource != nullptr)
            texts = findParameter (*textSource, hostedParameterId (*parameter).fromLastOccurrenceOf (":", false, false));

        ASSERT_NE (texts, nullptr) << hostedParameterId (*parameter);
        const auto restoredValue = parameter->getValue();
        const auto sameText = texts->getText (restoredValue, 128) == texts->getText (chosen[i], 128);
        EXPECT_TRUE (sameText || std::abs (restoredValue - chosen[i]) < 0.005f)
            << parameter->getName (64) << ": chose " << chosen[i] << " (" << texts->getText (chosen[i], 128)
            << "), came back as " << restoredValue << " (" << texts->getText (restoredValue, 128) << ")";
    }

    juce::MemoryBlock again;
    restored->getStateInformation (again);
    EXPECT_EQ (again, saved) << "the restored instance does not hand back the host's bytes";
}

INSTANTIATE_TEST_SUITE_P (Formats, StateValidation, ::testing::Values (Format::vst3, Format::lv2), formatTestName);
} // namespace
} // namespace validation
