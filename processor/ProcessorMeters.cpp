/*
 * The audio thread measures each block's levels and posts them into per-meter atomic feeds; timer
 * 11 on the message thread drains those feeds and moves the smoothed meters, while timers 12 and
 * 13 end the peak hold of the left and right peak meters. The ducking amount is taken from the
 * modules or the output ducker, by the selected position, and every timer tick except housekeeping
 * also pushes it to the AAX gain-reduction parameter. The housekeeping timer reports stale
 * latency, prints warnings, starts requested resets and bounds the undo transaction.
 */
#include "PluginProcessor.h"

#include "dsp/Levels.h"
#include "processor/MessageThreadId.h"

#include <cmath>
#include <iostream>

// Meters, the ducking amount and the message thread's timers.

//==============================================================================
double PluginProcessor::getAmountOfDucking()
{
    // A ducking mode of 0 reports no reduction at any position.
    if (duckingModeValue.get() == 0.0f)
        return 0.0;

    const float pos = duckingPosValue.get();
    const bool delayOn = k482PowerValue.get() != 0.0f;
    const bool reverbOn = k485PowerValue.get() != 0.0f;
    const auto delayReduction = (float) delayModule->getGainReduction();
    const auto reverbReduction = (float) reverbModule->getGainReduction();

    float result = 0.0f;

    // Position 2 averages both modules when both are powered, else takes the powered one: delay 6
    // dB and reverb 2 dB give 4 dB, or 2 dB with only the reverb on. Positions other than 0 to 3
    // give 0.
    if (pos == 0.0f)
        result = delayOn ? delayReduction : 0.0f;
    else if (pos == 1.0f)
        result = reverbOn ? reverbReduction : 0.0f;
    else if (pos == 2.0f)
        result = delayOn && reverbOn ? 0.5f * delayReduction + 0.5f * reverbReduction
                                     : (delayOn ? delayReduction : (reverbOn ? reverbReduction : 0.0f));
    else if (pos == 3.0f)
        result = (float) outGainReductionDb.load (std::memory_order_relaxed);

    return (double) result;
}

juce::SmoothedValue<double>& PluginProcessor::meter (MeterIndex index)
{
    // The order must match MeterIndex, since the enum value indexes this array.
    juce::SmoothedValue<double>* meters[] = { &inputPeakLevelL, &inputPeakLevelR, &outputPeakLevelL, &outputPeakLevelR,
                                              &inputRmsLevelL, &inputRmsLevelR, &outputRmsLevelL, &outputRmsLevelR };
    return *meters[index];
}

PluginProcessor::MeterIndex PluginProcessor::indexOf (const juce::SmoothedValue<double>& m)
{
    for (int i = 0; i < numMeters; ++i)
        if (&meter ((MeterIndex) i) == &m)
            return (MeterIndex) i;
    // Returns numMeters for a reference that is none of the eight meters, and postLevel then drops
    // the level.
    return numMeters;
}

void PluginProcessor::calculateLevel (juce::SmoothedValue<double>& m, juce::AudioBuffer<double>& buffer, int channel, Globals::LevelType type)
{
    const int inputs = getMainBusNumInputChannels();
    // Channels beyond the main bus inputs post the floor, so their meter falls.
    float levelDb = meterFloorDb;

    if (channel < inputs)
    {
        float level = 0.0f;
        const bool usable = ! buffer.hasBeenCleared() && channel < buffer.getNumChannels() && buffer.getNumSamples() > 0;

        if (usable)
            level = type == Globals::Peak ? (float) buffer.getMagnitude (channel, 0, buffer.getNumSamples())
                                          : (float) buffer.getRMSLevel (channel, 0, buffer.getNumSamples());

        levelDb = Levels::toDb (level);
    }

    postLevel (indexOf (m), levelDb);
}

void PluginProcessor::processLevelValue (juce::SmoothedValue<double>& m, juce::AudioBuffer<double>& buffer, int channel)
{
    // Unlike calculateLevel, an unusable channel posts -100 dB rather than meterFloorDb.
    float levelDb = -100.0f;

    if (channel < getTotalNumInputChannels() && buffer.getNumSamples() > 0 && ! buffer.hasBeenCleared()
        && channel < buffer.getNumChannels())
    {
        levelDb = Levels::toDb ((float) buffer.getRMSLevel (channel, 0, buffer.getNumSamples()));
    }

    postLevel (indexOf (m), levelDb);
}

