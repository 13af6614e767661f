#include "PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "presets/ProductPaths.h"
#include "dsp/Levels.h"
#include "processor/ModuleDucking.h"
#include "processor/ParameterText.h"

#include <cmath>
#include <limits>

namespace
{
juce::String versionText()
{
#if JUCE_MAC
    return "Mac OSX " + juce::SystemStats::getOperatingSystemName().fromFirstOccurrenceOf ("Mac OSX ", false, false);
#else
    return juce::SystemStats::getOperatingSystemName();
#endif
}
} // namespace

//==============================================================================
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, juce::Identifier (Globals::PluginNameInPresetFile), createParameterLayout())
{
    presetUtils.presetsFolder = ProductPaths::presetsFolder();

    delayModule = std::make_unique<K_482> (dspContext);
    delayModule->inputGain->gain = 1.0;
    delayModule->inputGain->lastGain = 1.0;
    delayModule->outputGain->gain = 1.0;
    delayModule->outputGain->lastGain = 1.0;

    reverbModule = std::make_unique<K_485> (dspContext);
    reverbModule->inputGain->gain = 1.0;
    reverbModule->inputGain->lastGain = 1.0;
    reverbModule->outputGain->gain = 1.0;
    reverbModule->outputGain->lastGain = 1.0;
    reverbModule->plate.effectMix = 1.0;

    outputSaturation = std::make_unique<K_487>();
    outGain = std::make_unique<MasterGain>();
    outMixer = std::make_unique<DSPMixer>();
    mainOutGain = std::make_unique<MasterGain>();
    outputClipper = std::make_unique<MClipper>();

    // These three ramps keep their construction lengths at every sample rate.
    outGainReduction.reset ((int) std::floor (0.05f * 44100.0));
    outGainReductionPeak.reset ((int) std::floor (0.5 * 44100.0));
    clipperGainReductionDisplay.reset ((int) std::floor (0.1f * 44100.0));

    osDescription = versionText();

    for (const auto& id : parameterIds)
        apvts.addParameterListener (id, this);

    if (! wrapperTypeName.equalsIgnoreCase ("AAX"))
    {
        presetUtils.apvts = &apvts;
        presetUtils.undoManager = &undoManager;
        presetUtils.loadDefaultPreset (*this);
    }

    refreshClockRateUnit();

    resetMeters (processSpec.sampleRate);
    outGainReduction.setCurrentAndTargetValue (0.0);
    outGainReductionPeak.setCurrentAndTargetValue (0.0);
    clipperGainReductionDisplay.setCurrentAndTargetValue (0.0);

    delayModule->resetBuffer();
    reverbModule->resetBuffer();

    startTimer (housekeepingTimerId, housekeepingIntervalMs);
}

PluginProcessor::~PluginProcessor()
{
    holdMessageThread();

    stopTimer (housekeepingTimerId);
    stopTimer (0);
    stopTimer (11);
    stopTimer (12);
    stopTimer (13);

    for (const auto& id : parameterIds)
        apvts.removeParameterListener (id, this);
}

//==============================================================================
const juce::String PluginProcessor::getName() const { return "K480 Quillmoor"; }

// Repeats with feedback and the plate can ring for as long as the settings allow: a host that
// stops a silent plug-in must not cut them.
double PluginProcessor::getTailLengthSeconds() const { return std::numeric_limits<double>::infinity(); }
bool PluginProcessor::acceptsMidi() const { return false; }
bool PluginProcessor::producesMidi() const { return false; }
bool PluginProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return apvts.getParameter (pBypassBtn);
}

juce::AudioProcessorEditor* PluginProcessor::createEditor() { return new PluginEditor (*this); }
bool PluginProcessor::hasEditor() const { return true; }

int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
const juce::String PluginProcessor::getProgramName (int) { return {}; }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

