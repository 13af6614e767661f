#include "PluginProcessor.h"

// The one include from a layer above the processor: the host asks it for its editor (createEditor).
#include "editor/PluginEditor.h"
#include "processor/MessageThreadId.h"
#include "state/ProductPaths.h"
#include "state/StateBlob.h"

#include <cmath>
#include <limits>
#include <memory>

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
    MessageThreadId::recordIfCurrent();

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

    // From here on the units may warn on the audio thread, which must not write to a stream:
    // their warnings are counted and the housekeeping timer writes them.
    dspContext.deferWarnings = true;

    startTimer (housekeepingTimerId, housekeepingIntervalMs);
}

PluginProcessor::~PluginProcessor()
{
    holdMessageThread();

    stopTimer (housekeepingTimerId);
    stopMarkingChanges();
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

void PluginProcessor::startMarkingChanges (int intervalMs)
{
    markingChanges.store (true, std::memory_order_relaxed);
    startTimer (0, intervalMs);
}

void PluginProcessor::stopMarkingChanges()
{
    stopTimer (0);
    markingChanges.store (false, std::memory_order_relaxed);
}

void PluginProcessor::releaseResources() { audioMayRun.store (false); }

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

    // Preparing a unit starts it at the values it holds, without a glide: on a first preparation
    // too, these must be the parameters' values, not the unit's own defaults, which would glide
    // to them from the first block. (They are applied again below, for what depends on the
    // preparation.) A line not sized yet clamps a delay given to it now, to no effect: that
    // warning is left out.
    const bool warningsShown = dspContext.showWarnings;
    dspContext.showWarnings = false;
    applyParameters();
    dspContext.showWarnings = warningsShown;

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

    applyParameters();

    // The host reads the latency once preparation returns: a change that arrived on another
    // thread must not wait for the message thread's timer.
    reportLatencyNow();
    audioMayRun.store (true);
    lv2Values.announce();
}

void PluginProcessor::applyParameters()
{
    // Read through the tree: before the first change a float parameter's own value still
    // holds its unsnapped default.
    for (const auto& id : parameterIds)
        if (id != pResetBtn && id != pBypassBtn)
            if (auto* raw = apvts.getRawParameterValue (id))
                parameterChanged (id, raw->load());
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
    auto xml = StateBlob::readXml (data, sizeInBytes);

    // Against the name the tree was built with: the tree itself may be replaced on another thread.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (Globals::PluginNameInPresetFile))
        return;

    // Taken in any case, written back in the right one.
    xml->setTagName (Globals::PluginNameInPresetFile);

    auto state = juce::ValueTree::fromXml (*xml);
    StateBlob::makeValuesReadable (state, parameterIds);

    const int latencyBefore = reportedLatency.load();

    {
        const juce::ScopedLock lock (stateLock);

        // Clears the undo history too, under the tree's own lock, which its flush timer holds.
        apvts.replaceState (state);
        refreshClockRateUnit();
        reportLatencyNow();
        lv2Values.announce();
    }

    if (reportedLatency.load() != latencyBefore)
        awaitLatencyHandedToHost();
}

// The VST3 wrapper tells its host of a new latency from the message thread only; a change made on
// another thread waits in the message queue. A host restores a state on its own thread and may read
// the latency as setStateInformation returns (JUCE's does, as it resets its parameters): it read the
// old one. So the restoring thread waits until the message thread has handled what the queue held,
// but only where waiting can help. The wrapper's own message thread (the editor closed) answers at
// once: no host call holds it. A host's thread lent as the message thread (the editor open) may be
// the very thread that waits for this call, or be held by the host's own lock around it, which this
// copy of the framework cannot see; there the wait is brief, and if it ends unanswered the host
// hears of the new latency when its thread next runs our messages. Unprepared, the host reads the
// latency as it prepares.
void PluginProcessor::awaitLatencyHandedToHost()
{
    if (wrapperType != wrapperType_VST3 || ! audioMayRun.load())
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager())
        return;

    auto handed = std::make_shared<juce::WaitableEvent>();

    if (juce::MessageManager::callAsync ([handed] { handed->signal(); }))
        handed->wait (MessageThreadId::isOwnThread() ? latencyHandOverOwnThreadMs : latencyHandOverHostThreadMs);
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
