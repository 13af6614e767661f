/*
 * Takes each parameter change and carries it to the part of the processor that its table row
 * names. parameterChanged looks up the row, stores the value in the row's atomic member and hands
 * the value to the delay, reverb, ducking or global handler. Timing, filter and ducking-position
 * handlers rebuild their targets from several members at once, so they read the stored members
 * rather than the single value passed in. Some handlers call parameterChanged again for a related
 * row, so that row's handling runs with the new state. Latency changes are reported to the host
 * directly when no audio thread can run, and otherwise only flagged as stale.
 */
#include "PluginProcessor.h"

#include "processor/MessageThreadId.h"
#include "processor/ParameterTable.h"

#include <cmath>

// Parameter handling: a change reaches the part of the chain its row names.

using namespace ParameterTable;

//==============================================================================
namespace
{
// Maps a subdivision index to a multiplier on the clock rate; an index outside 0..6 gives 1. For
// example, index 3 doubles the rate, which halves the delay time.
float delayRateFactor (float subDiv)
{
    static constexpr float factors[] = { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f };
    const int i = (int) subDiv;
    return juce::isPositiveAndBelow (i, 7) ? factors[i] : 1.0f;
}

// Maps a subdivision index to a multiplier on the pre-delay time, running opposite to
// delayRateFactor; an index outside 0..6 gives 1. For example, index 0 turns 500 ms into 2000 ms.
float preDelayFactor (float subDiv)
{
    static constexpr float factors[] = { 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f };
    const int i = (int) subDiv;
    return juce::isPositiveAndBelow (i, 7) ? factors[i] : 1.0f;
}

// Rhythm 1 scales the rate by 2/3, so the period becomes 1.5 times longer; rhythm 2 scales the
// rate by 1.5. Any other value leaves the rate unchanged. The pre-delay version applies the
// matching scaling to a time rather than a rate.
float delayRythmFactor (float rythm) { return rythm == 1.0f ? 0.6666667f : (rythm == 2.0f ? 1.5f : 1.0f); }
float preDelayRythmFactor (float rythm) { return rythm == 1.0f ? 1.5f : (rythm == 2.0f ? 0.75f : 1.0f); }

// Converts decibels to a linear gain. For example, -6 dB gives 10^-0.3 ≈ 0.501. Any value at -100
// dB or below stores an exact 0, which is silence.
void setGainDb (MasterGain& target, float db)
{
    target.gain.store (db <= -100.0f ? 0.0 : (double) std::pow (10.0f, db * 0.05f));
}

} // namespace

// Applies fn to the six duckers: the output pair, the delay module's pair and the reverb module's
// pair.
template <typename Fn>
void PluginProcessor::forEachDucker (Fn&& fn)
{
    for (auto* d : { &outDuckerL, &outDuckerR, &delayModule->duckerL, &delayModule->duckerR,
                     &reverbModule->duckerL, &reverbModule->duckerR })
        fn (*d);
}

void PluginProcessor::parameterChanged (const juce::String& id, float v)
{
    // The framework's wrappers pass a host's NaN on: taken in, it would stay in the modules'
    // smoothers and filters for good. The last good value stays, in the parameter too.
    if (! std::isfinite (v))
    {
        restoreLastGoodValue (id);
        return;
    }

    // While marking is on, every change except the reset button raises the pending flag.
    if (id != pResetBtn && markingChanges.load (std::memory_order_relaxed))
        redDotPending.store (true);

    // An unknown id or a readout row stops here, so a readout row never writes its member.
    const auto* row = ParameterTable::find (id);
    if (row == nullptr || row->change.part == Change::Part::readout)
        return;

    auto& member = this->*(row->value);
    // For the mix type, the member still holds the old value while applyGlobalChange runs; it is
    // stored only after the switch. Every other row stores its value first, because its handler
    // may read the member.
    const bool mixType = row->change == Change (GlobalChange::mixType);

    if (! mixType)
        member.exchange (v);

    switch (row->change.part)
    {
        case Change::Part::none:
        case Change::Part::readout:
            break;
        case Change::Part::global:
            applyGlobalChange ((GlobalChange) row->change.what, v);
            break;
        case Change::Part::delay:
            applyDelayChange ((DelayChange) row->change.what, v);
            break;
        case Change::Part::reverb:
            applyReverbChange ((ReverbChange) row->change.what, v);
            break;
        case Change::Part::ducking:
            applyDuckingChange ((DuckingChange) row->change.what, v);
            break;
    }

    if (mixType)
        member.exchange (v);
}

