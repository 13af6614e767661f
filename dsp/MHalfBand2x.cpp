#include "dsp/MHalfBand2x.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define QUILLMOOR_HALFBAND_SSE2 1
#else
    #define QUILLMOOR_HALFBAND_SSE2 0
#endif

namespace
{
// One channel's output sample from a window of `window` frames, oldest first, the channel's
// samples two apart: each pair of symmetric samples is summed, scaled by its tap and added to a
// sum that starts at zero, taps taken outermost first. Keeping exactly this order is what keeps
// the result bit for bit.
inline double convolveLane (const double* w, size_t window, const double* taps, size_t numTaps) noexcept
{
    auto out = 0.0;
    for (size_t j = 0; j < numTaps; ++j)
        out += (w[2 * j] + w[2 * (window - 1 - j)]) * taps[j];
    return out;
}

#if QUILLMOOR_HALFBAND_SSE2
// The same for both channels of `Frames` consecutive frames, one register per frame with a
// channel in each lane. `w` and `tapPairs` (every tap twice) are 16-byte aligned.
template <size_t Frames>
inline void convolveFrames (const double* w, size_t window, const double* tapPairs, size_t numTaps,
                            __m128d (&acc)[Frames]) noexcept
{
    for (auto& a : acc)
        a = _mm_setzero_pd();

    const auto* last = w + 2 * (window - 1);

    for (size_t j = 0; j < numTaps; ++j)
    {
        const auto tap = _mm_load_pd (tapPairs + 2 * j);

        for (size_t r = 0; r < Frames; ++r)
        {
            const auto older = _mm_load_pd (w + 2 * (r + j));
            const auto newer = _mm_load_pd (last + 2 * r - 2 * j);
            acc[r] = _mm_add_pd (acc[r], _mm_mul_pd (_mm_add_pd (older, newer), tap));
        }
    }
}
#endif

// Runs the convolution over n frames of `line` for both channels, handing each frame's pair of
// results to emit (frame, channel 0, channel 1).
template <typename Emit>
inline void convolveStereo (const double* line, size_t n, size_t window, const std::vector<double>& taps,
                            const double* tapPairs, Emit&& emit) noexcept
{
    size_t i = 0;
#if QUILLMOOR_HALFBAND_SSE2
    // Four frames at a time keep four independent sums in flight.
    for (; i + 4 <= n; i += 4)
    {
        __m128d acc[4];
        convolveFrames (line + 2 * i, window, tapPairs, taps.size(), acc);
        for (size_t r = 0; r < 4; ++r)
            emit (i + r, acc[r]);
    }

    for (; i < n; ++i)
    {
        __m128d acc[1];
        convolveFrames (line + 2 * i, window, tapPairs, taps.size(), acc);
        emit (i, acc[0]);
    }
#else
    juce::ignoreUnused (tapPairs);
    for (; i < n; ++i)
        emit (i, convolveLane (line + 2 * i, window, taps.data(), taps.size()),
              convolveLane (line + 2 * i + 1, window, taps.data(), taps.size()));
#endif
}

// The first 16-byte aligned element of a vector allocated one element longer than needed.
double* aligned (std::vector<double>& v) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t> (v.data());
    return v.data() + ((address & 15) != 0 ? 1 : 0);
}

// Moves the last `frames` frames of a channel's line (after `n` new ones) to its start.
void keepHistory (double* line, size_t frames, size_t n, size_t channels) noexcept
{
    if (channels == 2)
        std::memmove (line, line + 2 * n, 2 * frames * sizeof (double));
    else
        for (size_t t = 0; t < frames; ++t)
            line[2 * t] = line[2 * (t + n)];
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
        f.taps.push_back (fir[k]);

    f.tapStorage.assign (2 * f.taps.size() + 1, 0.0);
    auto* pairs = aligned (f.tapStorage);
    for (size_t j = 0; j < f.taps.size(); ++j)
        pairs[2 * j] = pairs[2 * j + 1] = f.taps[j];

    return f;
}