void PluginProcessor::releaseResources() {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host asking for a rate or block size of zero (or an infinite rate) would leave nothing
    // sensible to prepare: keep the previous preparation.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || samplesPerBlock <= 0)
        return;

    processSpec.sampleRate = sampleRate;
    processSpec.maximumBlockSize = (juce::uint32) samplesPerBlock;
    processSpec.numChannels = (juce::uint32) getMainBusNumInputChannels();

    if (sampleRate != dspContext.sampleRate)
        dspContext.setSampleRate (sampleRate);

    delayModule->prepare (processSpec);
    reverbModule->prepare (processSpec);
    outputSaturation->reset();

    auto setWithoutRamp = [] (MasterGain& g, float db) {
        const auto gain = juce::jlimit (0.0, 100.0, db <= -100.0f ? 0.0 : std::pow (10.0, (double) db / 20.0));
        g.gain.store (gain);
        g.lastGain.store (gain);
    };

    setWithoutRamp (*outGain, k486OutputValue.get());
    outDuckerL.prepare (processSpec);
    outDuckerR.prepare (processSpec);

    // The message thread owns the meters: it picks the new ramps up on its next tick.
    meterSampleRate.store (sampleRate);
    metersToFloor.store (true);
    startTimer (11, 50);

    outputClipper->prepare (processSpec);
    oversampler.prepareOS (processSpec);
    outMixer->prepareToPlay (processSpec);
    setWithoutRamp (*mainOutGain, mainOutValue.get());

    // Working storage for the largest block, so that the audio thread never allocates.
    preparedChannels = (int) std::max (2u, processSpec.numChannels);
    preparedBlockSize = samplesPerBlock;
    for (auto* b : { &workBuffer, &wetBuffer, &alignedDryBuffer, &parallelA, &parallelB })
        b->setSize (preparedChannels, preparedBlockSize, false, true, false);

    parallelAlignA.prepare (processSpec);
    parallelAlignB.prepare (processSpec);

    // Read through the tree: before the first change a float parameter's own value still
    // holds its unsnapped default.
    for (const auto& id : parameterIds)
        if (id != pResetBtn && id != pBypassBtn)
            if (auto* raw = apvts.getRawParameterValue (id))
                parameterChanged (id, raw->load());
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();

    // Host tempo; a host without a play head or tempo (the Standalone) keeps the last one.
    if (auto* playHead = getPlayHead())
    {
        if (auto position = playHead->getPosition())
        {
            if (auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
            {
                const auto tempo = juce::jlimit (20.0, 3000.0, *bpm);
                hostBpm.store (tempo, std::memory_order_relaxed);

                if (tempo != previousHostBpm)
                    parameterChanged (pK482_clockRateSldr, k482ClockRateValue.get());

                previousHostBpm = tempo;
            }
        }
    }

    delayModule->advanceMix (numSamples);

    juce::ScopedNoDenormals noDenormals;

    if (numSamples == 0)
    {
        metersToFloor.store (true);
        return;
    }

    // Blocks longer than announced are cut to the size the units were prepared for.
    const int chunk = (int) std::max (1u, processSpec.maximumBlockSize);

    for (int start = 0; start < numSamples; start += chunk)
        processChunk (buffer, start, std::min (chunk, numSamples - start));
}

void PluginProcessor::processChunk (juce::AudioBuffer<float>& host, int start, int n)
{
    const int channels = std::min ({ host.getNumChannels(), preparedChannels, 2 });

    if (channels <= 0 || n > preparedBlockSize)
        return;

    const bool bypassed = bypassValue.get() != 0.0f;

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
    alignDry (alignedDryBuffer, 2);

    if (bypassed && ! workBuffer.hasBeenCleared())
        workBuffer.clear();

    const bool stereoInput = getMainBusNumInputChannels() >= 2;

    calculateLevel (inputPeakLevelL, workBuffer, 0, Globals::Peak);
    processLevelValue (inputRmsLevelL, workBuffer, 0);
    if (stereoInput)
    {
        calculateLevel (inputPeakLevelR, workBuffer, 1, Globals::Peak);
        processLevelValue (inputRmsLevelR, workBuffer, 1);
    }

    wetBuffer.setSize (channels, n, false, false, true);
    wetBuffer.makeCopyOf (workBuffer, true);
    alignDry (workBuffer, 1);

    runModules (n);
    processWet();
    outGain->process (wetBuffer, n);

    // Keyed by the aligned dry input, which is silent while bypassed.
    if (duckAtOutput.load (std::memory_order_relaxed) != 0)
        outGainReductionDb.store (ModuleDucking::duck (workBuffer, wetBuffer, outDuckerL, outDuckerR,
                                                       outGainReduction, outGainReductionPeak),
                                  std::memory_order_relaxed);

    {
        const float pre = Levels::toDb (Levels::level (wetBuffer));
        outputClipper->process (wetBuffer);
        const double q = (double) (pre - Levels::toDb (Levels::level (wetBuffer)));

        clipperGainReductionDisplay.skip (n);
        if (q > clipperGainReductionDisplay.getCurrentValue())
            clipperGainReductionDisplay.setCurrentAndTargetValue (q);
        else
            clipperGainReductionDisplay.setTargetValue (q);

        clipperGainReductionDb.store (clipperGainReductionDisplay.getCurrentValue(), std::memory_order_relaxed);
    }

    outMixer->copyToWetBuffer (wetBuffer);
    outMixer->processBlock (workBuffer);
    mainOutGain->process (workBuffer, n);

    if (polarityValue.get() != 0.0f)
        workBuffer.applyGain (-1.0);

    processLevelValue (outputRmsLevelL, workBuffer, 0);
    if (stereoInput)
        processLevelValue (outputRmsLevelR, workBuffer, 1);
    calculateLevel (outputPeakLevelL, workBuffer, 0, Globals::Peak);
    if (stereoInput)
        calculateLevel (outputPeakLevelR, workBuffer, 1, Globals::Peak);

    const auto& result = bypassed ? alignedDryBuffer : workBuffer;

    for (int ch = 0; ch < host.getNumChannels(); ++ch)
    {
        float* out = host.getWritePointer (ch, start);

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
    if (osValue.get() == 0.0f)
        return;

    oversampler.latencyLines[lineIndex].process (buffer);

    const bool delayOn = k482PowerValue.get() != 0.0f;
    const bool reverbOn = k485PowerValue.get() != 0.0f;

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

        align (parallelAlignA, parallelA, target - latencyA);
        align (parallelAlignB, parallelB, target - latencyB);

        for (auto* half : { &parallelA, &parallelB })
            if (! half->hasBeenCleared())
                half->applyGain (0.5);

        wetBuffer.makeCopyOf (parallelA, true);
        for (int ch = 0; ch < channels; ++ch)
            if (! parallelB.hasBeenCleared())
                wetBuffer.addFrom (ch, 0, parallelB, ch, 0, n);
        return;
    }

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

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

//==============================================================================
namespace
{
float delayRateFactor (float subDiv)
{
    static constexpr float factors[] = { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f };
    const int i = (int) subDiv;
    return juce::isPositiveAndBelow (i, 7) ? factors[i] : 1.0f;
}

float preDelayFactor (float subDiv)
{
    static constexpr float factors[] = { 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f };
    const int i = (int) subDiv;
    return juce::isPositiveAndBelow (i, 7) ? factors[i] : 1.0f;
}

float delayRythmFactor (float rythm) { return rythm == 1.0f ? 0.6666667f : (rythm == 2.0f ? 1.5f : 1.0f); }
float preDelayRythmFactor (float rythm) { return rythm == 1.0f ? 1.5f : (rythm == 2.0f ? 0.75f : 1.0f); }

void setGainDb (MasterGain& target, float db)
{
    target.gain.store (db <= -100.0f ? 0.0 : (double) std::pow (10.0f, db * 0.05f));
}

enum EnableFlag
{
    flagOffsetL,
    flagOffsetR,
    flagTexture,
    flagModDepth,
    flagBbdSat,
    flagBbdLpf,
    flagBbdHpf,
    flagBbdBw,
    flagPreDelay,
    flagDamping,
    flagRevSat,
    flagRevLpf,
    flagRevHpf,
    flagRevBandWidth,
    flagSat
};
} // namespace

template <typename Fn>
void PluginProcessor::forEachDucker (Fn&& fn)
{
    for (auto* d : { &outDuckerL, &outDuckerR, &delayModule->duckerL, &delayModule->duckerR,
                     &reverbModule->duckerL, &reverbModule->duckerR })
        fn (*d);
}

void PluginProcessor::parameterChanged (const juce::String& id, float v)
{
    if (id != pResetBtn && isTimerRunning (0))
        redDotPending.store (true);

    if (id == pAAXgrParam)
        return;

    auto* member = valueMemberFor (id);
    if (member == nullptr)
        return;

    if (id != pMixTypeSldr)
        member->exchange (v);

    auto& delay = *delayModule;
    auto& reverb = *reverbModule;
    const bool on = v != 0.0f;

    if (id == pBypassBtn)
    {
        parameterChanged (pOsButton, osValue.get());
        if (on)
        {
            delay.resetBuffer();
            reverb.resetBuffer();
        }
    }
    else if (id == pOsButton)
    {
        const bool e = (int) v != 0;
        for (auto* os : { &oversampler, &delay.oversampler, &reverb.oversampler })
        {
            os->enabled.store (e);
            os->updateOS();
        }
        reportLatency();
    }
    else if (id == pK482_powerBtn || id == pK485_powerBtn)
        parameterChanged (pOsButton, osValue.get());
    else if (id == pParalelBtn)
        reportLatency(); // parallel and series stages differ in latency
    else if (id == pK486_outputSldr)
        setGainDb (*outGain, v);
    else if (id == pK486_inputSatSldr)
        outputSaturation->setVolume (enabled (flagSat) ? v / 10.0f : 0.0f);
    else if (id == pK486_mixSldr)
        outMixer->setWetMixProportion (juce::jlimit (0.0, 1.0, (double) v / 100.0));
    else if (id == pMixTypeSldr)
    {
        const auto rule = (juce::dsp::DryWetMixingRule) (int) v;
        delay.mixer->setMixingRule (rule);
        reverb.mixer->setMixingRule (rule);
        outMixer->setMixingRule (rule);
        member->exchange (v);
    }
    else if (id == pMainOutSldr)
        setGainDb (*mainOutGain, v);
    else if (id == pResetBtn)
    {
        delay.resetBuffer();
        reverb.resetBuffer();
    }
    else if (id == pK482_clockRateSldr || id == pK482_PPTypeSldr || id == pK482_offsetLSldr
             || id == pK482_offsetRSldr || id == pK482_lockToDawBtn || id == pK482_rythmSldr
             || id == pK482_timeSignBox)
        applyDelayTiming();
    else if (id == pK482_regenSldr)
    {
        const float r = v / 10.0f;
        delay.bbdL.regen = (double) (r * 0.25f);
        delay.bbdR.regen = (double) (r * 0.25f);
        delay.savedRegen = r;
    }
    else if (id == pK482_lpfSldr || id == pK482_bwSldr || id == pK482_hpfSldr)
        applyDelayFilters();
    else if (id == pK482_modDepthSldr)
    {
        const float depth = enabled (flagModDepth) ? std::min (v / 10.0f, 1.0f) : 0.0f;
        delay.bbdL.modDepth = (double) depth;
        delay.bbdR.modDepth = (double) depth;
    }
    else if (id == pK482_modRateSldr)
    {
        for (auto* core : { &delay.bbdL, &delay.bbdR })
        {
            core->lfoRate = (double) v;
            core->setLfoIncrement ((double) v * 2048.0 / core->lfo.context->sampleRate);
        }
    }
    else if (id == pK482_BBDSldr)
    {
        const float t = enabled (flagTexture) ? v / 10.0f : 0.0f;
        delay.bbdL.amount = (double) t;
        delay.bbdR.amount = (double) t;
        delay.savedTexture = t;
    }
    else if (id == pK482_BBDNoiseSldr)
    {
        delay.bbdL.noiseLevelDb = v;
        delay.bbdR.noiseLevelDb = v;
    }
    else if (id == pK482_BBDNoiseBtn)
    {
        delay.bbdL.noiseOn = on ? 1.0 : 0.0;
        delay.bbdR.noiseOn = on ? 1.0 : 0.0;
    }
    else if (id == pK482_BBDTypeSldr)
    {
        for (auto* core : { &delay.bbdL, &delay.bbdR })
        {
            core->bbdType = (int) v;
            core->setBBDFilters();
        }
    }
    else if (id == pK482_satSldr)
        delay.saturation->setVolume (enabled (flagBbdSat) ? v / 10.0f : 0.0f);
    else if (id == pK482_phaseBtn)
        delay.phaseFlip = (int) v != 0;
    else if (id == pK482_mixSldr)
        delay.setMix (v / 100.0f);
    else if (id == pK482_inputSldr)
        setGainDb (*delay.inputGain, v);
    else if (id == pK482_outputSldr)
        setGainDb (*delay.outputGain, v);
    else if (id == pK485_lockToDawBtn || id == pK485_preDelaySldr || id == pK485_timeSignBox || id == pK485_rythmSldr)
        applyReverbTiming();
    else if (id == pK485_dampingSldr)
        reverb.setDamping (enabled (flagDamping) ? v : 15000.0f);
    else if (id == pK485_decaySlider)
    {
        const auto d = (float) ((double) v / 10.0 * 0.995 + 0.05);
        reverb.plate.decay = (double) (d * 0.95f);
        reverb.savedDecay = d;
    }
    else if (id == pK485_decayDiffOneSldr || id == pK485_decayDiffTwoSldr)
    {
        reverb.plate.decayDiffusion1 = (double) (k485DiffOneValue.get() / 100.0f * 0.9f);
        reverb.plate.decayDiffusion2 = (double) (k485DiffTwoValue.get() / 100.0f * 0.9f);
    }
    else if (id == pK485_plateSizeSldr)
        reverb.setType ((int) v);
    else if (id == pK485_satSldr)
        reverb.saturation->setVolume (enabled (flagRevSat) ? v / 10.0f : 0.0f);
    else if (id == pK485_hpfSldr || id == pK485_bwSldr || id == pK485_lpfSldr)
        applyReverbFilters();
    else if (id == pK485_inputSldr)
        setGainDb (*reverb.inputGain, v);
    else if (id == pK485_outputSldr)
        setGainDb (*reverb.outputGain, v);
    else if (id == pK485_mixSldr)
        reverb.mixer->setWetMixProportion (juce::jlimit (0.0, 1.0, (double) v / 100.0));
    else if (id == pDuckingThresholdSldr)
        forEachDucker ([v] (MCompressor<double>& d) {
            d.setThreshold (v);
        });
    else if (id == pDuckingReleaseSldr)
        forEachDucker ([v] (MCompressor<double>& d) {
            d.setRelease (v);
        });
    else if (id == pDuckingAttackSldr)
        forEachDucker ([v] (MCompressor<double>& d) {
            d.setAttack (v);
        });
    else if (id == pDuckingKneeSldr)
        forEachDucker ([v] (MCompressor<double>& d) {
            d.setKnee (v);
        });
    else if (id == pDuckingRatioSldr)
        forEachDucker ([v] (MCompressor<double>& d) {
            d.setRatio (v);
        });
    else if (id == pDuckingModeSldr)
    {
        if (v == 1.0f || v == 2.0f || v == 3.0f)
        {
            const auto mode = (MCompressor<double>::OpMode) ((int) v - 1);
            forEachDucker ([mode] (MCompressor<double>& d) {
                d.setOpMode (mode);
            });
        }
        parameterChanged (pDuckingPosBox, duckingPosValue.get());
    }
    else if (id == pDuckingPosBox)
        applyDuckingPositions();
}

void PluginProcessor::applyDelayTiming()
{
    delayTimingUpdate.run ([this] {
        auto& delay = *delayModule;

        const float bpm = k482LockToDawValue.get() != 0.0f
            ? (float) juce::jlimit (20.0, 3000.0, hostBpm.load (std::memory_order_relaxed))
            : k482ClockRateValue.get();
        const float rate = bpm * delayRateFactor (k482SubDivValue.get()) * delayRythmFactor (k482RythmValue.get());

        const float pingPong = k482PingPongTypeValue.get();
        const bool stereoInput = getMainBusNumInputChannels() >= 2;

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

        const float bw = enabled (flagBbdBw) ? 1.0f - k482BwValue.get() / 10.0f : 1.0f;
        const float lp = enabled (flagBbdLpf) ? k482LpfValue.get() : bbdLpfMax;
        const float hp = enabled (flagBbdHpf) ? k482HpfValue.get() : bbdHpfMin;
        const float half = (0.95f - 0.95f * bw) * (lp - hp) * 0.5f;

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
        float ms = k485LockToDawValue.get() != 0.0f
            ? juce::jlimit (0.0f, 1000.0f, (float) (60000.0 / hostBpm.load (std::memory_order_relaxed)))
            : k485PreDelayValue.get();
        ms = ms * preDelayFactor (k485SubDivValue.get()) * preDelayRythmFactor (k485RythmValue.get());

        revSyncedPreDelayMs.store (ms, std::memory_order_relaxed);
        reverbModule->setPreDelay (enabled (flagPreDelay) ? ms : 0.0f);
    });
}

void PluginProcessor::applyReverbFilters()
{
    reverbFilterUpdate.run ([this] {
        const float bw = enabled (flagRevBandWidth) ? 1.0f - k485BandWidthValue.get() / 10.0f : 1.0f;
        const float lp = enabled (flagRevLpf) ? k485LpfValue.get() : revLpfMax;
        const float hp = enabled (flagRevHpf) ? k485HpfValue.get() : revHpfMin;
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

        delayModule->duckingActive = ducking && (pos == 0.0f || pos == 2.0f) ? 1 : 0;
        reverbModule->duckingActive = ducking && (pos == 1.0f || pos == 2.0f) ? 1 : 0;
        duckAtOutput.store (ducking && pos == 3.0f ? 1 : 0, std::memory_order_relaxed);
    });
}

int PluginProcessor::currentLatency() const
{
    return (osValue.get() != 0.0f ? oversampler.latencySamples.load() : 0) + moduleStageLatency();
}

void PluginProcessor::reportLatency()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        latencyStale.store (false);
        const int latency = currentLatency();
        reportedLatency.store (latency);
        setLatencySamples (latency);
        return;
    }

    // Off the message thread (host automation on the audio thread): no message, no lock.
    if (currentLatency() != reportedLatency.load())
        latencyStale.store (true);
}

