/*
 * Runs K_482 and K_485 through the same typed test to check that odd block shapes and non-finite
 * samples neither crash nor stick. makeModule prepares either module at 44100 Hz, two channels and
 * 64 samples, with oversampling as given and ducking on. It also sets up each module's heaviest
 * path: mono-summed ping-pong for K_482 and a fully wet plate for K_485. The test then checks that
 * each block keeps its shape, and that eight blocks of noise after NaN and infinity give finite
 * output and a finite gain reduction.
 */
#include "processor/K482.h"
#include "processor/K485.h"

#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

// Both effect modules take blocks of any shape and recover from non-finite input.

namespace
{
template <typename Module>
class ModuleRobustness : public ::testing::Test
{
protected:
    static auto makeModule (bool oversampling)
    {
        auto prepared = std::make_unique<moduletest::PreparedModule<Module>> (44100.0, 2, 64);
        auto& m = *prepared->module;

        // if constexpr means only the branch for the module being tested is compiled, so each
        // branch may use members that only one type has.
        if constexpr (std::is_same_v<Module, K_482>)
        {
            m.pingPongOn = true;
            m.pingPongMonoSum = true;
        }
        else
            m.plate.effectMix = 1.0;

        m.oversampler.enabled = oversampling;
        // Setting enabled alone does not reconfigure the oversampler; updateOS applies it.
        m.oversampler.updateOS();
        m.duckingActive = 1;
        return prepared;
    }
};

using Modules = ::testing::Types<K_482, K_485>;

struct ModuleName
{
    // Gives each typed instance a readable name in the test output instead of an index.
    template <typename Module>
    static std::string GetName (int)
    {
        return std::is_same_v<Module, K_482> ? "K482" : "K485";
    }
};

TYPED_TEST_SUITE (ModuleRobustness, Modules, ModuleName);
} // namespace

TYPED_TEST (ModuleRobustness, OddBlocksNeitherCrashNorStick)
{
    for (bool oversampling : { false, true })
    {
        SCOPED_TRACE (oversampling ? "oversampling" : "base rate");
        auto prepared = this->makeModule (oversampling);
        auto& m = *prepared->module;

        const struct
        {
            int channels, samples;
        } shapes[] = { { 0, 64 }, { 2, 0 }, { 3, 64 }, { 1, 64 }, { 2, 200 } };
        juce::Random random (11);

        for (const auto& s : shapes)
        {
            juce::AudioBuffer<double> block (s.channels, s.samples);
            moduletest::fillRandom (block, random);
            m.process (block);
            EXPECT_EQ (block.getNumChannels(), s.channels);
            EXPECT_EQ (block.getNumSamples(), s.samples);
        }

        juce::AudioBuffer<double> block (2, 64);
        block.clear();
        // NaN on the left and negative infinity on the right, at different positions.
        block.setSample (0, 3, std::numeric_limits<double>::quiet_NaN());
        block.setSample (1, 9, -std::numeric_limits<double>::infinity());
        m.process (block);

        // Eight blocks of noise, and the last of them must be finite throughout.
        for (int b = 0; b < 8; ++b)
        {
            moduletest::fillRandom (block, random);
            m.process (block);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i))) << ch << ", " << i;
        EXPECT_TRUE (std::isfinite (m.getGainReduction()));
    }
}
