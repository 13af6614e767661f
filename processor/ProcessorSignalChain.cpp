/*
 * Turns each host block into chunks no longer than the prepared block size and runs every chunk
 * through a fixed sequence: read input, run modules, apply wet saturation, run the output stage,
 * write output. The steps share member buffers. workBuffer carries the dry signal and later the
 * mixed result, wetBuffer carries the signal through the modules, and alignedDryBuffer keeps a dry
 * copy for bypass. Both dry copies are delayed through the oversamplers' latency lines so they
 * line up with the wet path. Tempo changes from the play head are fed back through
 * parameterChanged before any audio is processed.
 */
#include "PluginProcessor.h"

#include "dsp/Levels.h"
#include "processor/MessageThreadId.h"
#include "processor/ModuleDucking.h"

#include <cmath>

// The signal chain: the audio thread's block, cut into chunks of the prepared size, each run
// through input, modules, output stage and output.

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const MessageThreadId::AudioThreadScope audioThread;
    const int numSamples = buffer.getNumSamples();

    // Host tempo; a host without a play head or tempo (the Standalone) keeps the last one.
    if (auto* head = getPlayHead())
    {
        if (auto position = head->getPosition())
        {
            if (auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
            {
                const auto tempo = juce::jlimit (20.0, 3000.0, *bpm);
                hostBpm.store (tempo, std::memory_order_relaxed);

                // A new tempo re-sends the clock rate, so the delay timing is recomputed against
                // hostBpm.
                if (tempo != previousHostBpm)
                    parameterChanged (pK482_clockRateSldr, k482ClockRateValue.get());

                previousHostBpm = tempo;
            }
        }
    }

    // These run before the empty-block check, so they also run for zero-sample blocks.
    delayModule->advanceMix (numSamples);
    lv2Values.blockProcessed();

    juce::ScopedNoDenormals noDenormals;

    if (numSamples == 0)
    {
        metersToFloor.store (true);
        return;
    }

    // Blocks longer than announced are cut to the size the units were prepared for.
    const int chunk = (int) std::max (1u, processSpec.maximumBlockSize);

    // For example, 1000 samples with a 512-sample maximum run as chunks of 512 and 488.
    for (int start = 0; start < numSamples; start += chunk)
        processChunk (buffer, start, std::min (chunk, numSamples - start));
}

void PluginProcessor::processChunk (juce::AudioBuffer<float>& host, int start, int n)
{
    const int channels = std::min ({ host.getNumChannels(), preparedChannels, 2 });

    // A chunk with no channels, or one longer than prepared, is skipped and the host's samples
    // stay as they came.
    if (channels <= 0 || n > preparedBlockSize)
        return;

    const bool bypassed = bypassValue.get() != 0.0f;

    readInput (host, start, n, channels, bypassed);
    runModules (n);
    processWet();
    runOutputStage (n);
    writeOutput (host, start, n, channels, bypassed);
}

void PluginProcessor::readInput (const juce::AudioBuffer<float>& host, int start, int n, int channels, bool bypassed)
{
    workBuffer.setSize (channels, n, false, false, true);
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = host.getReadPointer (ch, start);
        double* out = workBuffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            out[i] = (double) in[i];
    }

    alignedDryBuffer.setSize (channels, n, false, false, true);
    alignedDryBuffer.makeCopyOf (workBuffer, true);
    // Each dry copy uses its own latency line (2 here, 1 below), so neither disturbs the other's
    // state.
    alignDry (alignedDryBuffer, 2);

    // The bypass silence is applied after the aligned copy, so the modules and the input meters
    // see silence while bypass still has the dry signal.
    if (bypassed && ! workBuffer.hasBeenCleared())
        workBuffer.clear();

    calculateLevel (inputPeakLevelL, workBuffer, 0, Globals::Peak);
    processLevelValue (inputRmsLevelL, workBuffer, 0);
    if (getMainBusNumInputChannels() >= 2)
    {
        calculateLevel (inputPeakLevelR, workBuffer, 1, Globals::Peak);
        processLevelValue (inputRmsLevelR, workBuffer, 1);
    }

    wetBuffer.setSize (channels, n, false, false, true);
    wetBuffer.makeCopyOf (workBuffer, true);
    // workBuffer now holds the aligned dry signal. The output stage uses it as the ducking key and
    // as the mixer's dry input.
    alignDry (workBuffer, 1);
}

void PluginProcessor::runOutputStage (int n)
{
    outGain->process (wetBuffer, n);

    // Keyed by the aligned dry input, which is silent while bypassed.
    if (duckAtOutput.load (std::memory_order_relaxed) != 0)
        outGainReductionDb.store (ModuleDucking::duck (workBuffer, wetBuffer, outDuckerL, outDuckerR,
                                                       outGainReduction, outGainReductionPeak),
                                  std::memory_order_relaxed);

    clipOutput (n);

    // The wet signal is handed to the mixer, which then blends it into workBuffer as the dry side.
    outMixer->copyToWetBuffer (wetBuffer);
    outMixer->processBlock (workBuffer);
    mainOutGain->process (workBuffer, n);

    if (polarityValue.get() != 0.0f)
        workBuffer.applyGain (-1.0);

    const bool stereoInput = getMainBusNumInputChannels() >= 2;
    processLevelValue (outputRmsLevelL, workBuffer, 0);
    if (stereoInput)
        processLevelValue (outputRmsLevelR, workBuffer, 1);
    calculateLevel (outputPeakLevelL, workBuffer, 0, Globals::Peak);
    if (stereoInput)
        calculateLevel (outputPeakLevelR, workBuffer, 1, Globals::Peak);
}

