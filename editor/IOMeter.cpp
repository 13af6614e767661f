/*
 * Polls four level callbacks every 50 ms and shows input on the left and output on the right as dB
 * text, coloured by peak. Each poll clamps both levels, and a held level jumps at once to any new
 * RMS maximum, stays there for a second on that side's hold timer, then ramps down toward the
 * current RMS. The poll timer and the two hold timers together set the state that getReadout reads
 * and paint draws.
 */
#include "IOMeter.h"

namespace
{
constexpr float floorDb = -60.0f;
constexpr float ceilingDb = 12.0f;
// Ramp length of the held level in steps; with the 20-step skip of each 50 ms poll, a fall to a
// steady level takes 11 polls, about 0.55 s.
constexpr int heldRampSteps = 220;
constexpr int holdMs = 1000;
} // namespace

IOMeter::IOMeter (Source inputRms_, Source inputPeak_, Source outputRms_, Source outputPeak_)
    : inputRmsSource (std::move (inputRms_)),
      inputPeakSource (std::move (inputPeak_)),
      outputRmsSource (std::move (outputRms_)),
      outputPeakSource (std::move (outputPeak_))
{
    for (auto* held : { &inputHeld, &outputHeld })
    {
        held->reset (heldRampSteps);
        held->setCurrentAndTargetValue (floorDb);
    }

    startTimer (pollTimer, 50);
}

IOMeter::~IOMeter()
{
    stopTimer (pollTimer);
    stopTimer (inputHoldTimer);
    stopTimer (outputHoldTimer);
}

void IOMeter::poll (const Source& rmsSource, const Source& peakSource, float& rms, float& peak,
                    juce::SmoothedValue<float>& held, int& holdExpired, int holdTimer)
{
    // The RMS source is raised by 3 dB before clamping, so a source reading -20 shows as -17.
    const float r = rmsSource() + 3.0f;
    const float p = peakSource();

    peak = juce::jlimit (floorDb, ceilingDb, p);
    rms = juce::jlimit (floorDb, ceilingDb, r);

    // The held level is compared as it stands before this poll moves it.
    if (rms >= held.getCurrentValue())
    {
        // A new maximum shows at once; the ramp is shorter than the skip.
        held.setTargetValue (rms);
        held.skip (300);
        // Restarting the hold timer on every new maximum keeps the level held for a full second
        // after the latest one, and falls wait until that timer fires.
        holdExpired = 0;
        startTimer (holdTimer, holdMs);
    }
    else if (holdExpired != 0)
    {
        // Once the hold has run out, each poll aims at the current RMS and moves 20 of the 220
        // ramp steps; a changed target restarts the ramp from where the level stands.
        held.setTargetValue (rms);
        held.skip (20);
    }
}

void IOMeter::timerCallback (int timerID)
{
    switch (timerID)
    {
        case pollTimer:
            poll (inputRmsSource, inputPeakSource, inputRms, inputPeak, inputHeld, inputHoldExpired, inputHoldTimer);
            poll (outputRmsSource, outputPeakSource, outputRms, outputPeak, outputHeld, outputHoldExpired, outputHoldTimer);
            repaint();
            break;
        case inputHoldTimer:
            // A hold timer fires only once: it stops itself and lets the following polls bring the
            // level down.
            stopTimer (inputHoldTimer);
            inputHoldExpired = 1;
            break;
        case outputHoldTimer:
            stopTimer (outputHoldTimer);
            outputHoldExpired = 1;
            break;
        default:
            break;
    }
}

IOMeter::Readout IOMeter::getReadout (bool output) const
{
    const float peak = output ? outputPeak : inputPeak;
    const auto& held = output ? outputHeld : inputHeld;

    Readout readout;
    // Peak at or above 0 dB turns that side's text red in either mode.
    readout.colour = peak < 0.0f ? juce::Colours::white : juce::Colours::red;

    // A mode other than 0 or 1 leaves the text empty, and paint then draws nothing for that side.
    if (mode == 1)
        readout.text = juce::String (held.getCurrentValue(), 1);
    else if (mode == 0)
        readout.text = juce::String (peak, 1);

    return readout;
}

void IOMeter::paint (juce::Graphics& g)
{
    juce::Font font (14.0f);
    font.setHorizontalScale (0.8f);
    font.setHeight (0.9f * (float) getHeight());
    g.setFont (font);

    const int w = getWidth();
    const int h = getHeight();
    // Each side takes 40% of the width and the middle fifth stays empty: at 200 px wide, input
    // fills 0 to 80 and output 120 to 200.
    const juce::Rectangle<int> areas[] = {
        { 0, 0, (int) ((float) w * 0.4f), h },
        { (int) ((float) w * 0.6f), 0, (int) ((float) w * 0.4f), h },
    };

    for (int side = 0; side < 2; ++side)
    {
        const auto readout = getReadout (side == 1);

        if (readout.text.isEmpty())
            continue;

        g.setColour (readout.colour);
        g.setOpacity (0.75f);
        g.drawFittedText (readout.text, areas[side], juce::Justification::centred, 1);
    }
}