void PluginProcessor::housekeeping()
{
    if (latencyStale.exchange (false))
    {
        const int latency = currentLatency();
        reportedLatency.store (latency);
        setLatencySamples (latency);
    }

    const juce::ScopedLock lock (stateLock);

    if (undoManager.getNumActionsInCurrentTransaction() >= maxActionsPerUndoTransaction)
        undoManager.beginNewTransaction();
}

//==============================================================================
bool PluginProcessor::getParam (juce::String id)
{
    const juce::String* ids[] = { &pK482_offsetLSldr, &pK482_offsetRSldr, &pK482_BBDSldr, &pK482_modDepthSldr,
                                  &pK482_satSldr, &pK482_lpfSldr, &pK482_hpfSldr, &pK482_bwSldr,
                                  &pK485_preDelaySldr, &pK485_dampingSldr, &pK485_satSldr, &pK485_lpfSldr,
                                  &pK485_hpfSldr, &pK485_bwSldr, &pK486_inputSatSldr };

    for (int i = 0; i < 15; ++i)
        if (ids[i]->equalsIgnoreCase (id))
            return enableFlags[i].load (std::memory_order_relaxed) != 0;

    return true;
}

void PluginProcessor::setParam (juce::String id, int isEnabled)
{
    struct Entry
    {
        const juce::String* id;
        juce::Atomic<float>* value;
    };
    const Entry entries[] = {
        { &pK482_offsetLSldr, &k482OffsetLValue },
        { &pK482_offsetRSldr, &k482OffsetRValue },
        { &pK482_BBDSldr, &k482TextureValue },
        { &pK482_modDepthSldr, &k482ModDepthValue },
        { &pK482_satSldr, &k482SatValue },
        { &pK482_lpfSldr, &k482LpfValue },
        { &pK482_hpfSldr, &k482HpfValue },
        { &pK482_bwSldr, &k482BwValue },
        { &pK485_preDelaySldr, &k485PreDelayValue },
        { &pK485_dampingSldr, &k485DampingValue },
        { &pK485_satSldr, &k485SatValue },
        { &pK485_lpfSldr, &k485LpfValue },
        { &pK485_hpfSldr, &k485HpfValue },
        { &pK485_bwSldr, &k485BandWidthValue },
        { &pK486_inputSatSldr, &k486SatValue },
    };

    for (int i = 0; i < 15; ++i)
    {
        if (entries[i].id->equalsIgnoreCase (id))
        {
            enableFlags[i].store (isEnabled, std::memory_order_relaxed);
            parameterChanged (*entries[i].id, entries[i].value->get());
            return;
        }
    }
}

