#include "dsp/MDelayLine2.h"

#include <algorithm>
#include <cmath>
#include <limits>

void MDelayLine2::prepare (const juce::dsp::ProcessSpec& spec)
{
    // One second of ring; a rate that is not a usable number still gets a one-sample ring.
    ringSize = spec.sampleRate >= 1.0 && spec.sampleRate < (double) std::numeric_limits<int>::max()
        ? (int) spec.sampleRate
        : 1;
    const auto channels = (int) spec.numChannels;

    if (ring.getNumChannels() != channels || ring.getNumSamples() != ringSize)
        ring.setSize (channels, ringSize);

    writePos.assign ((size_t) channels, 0);
    readPos.assign ((size_t) channels, 0);
    sampleRate = spec.sampleRate;
    ring.clear();
}

void MDelayLine2::process (juce::AudioBuffer<double>& buffer)
{
    // A buffer wider than the ring must not make us read or write past it.
    const auto channels = std::min ({ buffer.getNumChannels(), ring.getNumChannels(), 2,
                                      (int) writePos.size(), (int) readPos.size() });
    const auto numSamples = buffer.getNumSamples();

    const auto last = ringSize - 1;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        auto* store = ring.getWritePointer (ch);
        auto w = writePos[(size_t) ch];
        auto r = readPos[(size_t) ch];

        // Positions stay within the ring, so stepping back and adding a delay of at most
        // ringSize - 1 wrap with one comparison each instead of a division.
        if (w < 0 || w > last || r < 0 || r > last)
            w = r = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            store[w] = data[i];
            w = w == 0 ? last : w - 1;

            // A requested delay outside the ring (or not a number) is held to what the ring can give.
            const auto requested = delay[ch].load (std::memory_order_relaxed);
            const auto d = requested >= 0.0 ? (int) std::min (requested, (double) last) : 0;
            delayInt[ch] = d;

            const auto at = r + d;
            data[i] = store[at > last ? at - ringSize : at];
            r = r == 0 ? last : r - 1;
        }

        writePos[(size_t) ch] = w;
        readPos[(size_t) ch] = r;
    }
}