void PluginProcessor::postLevel (MeterIndex index, float levelDb)
{
    if (index >= numMeters)
        return;

    auto& feed = meterFeeds[(size_t) index];
    float highest = feed.highestDb.load (std::memory_order_relaxed);
    // A lock-free maximum: on failure compare_exchange_weak reloads highest, and the loop ends
    // once the stored value is at least levelDb.
    while (levelDb > highest && ! feed.highestDb.compare_exchange_weak (highest, levelDb, std::memory_order_relaxed))
    {
    }
    feed.latestDb.store (levelDb, std::memory_order_relaxed);
    // Release pairs with the acquire in tickMeters, so the levels stored above are visible once
    // fresh is seen.
    feed.fresh.store (true, std::memory_order_release);
}

void PluginProcessor::resetMeters (double sampleRate)
{
    meterRampRate = sampleRate;

    for (int i = 0; i < numMeters; ++i)
    {
        auto& m = meter ((MeterIndex) i);
        // The first four meters are peak meters and get a 4 s ramp, the RMS meters 0.4 s; at 48000
        // Hz that is 192000 and 19200 samples.
        const bool peak = i <= outPeakR;
        m.reset ((int) std::floor ((peak ? 4.0f : 0.4f) * sampleRate));
        m.setCurrentAndTargetValue (meterFloorDb);
    }
}

void PluginProcessor::tickMeters()
{
    const double rate = meterSampleRate.load();

    if (metersToFloor.exchange (false) || rate != meterRampRate)
        resetMeters (rate);

    for (int i = 0; i < numMeters; ++i)
    {
        auto& feed = meterFeeds[(size_t) i];
        auto& m = meter ((MeterIndex) i);

        if (! feed.fresh.exchange (false, std::memory_order_acquire))
            continue;

        // Swapping in -1000 restarts the maximum for the next tick.
        const double highest = feed.highestDb.exchange (-1000.0f, std::memory_order_relaxed);
        const double latest = feed.latestDb.load (std::memory_order_relaxed);

        if (i <= outPeakR)
        {
            const bool left = i == inPeakL || i == outPeakL;
            auto& expired = left ? peakHoldExpiredL : peakHoldExpiredR;

            // A higher peak jumps the meter up and restarts its side's one-second hold timer; only
            // after timer 12 or 13 has set the expired flag does the meter fall toward the floor.
            if (highest > m.getCurrentValue())
            {
                m.setCurrentAndTargetValue (highest);
                expired.store (0);
                startTimer (left ? 12 : 13, 1000);
            }
            else if (expired.load() != 0)
                m.setTargetValue (meterFloorDb);
        }
        else
        {
            // RMS meters rise at once and glide down toward the latest block's level.
            if (highest >= m.getCurrentValue())
                m.setCurrentAndTargetValue (highest);
            if (latest < m.getCurrentValue())
                m.setTargetValue (latest);
        }
    }

    // Each tick advances every meter by 0.1 s of samples, 4800 at 48000 Hz, so a full peak fall
    // takes 40 ticks.
    const int steps = (int) (0.1f * (float) rate);
    for (int i = 0; i < numMeters; ++i)
        meter ((MeterIndex) i).skip (steps);
}

void PluginProcessor::timerCallback (int timerID)
{
    MessageThreadId::record();

    if (timerID == housekeepingTimerId)
    {
        housekeeping();
        return;
    }

    if (timerID == 11)
        tickMeters();

    if (timerID == 0 && redDotPending.load())
    {
        setEXTRAState (1, Globals::pRedDotState, Globals::pEXTRATree);
        redDotShown.store (true);
        redDotPending.store (false);
    }

    if (wrapperTypeName.equalsIgnoreCase ("AAX"))
    {
        if (auto* gr = apvts.getParameter (pAAXgrParam))
        {
            // The reduction is clamped to 0..35 dB, normalised and curved: 35 dB gives 1, and 8.75
            // dB gives 0.25^0.43, about 0.551.
            const auto v = (float) juce::jlimit (0.0, 35.0, getAmountOfDucking()) / 35.0f;
            const auto p = std::pow (v, 0.43f);
            gr->setValue (p);
            gr->sendValueChangedMessageToListeners (p);
        }
    }

    // These flags are only read by tickMeters, which then lets the held peak fall.
    if (timerID == 12)
        peakHoldExpiredL.store (1);
    if (timerID == 13)
        peakHoldExpiredR.store (1);
}

void PluginProcessor::housekeeping()
{
    if (latencyStale.load())
        reportLatencyNow();

    dspContext.reportWarnings (std::cerr);

    // Resets from the audio thread (Reset or Bypass automated) only leave a request.
    delayModule->startRequestedReset();
    reverbModule->startRequestedReset();

    // The undo history is used off the audio thread here, so stateLock must be held.
    const juce::ScopedLock lock (stateLock);

    if (undoManager.getNumActionsInCurrentTransaction() >= maxActionsPerUndoTransaction)
        undoManager.beginNewTransaction();
}