//==============================================================================
double PluginProcessor::getAmountOfDucking()
{
    if (duckingModeValue.get() == 0.0f)
        return 0.0;

    const float pos = duckingPosValue.get();
    const bool delayOn = k482PowerValue.get() != 0.0f;
    const bool reverbOn = k485PowerValue.get() != 0.0f;
    const auto delayReduction = (float) delayModule->getGainReduction();
    const auto reverbReduction = (float) reverbModule->getGainReduction();

    float result = 0.0f;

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
    juce::SmoothedValue<double>* meters[] = { &inputPeakLevelL, &inputPeakLevelR, &outputPeakLevelL, &outputPeakLevelR,
                                              &inputRmsLevelL, &inputRmsLevelR, &outputRmsLevelL, &outputRmsLevelR };
    return *meters[index];
}

PluginProcessor::MeterIndex PluginProcessor::indexOf (const juce::SmoothedValue<double>& m)
{
    for (int i = 0; i < numMeters; ++i)
        if (&meter ((MeterIndex) i) == &m)
            return (MeterIndex) i;
    return numMeters;
}

void PluginProcessor::calculateLevel (juce::SmoothedValue<double>& m, juce::AudioBuffer<double>& buffer, int channel, Globals::LevelType type)
{
    const int inputs = getMainBusNumInputChannels();
    float levelDb = meterFloorDb;

    if (channel < inputs)
    {
        float level = 0.0f;
        const bool usable = ! buffer.hasBeenCleared() && channel < buffer.getNumChannels() && buffer.getNumSamples() > 0;

        if (usable)
            level = type == Globals::Peak ? (float) buffer.getMagnitude (channel, 0, buffer.getNumSamples())
                                          : (float) buffer.getRMSLevel (channel, 0, buffer.getNumSamples());

        levelDb = level > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
    }

    postLevel (indexOf (m), levelDb);
}

