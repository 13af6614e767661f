/*
 * Checks MSIIR by reading back the coefficient sets its channel filters hold and by running sine
 * buffers through it. targetsFor sets channel 0's frequency before prepare, so prepare is the call
 * that turns the settings into coefficients; updateCoefficients does the same after later changes.
 * The tests pin exact low-pass values, the upper frequency limit, the 1 Hz floor of the peak and
 * shelf types, types and settings that keep the old set, the fade from pass-through, state
 * flushing, the two-channel limit and bypass.
 */
#include "dsp/MSIIR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
std::vector<double> targetsOf (const smacore::Filter& f)
{
    std::vector<double> v (smacore::Coefficients::capacity);
    // tryRead fills v and returns how many values it wrote, so a refused read shows up here as an
    // empty vector.
    v.resize ((size_t) f.coefficients.tryRead (v.data()));
    return v;
}

std::vector<double> targetsFor (MSIIR::FilterType type, float frequency, double rate)
{
    // Only channel 0's frequency is set, and only channel 0's coefficients are returned.
    MSIIR filter (type);
    filter.frequency[0] = frequency;
    filter.prepare ({ rate, 512, 2 });
    return targetsOf (filter.channelFilters[0]);
}

juce::AudioBuffer<double> sine (int channels, int numSamples, double cycles)
{
    juce::AudioBuffer<double> b (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, std::sin (2.0 * juce::MathConstants<double>::pi * cycles * i));
    return b;
}

double peakOf (const juce::AudioBuffer<double>& b, int channel, int from, int to)
{
    double peak = 0.0;
    for (int i = from; i < to; ++i)
        peak = std::max (peak, std::abs (b.getSample (channel, i)));
    return peak;
}
} // namespace

