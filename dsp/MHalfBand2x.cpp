#include "dsp/MHalfBand2x.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define QUILLMOOR_HALFBAND_SSE2 1
#else
    #define QUILLMOOR_HALFBAND_SSE2 0
#endif

namespace
{
// One output sample from a window of `window` input samples (oldest first): each pair of
// symmetric samples is summed, scaled by its tap and added to a sum that starts at zero, taps
// taken outermost first. Keeping exactly this order is what keeps the result bit for bit.
inline double convolve (const double* w, size_t window, const double* taps, size_t numTaps) noexcept
{
    auto out = 0.0;
    for (size_t j = 0; j < numTaps; ++j)
        out += (w[j] + w[window - 1 - j]) * taps[j];
    return out;
}

#if QUILLMOOR_HALFBAND_SSE2
// 2 × Pairs neighbouring output samples, one per lane, each lane summing in the order above.
// `tapPairs` holds every tap twice, 16-byte aligned.
template <size_t Pairs>
inline void convolvePairs (const double* w, size_t window, const double* tapPairs, size_t numTaps,
                           __m128d (&acc)[Pairs]) noexcept
{
    for (auto& a : acc)
        a = _mm_setzero_pd();

    const auto* last = w + window - 1;

    for (size_t j = 0; j < numTaps; ++j)
    {
        const auto tap = _mm_load_pd (tapPairs + 2 * j);

        for (size_t r = 0; r < Pairs; ++r)
        {
            const auto older = _mm_loadu_pd (w + 2 * r + j);
            const auto newer = _mm_loadu_pd (last + 2 * r - j);
            acc[r] = _mm_add_pd (acc[r], _mm_mul_pd (_mm_add_pd (older, newer), tap));
        }
    }
}
#endif

// Runs the convolution over n output samples of `line`, handing each result to the emitters:
// emitPair (i, lanes for i and i + 1) where SIMD is available, emitOne (i, value) otherwise.
template <typename EmitPair, typename EmitOne>
inline void convolveAll (const double* line, size_t n, size_t window, const std::vector<double>& taps,
                         const std::vector<double>& tapPairs, EmitPair&& emitPair, EmitOne&& emitOne) noexcept
{
    size_t i = 0;
#if QUILLMOOR_HALFBAND_SSE2
    // Four pairs at a time keep four independent sums in flight.
    for (; i + 8 <= n; i += 8)
    {
        __m128d acc[4];
        convolvePairs (line + i, window, tapPairs.data(), taps.size(), acc);
        for (int r = 0; r < 4; ++r)
            emitPair (i + 2 * (size_t) r, acc[r]);
    }

    for (; i + 2 <= n; i += 2)
    {
        __m128d acc[1];
        convolvePairs (line + i, window, tapPairs.data(), taps.size(), acc);
        emitPair (i, acc[0]);
    }
#else
    juce::ignoreUnused (tapPairs, emitPair);
#endif

    for (; i < n; ++i)
        emitOne (i, convolve (line + i, window, taps.data(), taps.size()));
}
} // namespace

MHalfBand2x::MHalfBand2x()
{
    // The framework's first factor-2 stage at maximum quality: its transition widths and
    // stopband gains are computed in float, then handed over as doubles.
    const auto widthUp = 0.10f * 0.5f;
    const auto widthDown = 0.12f * 0.5f;
    const auto gainUp = -90.0f + 10.0f * 0.0f;
    const auto gainDown = -75.0f + 10.0f * 0.0f;

    up = design ((double) widthUp, (double) gainUp);
    down = design ((double) widthDown, (double) gainDown);

    // The framework's upsampler reads its odd output one state element past the centre; that
    // element holds an input sample only when it is an even one.
    const auto oddElement = (size_t) up.order / 2 + 1;
    jassert (oddElement % 2 == 0);
    centreOffset = oddElement / 2;
    oddDelay = (size_t) down.order / 4 + 1;
}

MHalfBand2x::Filter MHalfBand2x::design (double transitionWidth, double stopbandGaindB)
{
    const auto coefficients = juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandGaindB);
    const auto* fir = coefficients->getRawCoefficients();
    const auto length = coefficients->getFilterOrder() + 1;

    // An odd length: the input lands on the state's even elements only, so the odd ones stay
    // zero and the taps that meet them never count.
    jassert (length % 2 == 1);

    Filter f;
    f.order = (int) length - 1;
    f.window = (length + 1) / 2;
    f.centre = fir[length / 2];

    for (size_t k = 0; k < length / 2; k += 2)
    {
        f.taps.push_back (fir[k]);
        f.tapPairs.push_back (fir[k]);
        f.tapPairs.push_back (fir[k]);
    }

    return f;
}