void PluginProcessor::processLevelValue (juce::SmoothedValue<double>& m, juce::AudioBuffer<double>& buffer, int channel)
{
    float levelDb = -100.0f;

    if (channel < getTotalNumInputChannels() && buffer.getNumSamples() > 0 && ! buffer.hasBeenCleared()
        && channel < buffer.getNumChannels())
    {
        const auto level = (float) buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
        levelDb = level > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
    }

    postLevel (indexOf (m), levelDb);
}

void PluginProcessor::postLevel (MeterIndex index, float levelDb)
{
    if (index >= numMeters)
        return;

    auto& feed = meterFeeds[(size_t) index];
    float highest = feed.highestDb.load (std::memory_order_relaxed);
    while (levelDb > highest && ! feed.highestDb.compare_exchange_weak (highest, levelDb, std::memory_order_relaxed))
    {
    }
    feed.latestDb.store (levelDb, std::memory_order_relaxed);
    feed.fresh.store (true, std::memory_order_release);
}

void PluginProcessor::resetMeters (double sampleRate)
{
    meterRampRate = sampleRate;

    for (int i = 0; i < numMeters; ++i)
    {
        auto& m = meter ((MeterIndex) i);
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

        const double highest = feed.highestDb.exchange (-1000.0f, std::memory_order_relaxed);
        const double latest = feed.latestDb.load (std::memory_order_relaxed);

        if (i <= outPeakR)
        {
            const bool left = i == inPeakL || i == outPeakL;
            auto& expired = left ? peakHoldExpiredL : peakHoldExpiredR;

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
            if (highest >= m.getCurrentValue())
                m.setCurrentAndTargetValue (highest);
            if (latest < m.getCurrentValue())
                m.setTargetValue (latest);
        }
    }

    const int steps = (int) (0.1f * (float) rate);
    for (int i = 0; i < numMeters; ++i)
        meter ((MeterIndex) i).skip (steps);
}

void PluginProcessor::timerCallback (int timerID)
{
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
            const auto v = (float) juce::jlimit (0.0, 35.0, getAmountOfDucking()) / 35.0f;
            const auto p = std::pow (v, 0.43f);
            gr->setValue (p);
            gr->sendValueChangedMessageToListeners (p);
        }
    }

    if (timerID == 12)
        peakHoldExpiredL.store (1);
    if (timerID == 13)
        peakHoldExpiredR.store (1);
}

