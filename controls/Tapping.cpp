/*
 * Turns taps on the pad into a tempo. Each mouse down after the first measures the time since the
 * previous tap with the replaceable clock, folds it into a running average and writes that to the
 * target slider. A timeout timer, restarted on every tap, clears the measurement once tapping
 * stops. A second timer steps the press smoother every 25 ms toward pressTarget, which mouseDown
 * and mouseUp set, and paint lays the lit image over the unlit one at the smoother's level.
 */
#include "controls/Tapping.h"

#include "controls/RelativeHit.h"
#include "resources/Resources.h"

Tapping::Tapping (juce::Slider* targetSlider, bool writeMs)
    : target (targetSlider),
      outputMs (writeMs)
{
    imageRequests.push_back (ImageStore::fetchInto ({ BinaryData::temp_binary_data_68, BinaryData::temp_binary_data_68Size }, unlitImage, this));
    imageRequests.push_back (ImageStore::fetchInto ({ BinaryData::temp_binary_data_69, BinaryData::temp_binary_data_69Size }, litImage, this));

    // 0.4 of the remaining distance per 25 ms step; it starts lit and fades out on its own.
    pressSmoother.prepare ({ 44100.0, 1024, 1 }, 0.1);
    pressSmoother.current = 1.0;

    // The glow timer runs for the pad's whole life and drives only the fade, not the tap timing.
    startTimer (glowTimer, 25);
}

Tapping::~Tapping()
{
    stopTimer (timeoutTimer);
    stopTimer (glowTimer);
}

bool Tapping::hitTest (int x, int y)
{
    // The hit area is tested against the current width and height, so it scales with the pad.
    return isInRelativeRect (hitRect, (float) x, (float) y, (float) getWidth(), (float) getHeight());
}

void Tapping::mouseDown (const juce::MouseEvent&)
{
    pressTarget = 1.0f;

    // A zero previous time means no tap is pending, so this tap only starts the measurement and
    // arms a 3.5 s timeout. A lone tap writes nothing.
    if (previousTapTime == 0.0)
    {
        previousTapTime = clock();
        startTimer (timeoutTimer, 3500);
        return;
    }

    if (currentTapTime != 0.0)
        return;

    currentTapTime = clock();
    lastInterval = currentTapTime - previousTapTime;

    // The average of every interval since the first tap, not a moving window.
    intervalSum += lastInterval;
    tapCount += 1;
    averageInterval = intervalSum / tapCount;

    if (target != nullptr)
    {
        // Milliseconds pass through unchanged; otherwise the average becomes beats per minute,
        // e.g. 500 ms gives 60 / 0.5 = 120.
        const auto value = outputMs ? (float) averageInterval
                                    : 60.0f / ((float) averageInterval / 1000.0f);
        target->setValue (value, juce::sendNotificationSync);
    }

    // The timeout restarts at one and a half average intervals, e.g. 750 ms for a 500 ms average,
    // so a longer pause starts a fresh measurement.
    startTimer (timeoutTimer, (int) (averageInterval * 1.5));

    previousTapTime = currentTapTime;
    currentTapTime = 0.0;
}

void Tapping::mouseUp (const juce::MouseEvent&)
{
    pressTarget = 0.0f;
}

void Tapping::timerCallback (int timerId)
{
    if (timerId == timeoutTimer)
    {
        // Clearing these puts mouseDown back on its first-tap path; lastInterval keeps its last
        // value.
        previousTapTime = 0.0;
        currentTapTime = 0.0;
        intervalSum = 0.0;
        averageInterval = 0.0;
        tapCount = 0;
        stopTimer (timeoutTimer);
    }

    // This runs on either timer, so a timeout tick also advances the fade by one step.
    pressSmoother.step (pressTarget);

    if (pressSmoother.current != (double) pressTarget)
        repaint();
}

void Tapping::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.drawImage (unlitImage, bounds);
    g.setOpacity ((float) pressSmoother.current);
    g.drawImage (litImage, bounds);
}
