#include "processor/ParameterTable.h"

#include <unordered_map>

namespace ParameterTable
{
namespace
{
using P = PluginProcessor;
using namespace ParameterText;

juce::String rythmText (float v, int) { return v == 0.0f ? "OFF" : (v == 1.0f ? "Dotted" : "Triplet"); }

Row number (const juce::String& id, const char* name, juce::Atomic<float> P::*value, Action action, float minimum,
            float maximum, float step, float skew, TextFunction text = plain(), EnableFlag flag = noFlag,
            std::function<float (const juce::String&)> reading = numberReading)
{
    return { id, name, value, Kind::number, action, minimum, maximum, step, skew, std::move (text), std::move (reading), flag };
}

Row toggle (const juce::String& id, const char* name, juce::Atomic<float> P::*value, Action action)
{
    return { id, name, value, Kind::toggle, action, 0, 1, 1, 1, nullptr, nullptr };
}

Row choice (const juce::String& id, const char* name, juce::Atomic<float> P::*value, Action action,
            const juce::StringArray& items, TextFunction text)
{
    Row row { id, name, value, Kind::choice, action, 0, (float) (items.size() - 1), 1, 1, std::move (text), nullptr };
    row.choices = &items;
    return row;
}

Row bound (Row row, Bound how)
{
    row.bound = how;
    return row;
}

Row aaxOnly (Row row)
{
    row.aaxOnly = true;
    return row;
}

std::vector<Row> makeRows()
{
    using A = Action;

    return {
        number (P::pInfoDump, "InfoDump", &P::infoDumpValue, A::store, 0, 1, 1, 1),
        toggle (P::pBypassBtn, "Bypass", &P::bypassValue, A::bypass),
        number (P::pPhaseBtn, "Polarity Flip", &P::polarityValue, A::store, 0, 1, 1, 1),
        number (P::pOsButton, "OS SW", &P::osValue, A::oversampling, 0, 1, 1, 1, onOff),
        number (P::pK482_powerBtn, "BBD Power", &P::k482PowerValue, A::power, 0, 1, 1, 1),
        bound (number (P::pK482_clockRateSldr, "ClockRate", &P::k482ClockRateValue, A::delayTiming, 20, 3000, 0.1f, 0.42f), Bound::clockRate),
        number (P::pK482_regenSldr, "Regen", &P::k482RegenValue, A::regen, 0, 10, 0.01f, 1.03f, fixed (2)),
        number (P::pK482_lpfSldr, "BBD LPF", &P::k482LpfValue, A::delayFilters, 1000, 20000, 0.1f, 0.4f, frequencyToString, flagBbdLpf, stringToFrequency),
        number (P::pK482_bwSldr, "BBD BW", &P::k482BwValue, A::delayFilters, 0, 10, 0.001f, 0.45f, fixed (2), flagBbdBw),
        number (P::pK482_hpfSldr, "BBD HPF", &P::k482HpfValue, A::delayFilters, 5, 1000, 0.1f, 1, plain (" Hz"), flagBbdHpf, stringToFrequency),
        number (P::pK482_modDepthSldr, "Mod Depth", &P::k482ModDepthValue, A::modDepth, 0, 10, 0.001f, 0.4f, fixed (3), flagModDepth),
        number (P::pK482_modRateSldr, "Mod Rate", &P::k482ModRateValue, A::modRate, 0, 200, 0.01f, 0.418f, fixed (2, "Hz")),
        number (P::pK482_BBDSldr, "Texture", &P::k482TextureValue, A::texture, 0, 10, 0.01f, 1, fixed (2), flagTexture),
        number (P::pK482_mixSldr, "BBD Mix", &P::k482MixValue, A::delayMix, 0, 100, 0.1f, 1, fixed (1, "% DLY")),
        number (P::pK482_phaseBtn, "BBD Phase Flip", &P::k482PhaseValue, A::delayPhase, 0, 1, 1, 1),
        number (P::pK482_PPTypeSldr, "PingPong Type", &P::k482PingPongTypeValue, A::delayTiming, 0, 2, 1, 1,
                [] (float v, int) -> juce::String {
                    return v == 0.0f ? "PP OFF" : (v == 2.0f ? "L|R" : "L+R");
                }),
        number (P::pK482_offsetLSldr, "L Offset", &P::k482OffsetLValue, A::delayTiming, 0, 20, 0.1f, 1, percentFirst, flagOffsetL),
        number (P::pK482_offsetRSldr, "R Offset", &P::k482OffsetRValue, A::delayTiming, 0, 20, 0.1f, 1, percentFirst, flagOffsetR),
        number (P::pK482_satSldr, "BBD Sat", &P::k482SatValue, A::delaySaturation, 0, 10, 0.1f, 1, fixed (1), flagBbdSat),
        number (P::pK482_lockToDawBtn, "BBD Lock2DAW", &P::k482LockToDawValue, A::delayTiming, 0, 1, 1, 1),
        number (P::pK482_rythmSldr, "BBD Rythm", &P::k482RythmValue, A::delayTiming, 0, 2, 1, 1, rythmText),
        choice (P::pK482_timeSignBox, "BBD Sub Div", &P::k482SubDivValue, A::delayTiming, Globals::TimeSigns, P::timeSignBoxToString),
        number (P::pK482_BBDNoiseBtn, "Noise SW.", &P::k482NoiseOnValue, A::noiseOn, 0, 1, 1, 1),
        number (P::pK482_BBDNoiseSldr, "Noise", &P::k482NoiseValue, A::noiseLevel, -50, -10, 0.1f, 1, fixed (1, " dB")),
        number (P::pK482_inputSldr, "BBD In", &P::k482InputValue, A::delayInput, -6, 6, 0.1f, 1, fixed (1, " dB")),
        number (P::pK482_outputSldr, "BBD Out", &P::k482OutputValue, A::delayOutput, -6, 6, 0.1f, 1, fixed (1, " dB")),
        number (P::pK485_powerBtn, "REV Power", &P::k485PowerValue, A::power, 0, 1, 1, 1),
        number (P::pK485_lockToDawBtn, "REV Lock2DAW", &P::k485LockToDawValue, A::reverbTiming, 0, 1, 1, 1),
        number (P::pK485_preDelaySldr, "Pre Delay", &P::k485PreDelayValue, A::reverbTiming, 0, 1000, 1, 1, plain (" ms"), flagPreDelay),
        choice (P::pK485_timeSignBox, "REV Sub Div", &P::k485SubDivValue, A::reverbTiming, Globals::TimeSigns, P::timeSignBoxToString),
        number (P::pK485_rythmSldr, "REV Rythm", &P::k485RythmValue, A::reverbTiming, 0, 2, 1, 1, rythmText),
        number (P::pK485_dampingSldr, "Damping", &P::k485DampingValue, A::damping, 5, 15000, 1, 0.4f, frequencyToString, flagDamping, stringToFrequency),
        number (P::pK485_decaySlider, "Decay", &P::k485DecayValue, A::decay, 0, 10, 0.01f, 1.01f, fixed (2)),
        number (P::pK485_decayDiffOneSldr, "Diff 1", &P::k485DiffOneValue, A::diffusion, 0, 100, 1, 1),
        number (P::pK485_plateSizeSldr, "Plate Size", &P::k485PlateSizeValue, A::plateSize, 0, 2, 1, 1,
                [] (float v, int) {
                    return "Plate " + juce::String (v + 1.0f);
                }),
        number (P::pK485_satSldr, "REV Sat", &P::k485SatValue, A::reverbSaturation, 0, 10, 0.1f, 1, fixed (1), flagRevSat),
        number (P::pK485_decayDiffTwoSldr, "Diff 2", &P::k485DiffTwoValue, A::diffusion, 0, 100, 1, 1),
        number (P::pK485_hpfSldr, "REV HPF", &P::k485HpfValue, A::reverbFilters, 10, 1000, 1, 1, plain (" Hz"), flagRevHpf, stringToFrequency),
        number (P::pK485_bwSldr, "REV BandWidth", &P::k485BandWidthValue, A::reverbFilters, 0, 10, 0.001f, 0.45f, fixed (2), flagRevBandWidth),
        number (P::pK485_lpfSldr, "REV LPF", &P::k485LpfValue, A::reverbFilters, 1000, 10000, 1, 0.6f, frequencyToString, flagRevLpf, stringToFrequency),
        number (P::pK485_inputSldr, "REV In", &P::k485InputValue, A::reverbInput, -6, 6, 0.1f, 1, fixed (1, " dB")),
        number (P::pK485_mixSldr, "REV Mix", &P::k485MixValue, A::reverbMix, 0, 100, 0.1f, 1, fixed (1, "% REV")),
        number (P::pK485_outputSldr, "REV Out", &P::k485OutputValue, A::reverbOutput, -6, 6, 0.1f, 1, fixed (1, " dB")),
        number (P::pK486_outputSldr, "Out", &P::k486OutputValue, A::outputGain, -12, 12, 0.1f, 1, fixed (1, " dB")),
        number (P::pK486_inputSatSldr, "Sat", &P::k486SatValue, A::outputSaturation, 0, 10, 0.1f, 1, fixed (1), flagSat),
        number (P::pK486_mixSldr, "Mix", &P::k486MixValue, A::outputMix, 0, 100, 0.1f, 1, fixed (1, "% W ")),
        choice (P::pDuckingPosBox, "Ducking Pos", &P::duckingPosValue, A::duckingPosition, Globals::DuckingPos, P::duckingPosToString),
        number (P::pDuckingThresholdSldr, "DKG Threshold", &P::duckingThresholdValue, A::duckingThreshold, -50, 0, 0.1f, 1, fixed (1, " dB"), noFlag, stringToThreshold),
        number (P::pDuckingReleaseSldr, "DKG Rel", &P::duckingReleaseValue, A::duckingRelease, 1, 1000, 0.1f, 0.7f, fixed (1, " ms")),
        number (P::pDuckingAttackSldr, "DKG Atk", &P::duckingAttackValue, A::duckingAttack, 1, 500, 0.1f, 1, fixed (1, " ms")),
        number (P::pDuckingKneeSldr, "DKG Knee", &P::duckingKneeValue, A::duckingKnee, 0, 20, 0.1f, 1, plain (" dB")),
        number (P::pDuckingRatioSldr, "DKG Ratio", &P::duckingRatioValue, A::duckingRatio, 1, 20, 0.1f, 0.45f, fixed (1, ":1")),
        number (P::pDuckingModeSldr, "DKG Mode", &P::duckingModeValue, A::duckingMode, 0, 3, 1, 1,
                [] (float v, int) -> juce::String {
                    return v == 0.0f ? "OFF" : v == 1.0f ? "DUCK"
                        : v == 2.0f                      ? "KCUD"
                                                         : "GATE";
                }),
        number (P::pModuleOrderBtn, "Module Order", &P::moduleOrderValue, A::store, 0, 1, 0.1f, 1,
                [] (float v, int) -> juce::String {
                    return v > 0.5f ? "REV>BBD" : "BBD>REV";
                }),
        number (P::pParalelBtn, "Processing Type", &P::processingTypeValue, A::processingType, 0, 1, 0.1f, 1,
                [] (float v, int) -> juce::String {
                    return v > 0.5f ? "Paralel" : "Series";
                }),
        aaxOnly (number (P::pAAXgrParam, "GR", &P::gainReductionValue, A::readout, 0, 1, 0.001f, 1)),
        bound (number (P::pMixTypeSldr, "Mix Type", &P::mixTypeValue, A::mixType, 0, 6, 1, 1), Bound::mixType),
        number (P::pMainOutSldr, "M. Out", &P::mainOutValue, A::mainOut, -9, 9, 0.1f, 1, fixed (1, " dB")),
        number (P::pResetBtn, "Reset", &P::resetValue, A::reset, 0, 1, 1, 1, onOff),
        number (P::pK482_BBDTypeSldr, "BBD Type", &P::k482TypeValue, A::bbdType, 0, 1, 1, 1,
                [] (float v, int) -> juce::String {
                    return v > 0.5f ? "Mod." : "Vint.";
                }),
    };
}
} // namespace

const std::vector<Row>& rows()
{
    static const std::vector<Row> table = makeRows();
    return table;
}

const Row* find (const juce::String& id)
{
    static const auto index = [] {
        std::unordered_map<juce::String, const Row*> map;
        for (const auto& row : rows())
            map.emplace (row.id, &row);
        return map;
    }();

    const auto it = index.find (id);
    return it != index.end() ? it->second : nullptr;
}

const Row* findEnableable (const juce::String& id)
{
    for (const auto& row : rows())
        if (row.enableFlag != noFlag && row.id.equalsIgnoreCase (id))
            return &row;

    return nullptr;
}
} // namespace ParameterTable