juce::Atomic<float>* PluginProcessor::valueMemberFor (const juce::String& id)
{
    // Layout order; "GR" sits between "Processing Type" and "Mix Type" under AAX only.
    juce::Atomic<float>* const members[] = {
        &infoDumpValue, &bypassValue, &polarityValue, &osValue, &k482PowerValue, &k482ClockRateValue,
        &k482RegenValue, &k482LpfValue, &k482BwValue, &k482HpfValue, &k482ModDepthValue, &k482ModRateValue,
        &k482TextureValue, &k482MixValue, &k482PhaseValue, &k482PingPongTypeValue, &k482OffsetLValue,
        &k482OffsetRValue, &k482SatValue, &k482LockToDawValue, &k482RythmValue, &k482SubDivValue,
        &k482NoiseOnValue, &k482NoiseValue, &k482InputValue, &k482OutputValue, &k485PowerValue,
        &k485LockToDawValue, &k485PreDelayValue, &k485SubDivValue, &k485RythmValue, &k485DampingValue,
        &k485DecayValue, &k485DiffOneValue, &k485PlateSizeValue, &k485SatValue, &k485DiffTwoValue,
        &k485HpfValue, &k485BandWidthValue, &k485LpfValue, &k485InputValue, &k485MixValue, &k485OutputValue,
        &k486OutputValue, &k486SatValue, &k486MixValue, &duckingPosValue, &duckingThresholdValue,
        &duckingReleaseValue, &duckingAttackValue, &duckingKneeValue, &duckingRatioValue, &duckingModeValue,
        &moduleOrderValue, &processingTypeValue, &gainReductionValue, &mixTypeValue, &mainOutValue,
        &resetValue, &k482TypeValue
    };
    static const juce::String* const ids[] = {
        &pInfoDump, &pBypassBtn, &pPhaseBtn, &pOsButton, &pK482_powerBtn, &pK482_clockRateSldr,
        &pK482_regenSldr, &pK482_lpfSldr, &pK482_bwSldr, &pK482_hpfSldr, &pK482_modDepthSldr, &pK482_modRateSldr,
        &pK482_BBDSldr, &pK482_mixSldr, &pK482_phaseBtn, &pK482_PPTypeSldr, &pK482_offsetLSldr,
        &pK482_offsetRSldr, &pK482_satSldr, &pK482_lockToDawBtn, &pK482_rythmSldr, &pK482_timeSignBox,
        &pK482_BBDNoiseBtn, &pK482_BBDNoiseSldr, &pK482_inputSldr, &pK482_outputSldr, &pK485_powerBtn,
        &pK485_lockToDawBtn, &pK485_preDelaySldr, &pK485_timeSignBox, &pK485_rythmSldr, &pK485_dampingSldr,
        &pK485_decaySlider, &pK485_decayDiffOneSldr, &pK485_plateSizeSldr, &pK485_satSldr, &pK485_decayDiffTwoSldr,
        &pK485_hpfSldr, &pK485_bwSldr, &pK485_lpfSldr, &pK485_inputSldr, &pK485_mixSldr, &pK485_outputSldr,
        &pK486_outputSldr, &pK486_inputSatSldr, &pK486_mixSldr, &pDuckingPosBox, &pDuckingThresholdSldr,
        &pDuckingReleaseSldr, &pDuckingAttackSldr, &pDuckingKneeSldr, &pDuckingRatioSldr, &pDuckingModeSldr,
        &pModuleOrderBtn, &pParalelBtn, &pAAXgrParam, &pMixTypeSldr, &pMainOutSldr,
        &pResetBtn, &pK482_BBDTypeSldr
    };
    static_assert (std::size (members) == std::size (ids));

    for (size_t i = 0; i < std::size (ids); ++i)
        if (*ids[i] == id)
            return members[i];

    return nullptr;
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    using namespace ParameterText;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto choice = [this, &layout] (const juce::String& id, const juce::String& name, const juce::StringArray& items,
                                   juce::Atomic<float>& member, TextFunction text) {
        parameterIds.add (id);
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID (id, 1), name, items, (int) member.get(),
            juce::AudioParameterChoiceAttributes().withStringFromValueFunction (std::move (text))));
    };

    auto clockText = [this] (float v, int n) {
        return clockRateToString (v, n);
    };
    auto clockReading = [this] (const juce::String& t) {
        return stringToClockRate (t);
    };
    auto rythmText = [] (float v, int) -> juce::String {
        return v == 0.0f ? "OFF" : (v == 1.0f ? "Dotted" : "Triplet");
    };

    addToTree (layout, pInfoDump, "InfoDump", infoDumpValue, 0, 1, 1, 1);

    parameterIds.add (pBypassBtn);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID (pBypassBtn, 1),
                                                            juce::translate ("Bypass"),
                                                            bypassValue.get() != 0.0f));

    addToTree (layout, pPhaseBtn, "Polarity Flip", polarityValue, 0, 1, 1, 1);
    addToTree (layout, pOsButton, "OS SW", osValue, 0, 1, 1, 1, onOff);
    addToTree (layout, pK482_powerBtn, "BBD Power", k482PowerValue, 0, 1, 1, 1);
    addToTree (layout, pK482_clockRateSldr, "ClockRate", k482ClockRateValue, 20, 3000, 0.1f, 0.42f, clockText, clockReading);
    addToTree (layout, pK482_regenSldr, "Regen", k482RegenValue, 0, 10, 0.01f, 1.03f, fixed (2));
    addToTree (layout, pK482_lpfSldr, "BBD LPF", k482LpfValue, bbdLpfMin, bbdLpfMax, 0.1f, 0.4f, frequencyToString, stringToFrequency);
    addToTree (layout, pK482_bwSldr, "BBD BW", k482BwValue, 0, 10, 0.001f, 0.45f, fixed (2));
    addToTree (layout, pK482_hpfSldr, "BBD HPF", k482HpfValue, bbdHpfMin, bbdHpfMax, 0.1f, 1, plain (" Hz"), stringToFrequency);
    addToTree (layout, pK482_modDepthSldr, "Mod Depth", k482ModDepthValue, 0, 10, 0.001f, 0.4f, fixed (3));
    addToTree (layout, pK482_modRateSldr, "Mod Rate", k482ModRateValue, 0, 200, 0.01f, 0.418f, fixed (2, "Hz"));
    addToTree (layout, pK482_BBDSldr, "Texture", k482TextureValue, 0, 10, 0.01f, 1, fixed (2));
    addToTree (layout, pK482_mixSldr, "BBD Mix", k482MixValue, 0, 100, 0.1f, 1, fixed (1, "% DLY"));
    addToTree (layout, pK482_phaseBtn, "BBD Phase Flip", k482PhaseValue, 0, 1, 1, 1);
    addToTree (layout, pK482_PPTypeSldr, "PingPong Type", k482PingPongTypeValue, 0, 2, 1, 1,
               [] (float v, int) -> juce::String {
                   return v == 0.0f ? "PP OFF" : (v == 2.0f ? "L|R" : "L+R");
               });
    addToTree (layout, pK482_offsetLSldr, "L Offset", k482OffsetLValue, 0, 20, 0.1f, 1, percentFirst);
    addToTree (layout, pK482_offsetRSldr, "R Offset", k482OffsetRValue, 0, 20, 0.1f, 1, percentFirst);
    addToTree (layout, pK482_satSldr, "BBD Sat", k482SatValue, 0, 10, 0.1f, 1, fixed (1));
    addToTree (layout, pK482_lockToDawBtn, "BBD Lock2DAW", k482LockToDawValue, 0, 1, 1, 1);
    addToTree (layout, pK482_rythmSldr, "BBD Rythm", k482RythmValue, 0, 2, 1, 1, rythmText);
    choice (pK482_timeSignBox, "BBD Sub Div", Globals::TimeSigns, k482SubDivValue, timeSignBoxToString);
    addToTree (layout, pK482_BBDNoiseBtn, "Noise SW.", k482NoiseOnValue, 0, 1, 1, 1);
    addToTree (layout, pK482_BBDNoiseSldr, "Noise", k482NoiseValue, -50, -10, 0.1f, 1, fixed (1, " dB"));
    addToTree (layout, pK482_inputSldr, "BBD In", k482InputValue, -6, 6, 0.1f, 1, fixed (1, " dB"));
    addToTree (layout, pK482_outputSldr, "BBD Out", k482OutputValue, -6, 6, 0.1f, 1, fixed (1, " dB"));
    addToTree (layout, pK485_powerBtn, "REV Power", k485PowerValue, 0, 1, 1, 1);
    addToTree (layout, pK485_lockToDawBtn, "REV Lock2DAW", k485LockToDawValue, 0, 1, 1, 1);
    addToTree (layout, pK485_preDelaySldr, "Pre Delay", k485PreDelayValue, 0, 1000, 1, 1, plain (" ms"));
    choice (pK485_timeSignBox, "REV Sub Div", Globals::TimeSigns, k485SubDivValue, timeSignBoxToString);
    addToTree (layout, pK485_rythmSldr, "REV Rythm", k485RythmValue, 0, 2, 1, 1, rythmText);
    addToTree (layout, pK485_dampingSldr, "Damping", k485DampingValue, 5, 15000, 1, 0.4f, frequencyToString, stringToFrequency);
    addToTree (layout, pK485_decaySlider, "Decay", k485DecayValue, 0, 10, 0.01f, 1.01f, fixed (2));
    addToTree (layout, pK485_decayDiffOneSldr, "Diff 1", k485DiffOneValue, 0, 100, 1, 1);
    addToTree (layout, pK485_plateSizeSldr, "Plate Size", k485PlateSizeValue, 0, 2, 1, 1,
               [] (float v, int) {
                   return "Plate " + juce::String (v + 1.0f);
               });
    addToTree (layout, pK485_satSldr, "REV Sat", k485SatValue, 0, 10, 0.1f, 1, fixed (1));
    addToTree (layout, pK485_decayDiffTwoSldr, "Diff 2", k485DiffTwoValue, 0, 100, 1, 1);
    addToTree (layout, pK485_hpfSldr, "REV HPF", k485HpfValue, revHpfMin, revHpfMax, 1, 1, plain (" Hz"), stringToFrequency);
    addToTree (layout, pK485_bwSldr, "REV BandWidth", k485BandWidthValue, 0, 10, 0.001f, 0.45f, fixed (2));
    addToTree (layout, pK485_lpfSldr, "REV LPF", k485LpfValue, revLpfMin, revLpfMax, 1, 0.6f, frequencyToString, stringToFrequency);
    addToTree (layout, pK485_inputSldr, "REV In", k485InputValue, -6, 6, 0.1f, 1, fixed (1, " dB"));
    addToTree (layout, pK485_mixSldr, "REV Mix", k485MixValue, 0, 100, 0.1f, 1, fixed (1, "% REV"));
    addToTree (layout, pK485_outputSldr, "REV Out", k485OutputValue, -6, 6, 0.1f, 1, fixed (1, " dB"));
    addToTree (layout, pK486_outputSldr, "Out", k486OutputValue, -12, 12, 0.1f, 1, fixed (1, " dB"));
    addToTree (layout, pK486_inputSatSldr, "Sat", k486SatValue, 0, 10, 0.1f, 1, fixed (1));
    addToTree (layout, pK486_mixSldr, "Mix", k486MixValue, 0, 100, 0.1f, 1, fixed (1, "% W "));
    choice (pDuckingPosBox, "Ducking Pos", Globals::DuckingPos, duckingPosValue, duckingPosToString);
    addToTree (layout, pDuckingThresholdSldr, "DKG Threshold", duckingThresholdValue, -50, 0, 0.1f, 1, fixed (1, " dB"), stringToThreshold);
    addToTree (layout, pDuckingReleaseSldr, "DKG Rel", duckingReleaseValue, 1, 1000, 0.1f, 0.7f, fixed (1, " ms"));
    addToTree (layout, pDuckingAttackSldr, "DKG Atk", duckingAttackValue, 1, 500, 0.1f, 1, fixed (1, " ms"));
    addToTree (layout, pDuckingKneeSldr, "DKG Knee", duckingKneeValue, 0, 20, 0.1f, 1, plain (" dB"));
    addToTree (layout, pDuckingRatioSldr, "DKG Ratio", duckingRatioValue, 1, 20, 0.1f, 0.45f, fixed (1, ":1"));
    addToTree (layout, pDuckingModeSldr, "DKG Mode", duckingModeValue, 0, 3, 1, 1,
               [] (float v, int) -> juce::String {
                   return v == 0.0f ? "OFF" : v == 1.0f ? "DUCK"
                       : v == 2.0f                      ? "KCUD"
                                                        : "GATE";
               });
    addToTree (layout, pModuleOrderBtn, "Module Order", moduleOrderValue, 0, 1, 0.1f, 1,
               [] (float v, int) -> juce::String {
                   return v > 0.5f ? "REV>BBD" : "BBD>REV";
               });
    addToTree (layout, pParalelBtn, "Processing Type", processingTypeValue, 0, 1, 0.1f, 1,
               [] (float v, int) -> juce::String {
                   return v > 0.5f ? "Paralel" : "Series";
               });

    wrapperTypeName = juce::AudioProcessor::getWrapperTypeDescription (wrapperType);

    if (wrapperTypeName.equalsIgnoreCase ("AAX"))
        addToTree (layout, pAAXgrParam, "GR", gainReductionValue, 0, 1, 0.001f, 1);

    addToTree (layout, pMixTypeSldr, "Mix Type", mixTypeValue, 0, 6, 1, 1,
               [this] (float v, int) -> juce::String {
                   const auto i = (int) v;
                   return juce::isPositiveAndBelow (i, mixTypeNames.size()) ? mixTypeNames[i] : juce::String ("Unknown");
               });
    addToTree (layout, pMainOutSldr, "M. Out", mainOutValue, -9, 9, 0.1f, 1, fixed (1, " dB"));
    addToTree (layout, pResetBtn, "Reset", resetValue, 0, 1, 1, 1, onOff);
    addToTree (layout, pK482_BBDTypeSldr, "BBD Type", k482TypeValue, 0, 1, 1, 1,
               [] (float v, int) -> juce::String {
                   return v > 0.5f ? "Mod." : "Vint.";
               });

    return layout;
}