// Put back before the tree state copies the NaN into the state (the framework serialises it
// through an undefined conversion) and before a host reads it back. Runs on the thread that set
// the value, as any change does, and takes no lock other than the parameter's listener lock,
// which that thread holds already.
void PluginProcessor::restoreLastGoodValue (const juce::String& id)
{
    const auto* row = ParameterTable::find (id);
    auto* parameter = apvts.getParameter (id);

    if (row == nullptr || parameter == nullptr)
        return;

    // The member never received the non-finite value, so it still holds the last good value. That
    // value is converted back to the 0..1 range for the parameter.
    const auto normalised = parameter->convertTo0to1 ((this->*(row->value)).get());

    if (! std::isfinite (normalised))
        return;

    // Writing through the base class sets the stored normalised value. The notification on the
    // next line then tells the listeners about the restored value.
    static_cast<juce::AudioProcessorParameter&> (*parameter).setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

void PluginProcessor::applyGlobalChange (GlobalChange change, float v)
{
    auto& delay = *delayModule;
    auto& reverb = *reverbModule;

    switch (change)
    {
        case GlobalChange::bypass:
            // Re-sends the current value of the oversampling button through parameterChanged, so
            // that button's handling runs again under the new bypass state. Engaging bypass then
            // clears both modules' buffers.
            parameterChanged (pOsButton, osValue.get());
            if (v != 0.0f)
            {
                delay.resetBuffer();
                reverb.resetBuffer();
            }
            break;
        case GlobalChange::oversampling:
        {
            const bool e = (int) v != 0;
            // All three oversamplers switch together. The latency is reported only after all of
            // them have updated.
            for (auto* os : { &oversampler, &delay.oversampler, &reverb.oversampler })
            {
                os->enabled.store (e);
                os->updateOS();
            }
            reportLatency();
            break;
        }
        case GlobalChange::power:
            parameterChanged (pOsButton, osValue.get());
            break;
        case GlobalChange::processingType:
            reportLatency(); // parallel and series stages differ in latency
            break;
        case GlobalChange::outputGain:
            setGainDb (*outGain, v);
            break;
        case GlobalChange::outputSaturation:
            // With the flag off, the volume is 0. Otherwise, for example, 5 becomes 0.5.
            outputSaturation->setVolume (enabled (flagSat) ? v / 10.0f : 0.0f);
            break;
        case GlobalChange::outputMix:
            // The mix arrives as a percentage and is clamped, so 150 gives 1.0 and -10 gives 0.0.
            outMixer->setWetMixProportion (juce::jlimit (0.0, 1.0, (double) v / 100.0));
            break;
        case GlobalChange::mixType:
        {
            // The value is cast to an integer and used as a rule index, and the same rule goes to
            // all three mixers.
            const auto rule = (juce::dsp::DryWetMixingRule) (int) v;
            delay.mixer->setMixingRule (rule);
            reverb.mixer->setMixingRule (rule);
            outMixer->setMixingRule (rule);
            break;
        }
        case GlobalChange::mainOut:
            setGainDb (*mainOutGain, v);
            break;
        case GlobalChange::reset:
            delay.resetBuffer();
            reverb.resetBuffer();
            break;
    }
}

void PluginProcessor::applyDelayChange (DelayChange change, float v)
{
    auto& delay = *delayModule;

    switch (change)
    {
        case DelayChange::timing:
            applyDelayTiming();
            break;
        case DelayChange::regen:
            delay.setRegen (v);
            break;
        case DelayChange::filters:
            applyDelayFilters();
            break;
        case DelayChange::modDepth:
        {
            // With the flag on, the value is divided by 10 and capped at 1, so 12 gives 1.0. With
            // the flag off, the depth is 0.
            const float depth = enabled (flagModDepth) ? std::min (v / 10.0f, 1.0f) : 0.0f;
            delay.bbdL.modDepth = (double) depth;
            delay.bbdR.modDepth = (double) depth;
            break;
        }
        case DelayChange::modRate:
            for (auto* core : { &delay.bbdL, &delay.bbdR })
            {
                core->lfoRate = (double) v;
                // The increment per sample is the rate times 2048 over the sample rate. For
                // example, 1 at 48000 Hz gives about 0.0427.
                core->setLfoIncrement ((double) v * 2048.0 / core->lfo.context->sampleRate);
            }
            break;
        case DelayChange::texture:
        {
            const float t = enabled (flagTexture) ? v / 10.0f : 0.0f;
            delay.bbdL.amount = (double) t;
            delay.bbdR.amount = (double) t;
            // savedTexture stores the value after the flag has been applied, so it is 0 while the
            // texture is disabled.
            delay.savedTexture = t;
            break;
        }
        case DelayChange::noiseLevel:
            delay.bbdL.noiseLevelDb = v;
            delay.bbdR.noiseLevelDb = v;
            break;
        case DelayChange::noiseOn:
            delay.bbdL.noiseOn = v != 0.0f ? 1.0 : 0.0;
            delay.bbdR.noiseOn = v != 0.0f ? 1.0 : 0.0;
            break;
        case DelayChange::bbdType:
            for (auto* core : { &delay.bbdL, &delay.bbdR })
            {
                core->bbdType = (int) v;
                // The filters are rebuilt after each type change, so they match the new type.
                core->setBBDFilters();
            }
            break;
        case DelayChange::saturation:
            delay.saturation->setVolume (enabled (flagBbdSat) ? v / 10.0f : 0.0f);
            break;
        case DelayChange::phase:
            delay.phaseFlip = (int) v != 0;
            break;
        case DelayChange::mix:
            delay.setMix (v / 100.0f);
            break;
        case DelayChange::input:
            setGainDb (*delay.inputGain, v);
            break;
        case DelayChange::output:
            setGainDb (*delay.outputGain, v);
            break;
    }
}

void PluginProcessor::applyReverbChange (ReverbChange change, float v)
{
    auto& reverb = *reverbModule;

    switch (change)
    {
        case ReverbChange::timing:
            applyReverbTiming();
            break;
        case ReverbChange::damping:
            // With the flag off, the damping is set to 15000 instead of the slider value.
            reverb.setDamping (enabled (flagDamping) ? v : 15000.0f);
            break;
        case ReverbChange::decay:
            reverb.setDecay (v);
            break;
        case ReverbChange::diffusion:
            // Whichever diffusion row changed, both coefficients are recomputed from their
            // members. For example, 100 gives 0.9.
            reverb.plate.decayDiffusion1 = (double) (k485DiffOneValue.get() / 100.0f * 0.9f);
            reverb.plate.decayDiffusion2 = (double) (k485DiffTwoValue.get() / 100.0f * 0.9f);
            break;
        case ReverbChange::plateSize:
            reverb.setType ((int) v);
            break;
        case ReverbChange::saturation:
            reverb.saturation->setVolume (enabled (flagRevSat) ? v / 10.0f : 0.0f);
            break;
        case ReverbChange::filters:
            applyReverbFilters();
            break;
        case ReverbChange::input:
            setGainDb (*reverb.inputGain, v);
            break;
        case ReverbChange::output:
            setGainDb (*reverb.outputGain, v);
            break;
        case ReverbChange::mix:
            reverb.mixer->setWetMixProportion (juce::jlimit (0.0, 1.0, (double) v / 100.0));
            break;
    }
}

void PluginProcessor::applyDuckingChange (DuckingChange change, float v)
{
    switch (change)
    {
        case DuckingChange::threshold:
            forEachDucker ([v] (MCompressor<double>& d) {
                d.setThreshold (v);
            });
            break;
        case DuckingChange::release:
            forEachDucker ([v] (MCompressor<double>& d) {
                d.setRelease (v);
            });
            break;
        case DuckingChange::attack:
            forEachDucker ([v] (MCompressor<double>& d) {
                d.setAttack (v);
            });
            break;
        case DuckingChange::knee:
            forEachDucker ([v] (MCompressor<double>& d) {
                d.setKnee (v);
            });
            break;
        case DuckingChange::ratio:
            forEachDucker ([v] (MCompressor<double>& d) {
                d.setRatio (v);
            });
            break;
        case DuckingChange::mode:
            // Only 1, 2 and 3 select an operating mode, mapped to 0, 1 and 2. Any other value,
            // such as 0, leaves each ducker's mode as it was. The position row is re-sent in every
            // case, so the positions are re-evaluated against the mode member that now holds v.
            if (v == 1.0f || v == 2.0f || v == 3.0f)
            {
                const auto mode = (MCompressor<double>::OpMode) ((int) v - 1);
                forEachDucker ([mode] (MCompressor<double>& d) {
                    d.setOpMode (mode);
                });
            }
            parameterChanged (pDuckingPosBox, duckingPosValue.get());
            break;
        case DuckingChange::position:
            applyDuckingPositions();
            break;
    }
}

void PluginProcessor::applyDelayTiming()
{
    delayTimingUpdate.run ([this] {
        auto& delay = *delayModule;

        // When locked to the host, the tempo is the host's, clamped to 20..3000; otherwise it is
        // the clock rate slider. For example, 120 bpm, subdivision 2 and rhythm 0 give a rate of
        // 120 and a period of 0.5 s.
        const float bpm = k482LockToDawValue.get() != 0.0f
            ? (float) juce::jlimit (20.0, 3000.0, hostBpm.load (std::memory_order_relaxed))
            : k482ClockRateValue.get();
        const float rate = bpm * delayRateFactor (k482SubDivValue.get()) * delayRythmFactor (k482RythmValue.get());

        const float pingPong = k482PingPongTypeValue.get();
        const bool stereoInput = getMainBusNumInputChannels() >= 2;

        // A ping-pong type of 0 always turns ping-pong off. A nonzero type turns it on only with
        // stereo input; with mono input, the previous flags stay. Type 1 also sums the input to
        // mono.
        if (pingPong == 0.0f)
        {
            delay.bbdL.pingPongFeedback = false;
            delay.bbdR.pingPongFeedback = false;
            delay.pingPongOn = false;
        }
        else if (stereoInput)
        {
            delay.bbdL.pingPongFeedback = true;
            delay.bbdR.pingPongFeedback = true;
            delay.pingPongOn = true;
            delay.pingPongMonoSum = pingPong == 1.0f;
        }

        const float seconds = 60.0f / rate;
        const double sr = delay.spec.sampleRate;

        // The offsets are percentages of the period, each clamped to 1 sample .. one second. For
        // example, 50 % of 0.5 s at 48000 Hz is 12000 samples.
        const float offsetL = seconds * (enabled (flagOffsetL) ? k482OffsetLValue.get() : 0.0f) / 100.0f;
        const float offsetR = seconds * (enabled (flagOffsetR) ? k482OffsetRValue.get() : 0.0f) / 100.0f;
        delay.offsetLineL.setDelay (juce::jlimit (1.0, sr, (double) offsetL * sr));
        delay.offsetLineR.setDelay (juce::jlimit (1.0, sr, (double) offsetR * sr));

        bbdSyncedRate.store (rate, std::memory_order_relaxed);
        delay.bbdL.delayTime = (double) seconds;
        delay.bbdR.delayTime = (double) seconds;
        delay.pingPongLine.setDelay ((double) seconds * sr);
    });
}

void PluginProcessor::applyDelayFilters()
{
    delayFilterUpdate.run ([this] {
        auto& delay = *delayModule;

        // A bandwidth slider value of 10 gives bw 0, which narrows most. For example, lp 10000, hp
        // 100 and bw 0 give half = 0.95*9900/2 = 4702.5, so the low-pass is at 5297.5 and the
        // high-pass at 4802.5.
        const float bw = enabled (flagBbdBw) ? 1.0f - k482BwValue.get() / 10.0f : 1.0f;
        const float lp = enabled (flagBbdLpf) ? k482LpfValue.get() : bbdLpfRange.maximum;
        const float hp = enabled (flagBbdHpf) ? k482HpfValue.get() : bbdHpfRange.minimum;
        const float half = (0.95f - 0.95f * bw) * (lp - hp) * 0.5f;

        // A cutoff that would not be positive falls back to 5 Hz.
        const float lowPass = lp - half > 0.0f ? lp - half : 5.0f;
        const float highPass = hp + half > 0.0f ? hp + half : 5.0f;

        delay.lowPass.frequency[0] = lowPass;
        delay.lowPass.frequency[1] = lowPass;
        delay.lowPass.updateCoefficients();
        delay.highPass.frequency[0] = highPass;
        delay.highPass.frequency[1] = highPass;
        delay.highPass.updateCoefficients();
    });
}

void PluginProcessor::applyReverbTiming()
{
    reverbTimingUpdate.run ([this] {
        // When locked, the base time is one beat in milliseconds, clamped to 0..1000. For example,
        // 120 bpm gives 500 ms, subdivision 0 turns that into 2000 ms and rhythm 1 into 3000 ms.
        float ms = k485LockToDawValue.get() != 0.0f
            ? juce::jlimit (0.0f, 1000.0f, (float) (60000.0 / hostBpm.load (std::memory_order_relaxed)))
            : k485PreDelayValue.get();
        ms = ms * preDelayFactor (k485SubDivValue.get()) * preDelayRythmFactor (k485RythmValue.get());

        // The synced time is stored even while pre-delay is disabled; only the module receives 0
        // in that case.
        revSyncedPreDelayMs.store (ms, std::memory_order_relaxed);
        reverbModule->setPreDelay (enabled (flagPreDelay) ? ms : 0.0f);
    });
}

void PluginProcessor::applyReverbFilters()
{
    reverbFilterUpdate.run ([this] {
        const float bw = enabled (flagRevBandWidth) ? 1.0f - k485BandWidthValue.get() / 10.0f : 1.0f;
        const float lp = enabled (flagRevLpf) ? k485LpfValue.get() : revLpfRange.maximum;
        const float hp = enabled (flagRevHpf) ? k485HpfValue.get() : revHpfRange.minimum;
        // The reverb narrows with a factor of 0.8 and has no floor for the cutoffs, unlike the
        // delay's version.
        const float half = (0.8f - 0.8f * bw) * (lp - hp) * 0.5f;

        reverbModule->plate.lpCutoff = (double) (lp - half);
        reverbModule->plate.hpCutoff = (double) (hp + half);
    });
}

void PluginProcessor::applyDuckingPositions()
{
    duckingUpdate.run ([this] {
        const float pos = duckingPosValue.get();
        const bool ducking = duckingModeValue.get() != 0.0f;

        // Position 0 ducks the delay, 1 the reverb, 2 both and 3 the output. A mode of 0 clears
        // all three flags.
        delayModule->duckingActive = ducking && (pos == 0.0f || pos == 2.0f) ? 1 : 0;
        reverbModule->duckingActive = ducking && (pos == 1.0f || pos == 2.0f) ? 1 : 0;
        duckAtOutput.store (ducking && pos == 3.0f ? 1 : 0, std::memory_order_relaxed);
    });
}

int PluginProcessor::currentLatency() const
{
    // Main oversampler latency, counted only while oversampling is on, plus the latency of the
    // module stage.
    return (osValue.get() != 0.0f ? oversampler.latencySamples.load() : 0) + moduleStageLatency();
}

void PluginProcessor::reportLatency()
{
    // Unprepared, no audio thread runs: a host thread restoring a session or setting parameters
    // before preparation may tell the host itself, which reads the latency as it prepares.
    if (MessageThreadId::isCurrent() || ! audioMayRun.load())
    {
        reportLatencyNow();
        return;
    }

    // Off the message thread (host automation on the audio thread): no message, no lock, and
    // none taken to tell the threads apart either.
    if (currentLatency() != reportedLatency.load())
        latencyStale.store (true);
}

void PluginProcessor::reportLatencyNow()
{
    // The message thread's timer and a preparing or restoring host thread may report at once.
    const std::lock_guard<std::mutex> lock (latencyReportLock);
    // The stale flag is cleared before the latency is read, so a flag raised after that read stays
    // set.
    latencyStale.store (false);
    const int latency = currentLatency();
    reportedLatency.store (latency);
    setLatencySamples (latency);
}