TEST (MSIIR, LowPassCoefficientsAt1kHz)
{
    const auto t = targetsFor (MSIIR::lowPass, 1000.0f, 44100.0);
    // In the numerator terms b1 is twice b0 and b2 equals b0, and each value must match within
    // 1e-8.
    const double expected[] = { 0.004603935028, 0.009207870057, 0.004603935028, -1.799071616596, 0.817487356710 };
    ASSERT_EQ (t.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (t[i], expected[i], 1e-8) << "coefficient " << i;
}

TEST (MSIIR, FrequencyIsLimitedBelowNyquist)
{
    const struct
    {
        double rate;
        float limit;
    } cases[] = { { 44100.0, 20991.6f }, { 48000.0, 22848.0f } };
    for (const auto& c : cases)
        for (auto type : { MSIIR::lowPass, MSIIR::highPass, MSIIR::peak, MSIIR::highShelf })
        {
            // A 30 kHz request must give exactly the coefficients of the limit, and 1% below the
            // limit must differ, so the clamp sits at the limit itself and not lower.
            EXPECT_EQ (targetsFor (type, 30000.0f, c.rate), targetsFor (type, c.limit, c.rate));
            EXPECT_NE (targetsFor (type, 30000.0f, c.rate), targetsFor (type, c.limit * 0.99f, c.rate));
        }
}

TEST (MSIIR, PeakAndShelvesRaiseOneHertzToTwo)
{
    // For these types a 1 Hz request must give the same set as 2 Hz, with both filters at equal
    // gain.
    for (auto type : { MSIIR::peak, MSIIR::lowShelf, MSIIR::highShelf })
    {
        MSIIR a (type), b (type);
        a.frequency[0] = 1.0f;
        b.frequency[0] = 2.0f;
        a.gain[0] = b.gain[0] = 2.0f;
        a.prepare ({ 44100.0, 512, 2 });
        b.prepare ({ 44100.0, 512, 2 });
        EXPECT_EQ (targetsOf (a.channelFilters[0]), targetsOf (b.channelFilters[0])) << "type " << type;
    }

    // The pass and band-pass types have no such floor: 1 Hz and 2 Hz must differ.
    for (auto type : { MSIIR::lowPass, MSIIR::highPass, MSIIR::bandPass })
        EXPECT_NE (targetsFor (type, 1.0f, 44100.0), targetsFor (type, 2.0f, 44100.0)) << "type " << type;
}

TEST (MSIIR, TypesWithoutAResponseOrUnusableSettingsKeepTheirCoefficients)
{
    // These type numbers produce no new coefficients, so the filter keeps a three-value set { 1,
    // 0, 0 } and passes the sine through sample for sample.
    for (int type : { 2, 6, 0, 9 })
    {
        MSIIR filter ((MSIIR::FilterType) type);
        filter.frequency[0] = 500.0f;
        filter.prepare ({ 44100.0, 64, 2 });
        EXPECT_EQ (targetsOf (filter.channelFilters[0]), (std::vector<double> { 1.0, 0.0, 0.0 }));

        auto b = sine (2, 64, 0.01);
        const auto input = b;
        filter.process (b);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (b.getSample (0, i), input.getSample (0, i)) << "type " << type;
    }

    // A Q of 0 gives no usable coefficients: the earlier ones stay.
    MSIIR filter (MSIIR::lowPass);
    filter.prepare ({ 44100.0, 64, 2 });
    const auto before = targetsOf (filter.channelFilters[1]);
    // Only channel 1 gets the zero Q; it must keep the set prepare computed for it.
    filter.q[1] = 0.0f;
    filter.frequency[1] = 3000.0f;
    filter.updateCoefficients();
    EXPECT_EQ (targetsOf (filter.channelFilters[1]), before);
}

TEST (MSIIR, FadesInFromPassThroughAndGlidesToTheTarget)
{
    // A 100 Hz tone into a 2 kHz high-pass: right after prepare it passes nearly whole, with
    // no jump from one sample to the next, and ends up strongly attenuated.
    MSIIR filter (MSIIR::highPass);
    // Both channels get 2 kHz, so the last check can require them to end up equal.
    filter.frequency[0] = filter.frequency[1] = 2000.0f;
    filter.prepare ({ 44100.0, 512, 2 });

    const double cycles = 100.0 / 44100.0;
    // One second at 44.1 kHz with 441 samples per period; each block below is a buffer referring
    // into b, so b ends up holding the output.
    auto b = sine (2, 44100, cycles);
    const auto input = b;
    for (int start = 0; start < b.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<double> block (b.getArrayOfWritePointers(), 2, start, std::min (512, b.getNumSamples() - start));
        filter.process (block);
    }

    // Five samples in, the output still matches the input within 1e-3: the coefficients start at
    // pass-through, not at the high-pass target.
    EXPECT_NEAR (b.getSample (0, 5), input.getSample (0, 5), 1e-3);
    for (int i = 1; i < b.getNumSamples(); ++i)
        ASSERT_LT (std::abs (b.getSample (0, i) - b.getSample (0, i - 1)), 0.02) << "sample " << i;
    // The last 4100 samples must stay below 0.005, so the glide has reached the high-pass response
    // by then.
    EXPECT_LT (peakOf (b, 0, 40000, 44100), 0.005);
    EXPECT_EQ (b.getSample (1, 43000), b.getSample (0, 43000));
}

TEST (MSIIR, StateFlushesTinyValuesAndNaN)
{
    smacore::Filter f;
    f.prepare ({ 44100.0, 64, 1 });
    // 5e-9 and the NaN must be zeroed while 2e-8 stays, so the flush threshold lies between those
    // magnitudes; a zero-length process call with a null pointer is enough to apply it.
    f.state[0] = 5e-9;
    f.state[1] = std::numeric_limits<double>::quiet_NaN();
    f.state[2] = 2e-8;
    f.process (nullptr, 0);
    EXPECT_EQ (f.state[0], 0.0);
    EXPECT_EQ (f.state[1], 0.0);
    EXPECT_EQ (f.state[2], 2e-8);

    // A NaN sample spoils its own block only.
    MSIIR filter (MSIIR::lowPass);
    filter.frequency[0] = filter.frequency[1] = 1000.0f;
    filter.prepare ({ 44100.0, 64, 2 });
    auto b = sine (2, 64, 0.01);
    b.setSample (0, 10, std::numeric_limits<double>::quiet_NaN());
    filter.process (b);
    auto next = sine (2, 64, 0.01);
    // The next block must be entirely finite, so the NaN cannot stay in the filter state across
    // blocks.
    filter.process (next);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (std::isfinite (next.getSample (0, i))) << "sample " << i;
}

TEST (MSIIR, FiltersTheFirstTwoChannelsOnly)
{
    MSIIR filter (MSIIR::lowPass);
    filter.frequency[0] = filter.frequency[1] = 500.0f;
    filter.prepare ({ 44100.0, 256, 2 });

    // 0.2 cycles per sample is 8820 Hz, far above the 500 Hz cutoff, so a filtered mono channel
    // must differ from its input.
    auto mono = sine (1, 256, 0.2);
    const auto monoIn = mono;
    filter.process (mono);
    EXPECT_NE (mono.getSample (0, 200), monoIn.getSample (0, 200));

    auto wide = sine (4, 256, 0.2);
    const auto wideIn = wide;
    filter.process (wide);
    EXPECT_NE (wide.getSample (1, 200), wideIn.getSample (1, 200));
    // Channels 2 and 3 have no filter and must come out bit for bit unchanged.
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (wide.getSample (c, i), wideIn.getSample (c, i));

    // A buffer with no channels must simply return.
    juce::AudioBuffer<double> none (0, 16);
    filter.process (none);
}

TEST (MSIIR, BypassLeavesTheBufferButMarksItInUse)
{
    MSIIR filter (MSIIR::lowPass);
    filter.prepare ({ 44100.0, 64, 2 });
    filter.bypass = true;

    auto b = sine (2, 64, 0.3);
    const auto input = b;
    filter.process (b);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (b.getSample (c, i), input.getSample (c, i));

    juce::AudioBuffer<double> silent (2, 64);
    silent.clear();
    filter.process (silent);
    // Even under bypass the test expects the cleared flag to be dropped, though the samples are
    // left alone.
    EXPECT_FALSE (silent.hasBeenCleared());
}
