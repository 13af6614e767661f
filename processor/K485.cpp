#include "processor/K485.h"

#include "processor/ModuleDucking.h"

#include <algorithm>
#include <cmath>

K_485::K_485 (stk::Stk& context)
    : plate (context),
      inputGain (std::make_unique<MasterGain>()),
      outputGain (std::make_unique<MasterGain>()),
      saturation (std::make_unique<K_487>()),
      mixer (std::make_unique<DSPMixer>()),
      requestedSize (plate.size)
{
}

K_485::~K_485()
{
    stopTimer (1);
    stopTimer (2);
}

double K_485::plateRate() const noexcept
{
    return plate.context->sampleRate / (double) plate.context->divisor;
}

void K_485::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // No unit can work at a rate that is not positive: keep the last preparation.
    if (! (newSpec.sampleRate > 0.0 && std::isfinite (newSpec.sampleRate)))
    {
        jassertfalse;
        return;
    }

    auto s = newSpec;
    s.numChannels = std::max<juce::uint32> (s.numChannels, 1);

    spec = s;
    saturation->reset();
    plate.prepare (s);
    mixer->prepareToPlay (s);
    oversampler.prepareOS (s);
    duckerL.prepare (s);
    duckerR.prepare (s);

    gainReduction.reset (ModuleDucking::rampSteps (0.05f, s.sampleRate));
    gainReduction.setCurrentAndTargetValue (0.0);
    gainReductionPeak.reset (ModuleDucking::rampSteps (0.5f, s.sampleRate));
    gainReductionPeak.setCurrentAndTargetValue (0.0);
    gainReductionNow.store (0.0, std::memory_order_relaxed);

    // Sized for the announced block, so the first blocks do not allocate.
    workBuffer.setSize ((int) s.numChannels, (int) s.maximumBlockSize, false, false, true);
    workBuffer.clear();

    applyPendingResize();
}

void K_485::applyPendingResize() noexcept
{
    if (resizePending.exchange (false, std::memory_order_relaxed))
    {
        plate.size = requestedSize.load (std::memory_order_relaxed);
        plate.resize (plateRate());
    }
}

void K_485::setType (int type)
{
    const double target = type == 1 ? 1.0 : type == 2 ? (double) 1.3f
                                                      : (double) 0.3f;

    if (std::abs (requestedSize.load (std::memory_order_relaxed) - target) > 0.01)
    {
        // Resizing rescales every line of the plate: the audio thread does it between blocks.
        requestedSize.store (target, std::memory_order_relaxed);
        resizePending.store (true, std::memory_order_relaxed);
    }
}

void K_485::setPreDelay (float milliseconds)
{
    const auto seconds = (double) (milliseconds / 1000.0f);
    const auto samples = plateRate() * seconds;

    plate.preDelaySeconds = seconds;
    plate.preDelayL.setDelay (samples);
    plate.preDelayR.setDelay (samples);
}

void K_485::setDamping (float hertz)
{
    plate.dampingCutoff = (double) hertz;

    for (auto* filter : { &plate.dampingA, &plate.dampingB })
    {
        const auto rate = filter->context->sampleRate / (double) filter->context->divisor;
        filter->coefficient = std::exp (-2.0 * juce::MathConstants<double>::pi * (double) hertz / rate);
    }
}

void K_485::process (juce::AudioBuffer<double>& block)
{
    applyPendingResize();

    const int channels = block.getNumChannels();
    const int n = block.getNumSamples();

    workBuffer.setSize (channels, n, false, false, true);
    for (int ch = 0; ch < channels; ++ch)
        workBuffer.copyFrom (ch, 0, block, ch, 0, n);

    inputGain->process (workBuffer, n);

    if (n >= 1 && channels == 1)
    {
        auto* data = workBuffer.getWritePointer (0);
        for (int i = 0; i < n; ++i)
            data[i] = plate.tick (data[i], data[i]);
    }
    else if (n >= 1 && channels == 2)
    {
        auto* left = workBuffer.getWritePointer (0);
        auto* right = workBuffer.getWritePointer (1);

        for (int i = 0; i < n; ++i)
        {
            left[i] = plate.tick (left[i], right[i]);
            right[i] = plate.lastFrame[1];
        }
    }

    saturation->renderBuffer (workBuffer, oversampler);

    // The dry input must line up with the wet signal's oversampling latency.
    if (oversampler.enabled.load (std::memory_order_relaxed))
        oversampler.latencyLines[0].process (block);

    outputGain->process (workBuffer, n);

    if (duckingActive != 0)
        gainReductionNow.store (ModuleDucking::duck (block, workBuffer, duckerL, duckerR, gainReduction, gainReductionPeak),
                                std::memory_order_relaxed);

    mixer->copyToWetBuffer (workBuffer);
    mixer->processBlock (block);
}

void K_485::resetBuffer()
{
    plate.decay = 0.0;

    stopTimer (1);
    stopTimer (2);
    startTimer (1, resetStepMs);
}

void K_485::timerCallback (int timerId)
{
    if (timerId == 1)
    {
        plate.decay = 0.0;
        stopTimer (1);
        stopTimer (2);
        startTimer (2, resetStepMs);
    }
    else if (timerId == 2)
    {
        plate.decay = (double) (savedDecay.load() * 0.95f); // exactly as parameter handling sets it
        stopTimer (1);
        stopTimer (2);
    }
}