void PluginProcessor::addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                 const juce::String& id,
                                 const juce::String& name,
                                 juce::Atomic<float>& valueMember,
                                 float minimum,
                                 float maximum,
                                 float step,
                                 float skew,
                                 TextFunction valueToText,
                                 ReadingFunction textToValue)
{
    parameterIds.add (id);

    const auto category = id == pAAXgrParam ? juce::AudioProcessorParameter::compressorLimiterGainReductionMeter
                                            : juce::AudioProcessorParameter::genericParameter;

    auto attributes = juce::AudioParameterFloatAttributes()
                          .withCategory (category)
                          .withStringFromValueFunction (valueToText != nullptr ? std::move (valueToText) : ParameterText::plain())
                          .withValueFromStringFunction (textToValue != nullptr ? std::move (textToValue) : ParameterText::numberReading);

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (id, 1),
                                                             juce::translate (name),
                                                             juce::NormalisableRange<float> (minimum, maximum, step, skew),
                                                             valueMember.get(),
                                                             attributes));
}

juce::String PluginProcessor::timeSignBoxToString (float value, int)
{
    const auto i = (int) value;
    return juce::isPositiveAndBelow (i, Globals::TimeSigns.size()) ? Globals::TimeSigns[i] : juce::String ("Unknown");
}

