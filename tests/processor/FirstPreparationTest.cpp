#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/DelayWarnings.h"
#include "support/ProcessorSupport.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

// An LV2 host prepares an instance once, at its own rate; the VST3 wrapper prepares it at
// 44.1 kHz first, then at the host's rate. Both must sound alike from the first block, and a
// first preparation must not warn about lines that it is about to size.

namespace
{
using P = PluginProcessor;

using testsupport::delayTooBig;
using testsupport::occurrences;
using testsupport::stderrOf;

struct Setting
{
    const juce::String* id;
    float value;
};

// The first 0.75 s of a fixed input, both channels of each block one after the other.
std::vector<float> firstBlocks (const std::vector<double>& preparations, const std::vector<Setting>& settings)
{
    constexpr int blockSize = 256;

    // Construction warns about the plate's tank lines (checked below): swallowed here.
    ::testing::internal::CaptureStderr();
    PluginProcessor processor;
    ::testing::internal::GetCapturedStderr();

    for (const auto& s : settings)
        testsupport::setPlain (processor, *s.id, s.value);

    for (const auto rate : preparations)
        processor.prepareToPlay (rate, blockSize);

    testsupport::seedNoise (processor);

    juce::Random random (5);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> out;
    const int blocks = (int) std::ceil (0.75 * preparations.back() / blockSize);

    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const int n = b * blockSize + i;
                block.setSample (ch, i, (float) (0.3 * std::sin (0.03 * n * (ch + 1)) + 0.1 * (random.nextDouble() - 0.5)));
            }

        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), block.getReadPointer (ch), block.getReadPointer (ch) + blockSize);
    }

    return out;
}
} // namespace

TEST (FirstPreparation, SoundsAsAPreparationAfterOneAt44100)
{
    const std::vector<Setting> defaults;
    const std::vector<Setting> moved { { &P::pK485_mixSldr, 60 }, { &P::pK485_preDelaySldr, 40 }, { &P::pK485_plateSizeSldr, 2 }, { &P::pK482_clockRateSldr, 300 }, { &P::pK482_regenSldr, 6 }, { &P::pK486_mixSldr, 70 } };

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto* settings : { &defaults, &moved })
        {
            SCOPED_TRACE (::testing::Message() << rate << (settings->empty() ? " defaults" : " moved"));
            const auto once = firstBlocks ({ rate }, *settings);
            const auto afterAnother = firstBlocks ({ 44100.0, rate }, *settings);

            size_t first = 0;
            while (first < once.size() && once[first] == afterAnother[first])
                ++first;

            EXPECT_EQ (first, once.size()) << "first differing sample";
        }
    }
}

// The plate warns as it is constructed, at 44.1 kHz, that its tank lines cannot hold their
// lengths yet; a first preparation at a higher rate sizes them without a word, and so does the
// processing after it.
TEST (FirstPreparation, AboveTheConstructionRateWarnsNothing)
{
    for (const auto rate : { 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        std::unique_ptr<PluginProcessor> processor;

        EXPECT_EQ (occurrences (stderrOf ([&] {
                                    processor = std::make_unique<PluginProcessor>();
                                }),
                                delayTooBig),
                   4);

        EXPECT_EQ (stderrOf ([&] {
                       processor->prepareToPlay (rate, 512);
                       juce::AudioBuffer<float> block (2, 512);
                       juce::MidiBuffer midi;
                       for (int b = 0; b < 200; ++b)
                       {
                           for (int ch = 0; ch < 2; ++ch)
                               for (int i = 0; i < 512; ++i)
                                   block.setSample (ch, i, 0.3f * std::sin (0.01f * (float) (b * 512 + i)));
                           processor->processBlock (block, midi);
                       }
                   }),
                   "");

        std::ostringstream report;
        processor->dspContext.reportWarnings (report);
        EXPECT_EQ (report.str(), "");
    }
}
