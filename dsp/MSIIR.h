#pragma once

#include "dsp/LatestUpdate.h"
#include "dsp/SMACore.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// Two-channel biquad whose coefficients glide to new settings, so moving a cutoff never clicks.
// Settings may be written and `updateCoefficients` called from any number of threads at once;
// `process` runs on the audio thread.
class MSIIR
{
public:
    enum FilterType : int
    {
        lowPass = 1,
        none2 = 2,
        highPass = 3,
        peak = 4,
        bandPass = 5,
        none6 = 6,
        lowShelf = 7,
        highShelf = 8,
    };

    explicit MSIIR (FilterType filterType);

    void prepare (juce::dsp::ProcessSpec newSpec);

    // Computes new targets for both channels from the current settings; allocates nothing and
    // never waits. Concurrent calls are combined, and the targets follow the latest settings.
    void updateCoefficients();

    // Filters channels 0 and 1 in place; further channels are left untouched.
    void process (juce::AudioBuffer<double>& buffer);

    std::atomic<bool> bypass { false };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
    std::atomic<float> frequency[2] { { 100.0f }, { 100.0f } };
    std::atomic<float> q[2] { { 0.707f }, { 0.707f } };
    std::atomic<float> gain[2] { { 1.0f }, { 1.0f } };
    std::atomic<float> frequencyMod[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> qMod[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> gainMod[2] { { 0.0f }, { 0.0f } };
    FilterType type;
    smacore::Filter channelFilters[2];

private:
    void computeCoefficients();

    LatestUpdate coefficientUpdate;
};