void MHalfBand2x::prepare (size_t maximumBlockSize)
{
    maximumBlock = maximumBlockSize;

    upStorage.assign (2 * (up.window - 1 + maximumBlock) + 1, 0.0);
    downStorage.assign (2 * (down.window - 1 + maximumBlock) + 1, 0.0);
    oddStorage.assign (2 * (oddDelay + maximumBlock) + 1, 0.0);

    oversampled.setSize ((int) numChannels, (int) (2 * maximumBlock), false, false, true);
    reset();
}

void MHalfBand2x::reset() noexcept
{
    for (auto* storage : { &upStorage, &downStorage, &oddStorage })
        std::fill (storage->begin(), storage->end(), 0.0);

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
    auto* line = aligned (upStorage);
    const auto centre = up.centre;

    for (size_t ch = 0; ch < channels; ++ch)
    {
        const auto* x = input.getChannelPointer (ch);
        for (size_t i = 0; i < n; ++i)
            line[2 * (history + i) + ch] = 2 * x[i];
    }

    auto* out0 = oversampled.getWritePointer (0);
    auto* out1 = oversampled.getWritePointer (1);

    if (channels == 2)
    {
#if QUILLMOOR_HALFBAND_SSE2
        convolveStereo (line, n, up.window, up.taps, aligned (up.tapStorage), [&] (size_t i, __m128d even) {
            const auto odd = _mm_mul_pd (_mm_load_pd (line + 2 * (i + centreOffset)), _mm_set1_pd (centre));
            _mm_storeu_pd (out0 + 2 * i, _mm_unpacklo_pd (even, odd));
            _mm_storeu_pd (out1 + 2 * i, _mm_unpackhi_pd (even, odd));
        });
#else
        convolveStereo (line, n, up.window, up.taps, nullptr, [&] (size_t i, double even0, double even1) {
            out0[2 * i] = even0;
            out0[2 * i + 1] = line[2 * (i + centreOffset)] * centre;
            out1[2 * i] = even1;
            out1[2 * i + 1] = line[2 * (i + centreOffset) + 1] * centre;
        });
#endif
    }
    else if (channels == 1)
    {
        for (size_t i = 0; i < n; ++i)
        {
            out0[2 * i] = convolveLane (line + 2 * i, up.window, up.taps.data(), up.taps.size());
            out0[2 * i + 1] = line[2 * (i + centreOffset)] * centre;
        }
    }

    keepHistory (line, history, n, channels);
    return juce::dsp::AudioBlock<double> (oversampled).getSubBlock (0, 2 * n);
}

void MHalfBand2x::processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    const auto n = output.getNumSamples();
    const auto channels = std::min (output.getNumChannels(), numChannels);
    jassert (n <= maximumBlock);
    const auto history = down.window - 1;
    auto* line = aligned (downStorage);
    auto* odd = aligned (oddStorage);
    const auto centre = down.centre;

    for (size_t ch = 0; ch < channels; ++ch)
    {
        const auto* in = oversampled.getReadPointer ((int) ch);
        for (size_t i = 0; i < n; ++i)
        {
            line[2 * (history + i) + ch] = in[2 * i];
            odd[2 * (oddDelay + i) + ch] = in[2 * i + 1];
        }
    }

    auto* out0 = output.getChannelPointer (0);

    if (channels == 2)
    {
        auto* out1 = output.getChannelPointer (1);

#if QUILLMOOR_HALFBAND_SSE2
        convolveStereo (line, n, down.window, down.taps, aligned (down.tapStorage), [&] (size_t i, __m128d even) {
            const auto sum = _mm_add_pd (even, _mm_mul_pd (_mm_load_pd (odd + 2 * i), _mm_set1_pd (centre)));
            _mm_storel_pd (out0 + i, sum);
            _mm_storeh_pd (out1 + i, sum);
        });
#else
        convolveStereo (line, n, down.window, down.taps, nullptr, [&] (size_t i, double even0, double even1) {
            out0[i] = even0 + odd[2 * i] * centre;
            out1[i] = even1 + odd[2 * i + 1] * centre;
        });
#endif
    }
    else if (channels == 1)
    {
        for (size_t i = 0; i < n; ++i)
            out0[i] = convolveLane (line + 2 * i, down.window, down.taps.data(), down.taps.size()) + odd[2 * i] * centre;
    }

    keepHistory (line, history, n, channels);
    keepHistory (odd, oddDelay, n, channels);
}
