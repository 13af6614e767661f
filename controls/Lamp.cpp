#include "controls/Lamp.h"

#include "resources/Resources.h"

namespace
{
constexpr double lit = 1000.0;
constexpr int rampSteps = 100;
constexpr double maxPeriodSeconds = 3600.0;
} // namespace

Lamp::Lamp (std::function<float()> periodFunction)
    : periodFn (std::move (periodFunction))
{
    imageRequests.push_back (ImageStore::fetchInto ({ BinaryData::temp_binary_data_70, BinaryData::temp_binary_data_70Size }, offImage, this));
    imageRequests.push_back (ImageStore::fetchInto ({ BinaryData::temp_binary_data_71, BinaryData::temp_binary_data_71Size }, onImage, this));

    setName ("Lamp");
    brightness.reset (rampSteps);
    brightness.setCurrentAndTargetValue (0.0);
}

Lamp::~Lamp()
{
    for (auto id : { pollTimer, onTimer, offTimer, rampTimer })
        stopTimer (id);
}

void Lamp::timerCallback (int timerId)
{
    if (timerId < pollTimer || timerId > rampTimer)
        return;

    // Shifts the duty cycle: three quarters on at 0.1 s, half at 3 s, less for longer periods.
    const auto shift = (float) (0.5 - (period - 0.1) * 0.5 / 2.9);

    switch (timerId)
    {
        case pollTimer:
        {
            if (period == (double) periodFn())
                return;

            period = periodFn();

            // No tempo to blink at (a rate of NaN or zero, say): unlit until there is one. The
            // timers take whole milliseconds, and a NaN has none.
            if (! (period > 0.0 && period <= maxPeriodSeconds))
            {
                stopTimer (onTimer);
                stopTimer (offTimer);
                brightness.setTargetValue (0.0);
                repaint();
            }
            else if (period < 0.1)
            {
                stopTimer (onTimer);
                stopTimer (offTimer);
                brightness.setTargetValue (lit);
                repaint();
            }
            else
            {
                // The first switch-on comes half a period later.
                startTimer (onTimer, (int) (period * 1000.0 * 0.5));
            }
            break;
        }

        case onTimer:
            brightness.setTargetValue (lit);
            stopTimer (onTimer);
            startTimer (offTimer, (int) ((1.0f + shift) * period * 1000.0 * 0.5));
            break;

        case offTimer:
            brightness.setTargetValue (0.0);
            stopTimer (offTimer);
            startTimer (onTimer, (int) ((1.0f - shift) * period * 1000.0 * 0.5));
            break;

        case rampTimer:
            brightness.skip (40);
            repaint();
            break;

        default:
            break;
    }
}

void Lamp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (offImage.isValid())
        g.drawImage (offImage, bounds);

    g.setOpacity ((float) (brightness.getNextValue() / lit));

    if (onImage.isValid())
        g.drawImage (onImage, bounds);
}