juce::String PluginProcessor::duckingPosToString (float value, int)
{
    const auto i = (int) value;
    return juce::isPositiveAndBelow (i, Globals::DuckingPos.size()) ? Globals::DuckingPos[i] : juce::String ("Unknown");
}

juce::String PluginProcessor::clockRateToString (float value, int) const
{
    const auto unit = clockRateUnit.load (std::memory_order_relaxed);
    const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();

    auto bpmText = [value] {
        return juce::String (value, 1) + " bpm";
    };
    auto msText = [value] {
        return juce::String ((float) std::round (60000.0f / value)) + " ms";
    };

    if (unit == 1)
        return shift ? bpmText() : msText();

    if (unit == 0)
        return shift ? msText() : bpmText();

    return "No Unit";
}

float PluginProcessor::stringToClockRate (const juce::String& text) const
{
    const auto x = ParameterText::numberReading (text);
    return clockRateUnit.load (std::memory_order_relaxed) == 1 ? 60000.0f / x : x;
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    destination.reset();

    const juce::ScopedLock lock (stateLock);

    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    const juce::ScopedLock lock (stateLock);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    undoManager.clearUndoHistory();
    refreshClockRateUnit();
}

void PluginProcessor::setEXTRAState (juce::var value, juce::String id, juce::String treeType)
{
    const juce::ScopedLock lock (stateLock);
    bool matched = false;

    for (auto child : apvts.state)
    {
        if (child.getType().toString().equalsIgnoreCase (treeType)
            && child.getProperty ("id").toString().equalsIgnoreCase (id))
        {
            child.setProperty ("value", value, &undoManager);
            matched = true;
        }
    }

    if (! matched)
    {
        juce::ValueTree entry { juce::Identifier (treeType) };
        entry.setProperty ("id", id, &undoManager);
        entry.setProperty ("value", value, &undoManager);
        apvts.state.appendChild (entry, &undoManager);
    }

    if (id.equalsIgnoreCase (Globals::pClockRateUnitBtn))
        refreshClockRateUnit();
}

juce::var PluginProcessor::getEXTRAState (juce::String id, juce::String treeType)
{
    const juce::var missing ("Invalid Tree!!");
    const juce::ScopedLock lock (stateLock);

    if (treeType.isEmpty() || ! apvts.state.getChildWithName (juce::Identifier (treeType)).isValid())
        return missing;

    for (const auto& child : apvts.state)
        if (child.getType().toString().equalsIgnoreCase (treeType)
            && child.getProperty ("id").toString().equalsIgnoreCase (id))
            return child.getProperty ("value");

    return missing;
}

void PluginProcessor::refreshClockRateUnit()
{
    clockRateUnit.store ((int) getEXTRAState (Globals::pClockRateUnitBtn, Globals::pEXTRATree), std::memory_order_relaxed);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