void PluginProcessor::clipOutput (int n)
{
    const float pre = Levels::toDb (Levels::level (wetBuffer));
    outputClipper->process (wetBuffer);
    // q is the clipper's reduction in dB, measured as the level before clipping minus the level
    // after.
    const double q = (double) (pre - Levels::toDb (Levels::level (wetBuffer)));

    // The display is advanced by the chunk length. A larger reduction jumps to the new value at
    // once, while a smaller one is approached gradually.
    clipperGainReductionDisplay.skip (n);
    if (q > clipperGainReductionDisplay.getCurrentValue())
        clipperGainReductionDisplay.setCurrentAndTargetValue (q);
    else
        clipperGainReductionDisplay.setTargetValue (q);

    clipperGainReductionDb.store (clipperGainReductionDisplay.getCurrentValue(), std::memory_order_relaxed);
}

void PluginProcessor::writeOutput (juce::AudioBuffer<float>& host, int start, int n, int channels, bool bypassed) const
{
    // While bypassed, the output is the aligned dry copy, so it carries the same delay as the
    // processed signal.
    const auto& result = bypassed ? alignedDryBuffer : workBuffer;

    for (int ch = 0; ch < host.getNumChannels(); ++ch)
    {
        float* out = host.getWritePointer (ch, start);

        // Host channels beyond the processed ones are silenced.
        if (ch >= channels || result.hasBeenCleared())
        {
            juce::FloatVectorOperations::clear (out, n);
            continue;
        }

        const double* in = result.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            out[i] = (float) in[i];
    }
}

int PluginProcessor::moduleStageLatency() const
{
    const int delayLatency = k482PowerValue.get() != 0.0f ? delayModule->oversampler.latencySamples.load() : 0;
    const int reverbLatency = k485PowerValue.get() != 0.0f ? reverbModule->oversampler.latencySamples.load() : 0;

    // In parallel both halves leave the stage with the longer half's latency.
    return processingTypeValue.get() != 0.0f ? std::max (delayLatency, reverbLatency) : delayLatency + reverbLatency;
}

void PluginProcessor::alignDry (juce::AudioBuffer<double>& buffer, size_t lineIndex)
{
    // Without oversampling, no line delays the dry signal.
    if (osValue.get() == 0.0f)
        return;

    oversampler.latencyLines[lineIndex].process (buffer);

    const bool delayOn = k482PowerValue.get() != 0.0f;
    const bool reverbOn = k485PowerValue.get() != 0.0f;

    // In parallel, only one module's line is applied, the delay's if it is powered, matching the
    // stage's latency.
    if (processingTypeValue.get() != 0.0f)
    {
        // Parallel: the stage adds one module's latency, not both.
        if (delayOn)
            delayModule->oversampler.latencyLines[lineIndex].process (buffer);
        else if (reverbOn)
            reverbModule->oversampler.latencyLines[lineIndex].process (buffer);
        return;
    }

    if (delayOn)
        delayModule->oversampler.latencyLines[lineIndex].process (buffer);
    if (reverbOn)
        reverbModule->oversampler.latencyLines[lineIndex].process (buffer);
}

void PluginProcessor::runModules (int n)
{
    const bool delayOn = k482PowerValue.get() != 0.0f;
    const bool reverbOn = k485PowerValue.get() != 0.0f;

    if (processingTypeValue.get() != 0.0f)
    {
        const int channels = wetBuffer.getNumChannels();
        parallelA.setSize (channels, n, false, false, true);
        parallelB.setSize (channels, n, false, false, true);
        parallelA.makeCopyOf (wetBuffer, true);
        parallelB.makeCopyOf (wetBuffer, true);

        if (delayOn)
            delayModule->process (parallelA);
        if (reverbOn)
            reverbModule->process (parallelB);

        // A half that came through with less latency (an unpowered module adds none) is
        // delayed to match the other, so that the two halves and the dry signal line up.
        const int latencyA = osValue.get() != 0.0f && delayOn ? delayModule->oversampler.latencySamples.load() : 0;
        const int latencyB = osValue.get() != 0.0f && reverbOn ? reverbModule->oversampler.latencySamples.load() : 0;
        const int target = std::max (latencyA, latencyB);

        auto align = [] (MDelayLine2& line, juce::AudioBuffer<double>& half, int extra) {
            line.delay[0].store ((double) extra, std::memory_order_relaxed);
            line.delay[1].store ((double) extra, std::memory_order_relaxed);
            line.process (half);
        };

        // The half with less latency is delayed by the difference. For example, latencies of 10
        // and 0 delay the reverb half by 10 samples.
        align (parallelAlignA, parallelA, target - latencyA);
        align (parallelAlignB, parallelB, target - latencyB);

        // Each half is scaled by 0.5 before they are summed, so two equal halves keep the level of
        // one.
        for (auto* half : { &parallelA, &parallelB })
            if (! half->hasBeenCleared())
                half->applyGain (0.5);

        wetBuffer.makeCopyOf (parallelA, true);
        for (int ch = 0; ch < channels; ++ch)
            if (! parallelB.hasBeenCleared())
                wetBuffer.addFrom (ch, 0, parallelB, ch, 0, n);
        return;
    }

    // A module order below 0.5 runs the delay first; otherwise the reverb runs first.
    if (moduleOrderValue.get() < 0.5f)
    {
        if (delayOn)
            delayModule->process (wetBuffer);
        if (reverbOn)
            reverbModule->process (wetBuffer);
    }
    else
    {
        if (reverbOn)
            reverbModule->process (wetBuffer);
        if (delayOn)
            delayModule->process (wetBuffer);
    }
}

void PluginProcessor::processWet()
{
    outputSaturation->renderBuffer (wetBuffer, oversampler);
}

// Leaves the host's buffer exactly as it was passed in.
void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
