#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Numeric input and output levels in dB: either a held RMS level (with a one-second peak hold
    and a ramped fall) or the current peak level. */
class IOMeter : public juce::Component,
                public juce::MultiTimer
{
public:
    using Source = std::function<float()>;

    IOMeter (Source inputRms, Source inputPeak, Source outputRms, Source outputPeak);
    ~IOMeter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback (int timerID) override;

    /** What one side of the readout shows. */
    struct Readout
    {
        juce::String text; // empty when the mode draws nothing
        juce::Colour colour;
    };

    Readout getReadout (bool output) const;

    Source inputRmsSource;
    Source inputPeakSource;
    Source outputRmsSource;
    Source outputPeakSource;

    float inputRms = -100.0f;
    float outputRms = -100.0f;
    juce::SmoothedValue<float> inputHeld;
    juce::SmoothedValue<float> outputHeld;
    int inputHoldExpired = 1;
    int outputHoldExpired = 1;
    float inputPeak = -60.0f;
    float outputPeak = -60.0f;

    /** 1 held, 0 current. */
    int mode = 0;

    static constexpr int pollTimer = 0;
    static constexpr int inputHoldTimer = 1;
    static constexpr int outputHoldTimer = 2;

private:
    void poll (const Source& rmsSource, const Source& peakSource, float& rms, float& peak,
               juce::SmoothedValue<float>& held, int& holdExpired, int holdTimer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOMeter)
};
