#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/ProcessorSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The whole chain rendered from a fixed input with fixed settings, and the state blob those
// settings give, compared bit for bit with fingerprints taken from the code as it stood. Any
// change meant to keep the sound (restructuring, a faster but equal path) must keep them; a
// change that means to alter the sound updates them and says why.

namespace
{
using P = PluginProcessor;

uint64_t fingerprint (const void* data, size_t bytes, uint64_t hash = 14695981039346656037ull)
{
    const auto* p = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < bytes; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

struct Setting
{
    const juce::String* id;
    float value;
};

struct Case
{
    const char* name;
    std::vector<Setting> settings;
    uint64_t audio, state;

    // Settings changed while playing, before block changeAt; blocks of the host's size.
    std::vector<Setting> later = {};
    int changeAt = 0, blocks = 400, blockSize = 128;
};

uint64_t render (PluginProcessor& processor, const Case& c)
{
    const int blockSize = c.blockSize;

    testsupport::seedNoise (processor);

    juce::Random random (5);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    uint64_t hash = fingerprint (nullptr, 0);

    for (int b = 0; b < c.blocks; ++b)
    {
        if (b == c.changeAt)
            for (const auto& later : c.later)
                testsupport::setPlain (processor, *later.id, later.value);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const int n = b * blockSize + i;
                const auto tone = 0.4 * std::sin (0.031 * n * (ch + 1));
                const int sinceChange = n - c.changeAt * blockSize;
                const bool sounding = n < 9000 || (c.changeAt > 0 && sinceChange >= 0 && sinceChange < 9000);
                block.setSample (ch, i, (float) (sounding ? tone + 0.2 * (random.nextDouble() - 0.5) : 0.0));
            }

        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            hash = fingerprint (block.getReadPointer (ch), sizeof (float) * (size_t) blockSize, hash);
    }

    return hash;
}
} // namespace

TEST (FullChainRender, OutputAndStateAreBitIdenticalToTheReference)
{
    const Case cases[] = {
        { "default", {}, 0xde1330235d14167cull, 0x46f370a2f5274160ull },
        { "busy, oversampled",
          { { &P::pOsButton, 1 }, { &P::pK482_PPTypeSldr, 1 }, { &P::pDuckingPosBox, 2 }, { &P::pDuckingModeSldr, 1 }, { &P::pDuckingThresholdSldr, -30 }, { &P::pK482_BBDNoiseSldr, -20 }, { &P::pK482_regenSldr, 6 }, { &P::pK485_decaySlider, 7 }, { &P::pK482_satSldr, 4 }, { &P::pK486_inputSatSldr, 3 } },
          0xe15a0ef73846e5c0ull,
          0xcfa503f259123d03ull },
        { "parallel, reverb first, other law, module settings",
          { { &P::pParalelBtn, 1 }, { &P::pModuleOrderBtn, 1 }, { &P::pMixTypeSldr, 3 }, { &P::pK482_PPTypeSldr, 2 }, { &P::pK482_offsetLSldr, 7 }, { &P::pK482_lpfSldr, 4000 }, { &P::pK482_hpfSldr, 200 }, { &P::pK482_bwSldr, 3 }, { &P::pK485_plateSizeSldr, 2 }, { &P::pK485_preDelaySldr, 40 }, { &P::pK485_dampingSldr, 2500 }, { &P::pK485_bwSldr, 4 }, { &P::pDuckingPosBox, 3 }, { &P::pDuckingModeSldr, 2 }, { &P::pMainOutSldr, -3 }, { &P::pPhaseBtn, 1 }, { &P::pK482_BBDTypeSldr, 1 }, { &P::pK485_mixSldr, 60 } },
          0x4438260051d1039eull,
          0x97d859ecfcb5b3b0ull },
        // Long enough for the plate's and the delay's glides to arrive, then moved again; host
        // blocks of an odd length.
        { "settings moved while playing",
          {},
          0x1a4150bae8910842ull,
          0x46f370a2f5274160ull,
          { { &P::pK482_clockRateSldr, 900 }, { &P::pK482_satSldr, 2 }, { &P::pK482_BBDNoiseBtn, 0 }, { &P::pK482_lpfSldr, 6000 }, { &P::pK482_hpfSldr, 120 }, { &P::pK482_offsetRSldr, 5 }, { &P::pK485_plateSizeSldr, 0 }, { &P::pK485_decaySlider, 3 }, { &P::pK485_hpfSldr, 300 }, { &P::pK485_lpfSldr, 3000 }, { &P::pK485_decayDiffOneSldr, 40 }, { &P::pK485_satSldr, 5 }, { &P::pK486_inputSatSldr, 1 } },
          1000,
          1500,
          100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PluginProcessor processor;

        for (const auto& s : c.settings)
            testsupport::setPlain (processor, *s.id, s.value);

        processor.prepareToPlay (48000.0, std::max (c.blockSize, 128));

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        const auto state = fingerprint (blob.getData(), blob.getSize());
        const auto audio = render (processor, c);

        EXPECT_EQ (audio, c.audio) << std::hex << "audio 0x" << audio;
        EXPECT_EQ (state, c.state) << std::hex << "state 0x" << state;
    }
}
