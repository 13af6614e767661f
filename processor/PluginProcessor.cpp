#include "PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "presets/ProductPaths.h"
#include "processor/ParameterText.h"

#include <cmath>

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
}

PluginProcessor::~PluginProcessor()
{
    for (const auto& id : parameterIds)
        apvts.removeParameterListener (id, this);
}

//==============================================================================
const juce::String PluginProcessor::getName() const { return "K480 Quillmoor"; }

double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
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
    // A host asking for a rate or block size of zero would leave nothing sensible to prepare:
    // keep the previous preparation.
    if (! (sampleRate > 0.0) || samplesPerBlock <= 0)
        return;

    processSpec.sampleRate = sampleRate;
    processSpec.maximumBlockSize = (juce::uint32) samplesPerBlock;
    processSpec.numChannels = (juce::uint32) getMainBusNumInputChannels();

    // Read through the tree: before the first change a float parameter's own value still
    // holds its unsnapped default.
    for (const auto& id : parameterIds)
        if (id != pResetBtn && id != pBypassBtn)
            if (auto* raw = apvts.getRawParameterValue (id))
                parameterChanged (id, raw->load());
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

//==============================================================================
void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (auto* member = valueMemberFor (parameterID))
        member->exchange (newValue);
}

void PluginProcessor::timerCallback (int) {}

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
                                   juce::Atomic<float>& member, TextFunction text)
    {
        parameterIds.add (id);
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID (id, 1), name, items, (int) member.get(),
            juce::AudioParameterChoiceAttributes().withStringFromValueFunction (std::move (text))));
    };

    auto clockText = [this] (float v, int n) { return clockRateToString (v, n); };
    auto clockReading = [this] (const juce::String& t) { return stringToClockRate (t); };
    auto rythmText = [] (float v, int) -> juce::String { return v == 0.0f ? "OFF" : (v == 1.0f ? "Dotted" : "Triplet"); };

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
               [] (float v, int) -> juce::String { return v == 0.0f ? "PP OFF" : (v == 2.0f ? "L|R" : "L+R"); });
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
               [] (float v, int) { return "Plate " + juce::String (v + 1.0f); });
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
               [] (float v, int) -> juce::String
               { return v == 0.0f ? "OFF" : v == 1.0f ? "DUCK" : v == 2.0f ? "KCUD" : "GATE"; });
    addToTree (layout, pModuleOrderBtn, "Module Order", moduleOrderValue, 0, 1, 0.1f, 1,
               [] (float v, int) -> juce::String { return v > 0.5f ? "REV>BBD" : "BBD>REV"; });
    addToTree (layout, pParalelBtn, "Processing Type", processingTypeValue, 0, 1, 0.1f, 1,
               [] (float v, int) -> juce::String { return v > 0.5f ? "Paralel" : "Series"; });

    wrapperTypeName = juce::AudioProcessor::getWrapperTypeDescription (wrapperType);

    if (wrapperTypeName.equalsIgnoreCase ("AAX"))
        addToTree (layout, pAAXgrParam, "GR", gainReductionValue, 0, 1, 0.001f, 1);

    addToTree (layout, pMixTypeSldr, "Mix Type", mixTypeValue, 0, 6, 1, 1,
               [this] (float v, int) -> juce::String
               {
                   const auto i = (int) v;
                   return juce::isPositiveAndBelow (i, mixTypeNames.size()) ? mixTypeNames[i] : juce::String ("Unknown");
               });
    addToTree (layout, pMainOutSldr, "M. Out", mainOutValue, -9, 9, 0.1f, 1, fixed (1, " dB"));
    addToTree (layout, pResetBtn, "Reset", resetValue, 0, 1, 1, 1, onOff);
    addToTree (layout, pK482_BBDTypeSldr, "BBD Type", k482TypeValue, 0, 1, 1, 1,
               [] (float v, int) -> juce::String { return v > 0.5f ? "Mod." : "Vint."; });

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

    auto bpmText = [value] { return juce::String (value, 1) + " bpm"; };
    auto msText = [value] { return juce::String ((float) std::round (60000.0f / value)) + " ms"; };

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

    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    undoManager.clearUndoHistory();
    refreshClockRateUnit();
}

void PluginProcessor::setEXTRAState (juce::var value, juce::String id, juce::String treeType)
{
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