void MHalfBand2x::prepare (size_t maximumBlockSize)
{
    maximumBlock = maximumBlockSize;

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        upLine[ch].assign (up.window - 1 + maximumBlock, 0.0);
        downLine[ch].assign (down.window - 1 + maximumBlock, 0.0);
        oddLine[ch].assign (oddDelay + maximumBlock, 0.0);
    }

    oversampled.setSize ((int) numChannels, (int) (2 * maximumBlock), false, false, true);
    reset();
}

void MHalfBand2x::reset() noexcept
{
    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        std::fill (upLine[ch].begin(), upLine[ch].end(), 0.0);
        std::fill (downLine[ch].begin(), downLine[ch].end(), 0.0);
        std::fill (oddLine[ch].begin(), oddLine[ch].end(), 0.0);
    }

    for (int ch = 0; ch < oversampled.getNumChannels(); ++ch)
        std::fill_n (oversampled.getWritePointer (ch), oversampled.getNumSamples(), 0.0);
}

double MHalfBand2x::getLatencyInSamples() const noexcept
{
    const auto stageLatency = (double) (up.order + down.order) * 0.5f;
    return 0.0 + stageLatency / 2.0;
}

juce::dsp::AudioBlock<double> MHalfBand2x::processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept
{
    const auto n = input.getNumSamples();
    const auto channels = std::min (input.getNumChannels(), numChannels);
    jassert (n <= maximumBlock);
    const auto history = up.window - 1;

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* line = upLine[ch].data();
        const auto* x = input.getChannelPointer (ch);
        auto* out = oversampled.getWritePointer ((int) ch);

        for (size_t i = 0; i < n; ++i)
            line[history + i] = 2 * x[i];

        const auto centre = up.centre;
        const auto* odd = line + centreOffset;

        convolveAll (
            line, n, up.window, up.taps, up.tapPairs,
            [&] (size_t i, auto even) {
#if QUILLMOOR_HALFBAND_SSE2
                const auto oddPair = _mm_mul_pd (_mm_loadu_pd (odd + i), _mm_set1_pd (centre));
                _mm_storeu_pd (out + 2 * i, _mm_unpacklo_pd (even, oddPair));
                _mm_storeu_pd (out + 2 * i + 2, _mm_unpackhi_pd (even, oddPair));
#else
                juce::ignoreUnused (i, even);
#endif
            },
            [&] (size_t i, double even) {
                out[2 * i] = even;
                out[2 * i + 1] = odd[i] * centre;
            });

        std::memmove (line, line + n, history * sizeof (double));
    }

    return juce::dsp::AudioBlock<double> (oversampled).getSubBlock (0, 2 * n);
}

void MHalfBand2x::processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    const auto n = output.getNumSamples();
    const auto channels = std::min (output.getNumChannels(), numChannels);
    jassert (n <= maximumBlock);
    const auto history = down.window - 1;

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* line = downLine[ch].data();
        auto* oddHistory = oddLine[ch].data();
        const auto* in = oversampled.getReadPointer ((int) ch);
        auto* out = output.getChannelPointer (ch);

        for (size_t i = 0; i < n; ++i)
        {
            line[history + i] = in[2 * i];
            oddHistory[oddDelay + i] = in[2 * i + 1];
        }

        const auto centre = down.centre;

        convolveAll (
            line, n, down.window, down.taps, down.tapPairs,
            [&] (size_t i, auto even) {
#if QUILLMOOR_HALFBAND_SSE2
                const auto odd = _mm_mul_pd (_mm_loadu_pd (oddHistory + i), _mm_set1_pd (centre));
                _mm_storeu_pd (out + i, _mm_add_pd (even, odd));
#else
                juce::ignoreUnused (i, even);
#endif
            },
            [&] (size_t i, double even) {
                out[i] = even + oddHistory[i] * centre;
            });

        std::memmove (line, line + n, history * sizeof (double));
        std::memmove (oddHistory, oddHistory + n, oddDelay * sizeof (double));
    }
}
