#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <atomic>
#include <limits>
#include <thread>

namespace validation
{
namespace
{
using ProcessingValidation = HostedPluginTest;

constexpr double sampleRates[] = { 44100.0, 48000.0, 96000.0 };
constexpr int blockSizes[] = { 32, 64, 128, 256, 512, 1024 };

// Prepares for every rate and block size in turn, optionally releasing in between, and checks
// that noise comes out clean. Runs the default setting and a demanding one.
TEST_P (ProcessingValidation, EveryRateAndBlockSizeGivesCleanOutput)
{
    for (const auto busy : { false, true })
    {
        for (const auto releaseBetween : { false, true })
        {
            auto plugin = load();
            ASSERT_NE (plugin, nullptr);

            if (busy)
                applyBusySetting (*plugin);

            std::mt19937 random (7);

            for (const auto rate : sampleRates)
            {
                for (const auto blockSize : blockSizes)
                {
                    SCOPED_TRACE (juce::String (busy ? "busy" : "default") + (releaseBetween ? ", released" : "")
                                  + ", " + juce::String (rate) + " Hz, block " + juce::String (blockSize));

                    if (releaseBetween)
                        plugin->releaseResources();

                    plugin->prepareToPlay (rate, blockSize);
                    juce::AudioBuffer<float> buffer (2, blockSize);

                    for (int block = 0; block < 10; ++block)
                    {
                        fillNoise (buffer, random);
                        process (*plugin, buffer);
                        const auto bad = findBadSample (buffer);
                        ASSERT_TRUE (bad.isEmpty()) << "block " << block << ": " << bad;
                    }
                }
            }

            plugin->releaseResources();
        }
    }
}

// Hosts hand over any block length up to the prepared maximum, including empty ones.
TEST_P (ProcessingValidation, ShorterAndEmptyBlocksGiveCleanOutput)
{
    for (const auto busy : { false, true })
    {
        SCOPED_TRACE (busy ? "busy" : "default");
        auto plugin = load (48000.0, 512);
        ASSERT_NE (plugin, nullptr);

        if (busy)
            applyBusySetting (*plugin);

        plugin->prepareToPlay (48000.0, 512);
        std::mt19937 random (13);

        for (int block = 0; block < 400; ++block)
        {
            constexpr int lengths[] = { 512, 1, 17, 0, 100, 511, 64, 3 };
            const auto length = lengths[block % 8];
            juce::AudioBuffer<float> buffer (2, length);
            fillNoise (buffer, random);
            process (*plugin, buffer);

            const auto bad = findBadSample (buffer);
            ASSERT_TRUE (bad.isEmpty()) << "block " << block << " of " << length << " samples: " << bad;
        }

        plugin->releaseResources();
    }
}

// One bad input sample must not poison the feedback paths: the blocks after it come out clean.
TEST_P (ProcessingValidation, OutputRecoversAfterNonFiniteInput)
{
    for (const auto badValue : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (juce::String (badValue));
        auto plugin = load (48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        applyBusySetting (*plugin);
        plugin->prepareToPlay (48000.0, 512);

        std::mt19937 random (21);
        juce::AudioBuffer<float> buffer (2, 512);

        for (int block = 0; block < 200; ++block)
        {
            fillNoise (buffer, random, 0.5f);

            if (block == 5)
                buffer.setSample (0, 10, badValue);

            process (*plugin, buffer);

            if (block != 5)
            {
                const auto bad = findBadSample (buffer);
                ASSERT_TRUE (bad.isEmpty()) << "block " << block << ": " << bad;
            }
        }

        plugin->releaseResources();
    }
}

TEST_P (ProcessingValidation, RandomAutomationEvery32SamplesGivesFiniteOutput)
{
    auto plugin = load (48000.0, 32);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 32);

    std::mt19937 random (11);
    juce::AudioBuffer<float> buffer (2, 32);

    // About four seconds: long enough for the modules' smoothers and reset steps to run through.
    for (int block = 0; block < 6000; ++block)
    {
        randomiseAllParameters (*plugin, random);
        fillNoise (buffer, random, 0.5f);
        process (*plugin, buffer);

        const auto bad = findBadSample (buffer);
        ASSERT_TRUE (bad.isEmpty()) << "block " << block << ": " << bad;
    }

    plugin->releaseResources();
}

// The message thread moves every parameter while the audio thread does the same and processes,
// as a host does when the user turns knobs during playback with automation running.
TEST_P (ProcessingValidation, ParametersSetFromTwoThreadsWhileProcessing)
{
    auto plugin = load (48000.0, 32);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 32);

    std::atomic<bool> audioDone { false };
    juce::String audioFault;

    std::thread audio ([&] {
        std::mt19937 random (3);
        juce::AudioBuffer<float> buffer (2, 32);

        for (int block = 0; block < 500 && audioFault.isEmpty(); ++block)
        {
            randomiseAllParameters (*plugin, random);
            fillNoise (buffer, random, 0.5f);
            process (*plugin, buffer);

            if (const auto bad = findBadSample (buffer); bad.isNotEmpty())
                audioFault = "block " + juce::String (block) + ": " + bad;
        }

        audioDone = true;
    });

    std::mt19937 random (5);

    for (int round = 0; round < 500; ++round)
    {
        randomiseAllParameters (*plugin, random);

        // The VST3 host hands the changes to the plug-in's controller from the message loop, and
        // the plug-in's timers run there too.
        if (round % 5 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    while (! audioDone)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    audio.join();
    EXPECT_TRUE (audioFault.isEmpty()) << audioFault;
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, ProcessingValidation, ::testing::Values (Format::vst3, Format::lv2), formatTestName);
} // namespace
} // namespace validation
