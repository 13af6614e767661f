/*
 * Builds the parameter table once and answers lookups into it. makeRows creates each Row through
 * the number, toggle and choice factories, with bound and aaxOnly wrapped around a factory call
 * where needed. rows() keeps the result in a function-local static, created on its first call.
 * find resolves an exact ID through a map of pointers into that vector, built on its own first
 * call. findEnableable scans the rows instead. The pointers stay valid because the vector is never
 * modified after it is built.
 */
#include "processor/ParameterTable.h"

#include <unordered_map>

namespace ParameterTable
{
namespace
{
using P = PluginProcessor;
using namespace ParameterText;

// Exact float comparison: 0 reads "OFF", 1 reads "Dotted", and every other value, 2 included,
// reads "Triplet".
juce::String rythmText (float v, int) { return v == 0.0f ? "OFF" : (v == 1.0f ? "Dotted" : "Triplet"); }

// Unless given, the text is the plain number, the reading is numberReading, and no enable flag is
// set.
Row number (const juce::String& id, const char* name, juce::Atomic<float> P::*value, Change change, float minimum,
            float maximum, float step, float skew, TextFunction text = plain(), EnableFlag flag = noFlag,
            std::function<float (const juce::String&)> reading = numberReading)
{
    // Row::id is a reference, so the ID string passed in must outlive the table.
    return { id, name, value, Kind::number, change, minimum, maximum, step, skew, std::move (text), std::move (reading), flag };
}

Row toggle (const juce::String& id, const char* name, juce::Atomic<float> P::*value, Change change)
{
    // A toggle always runs from 0 to 1 in steps of 1 with a skew of 1. Its text and reading are
    // left empty and its enable flag stays noFlag.
    return { id, name, value, Kind::toggle, change, 0, 1, 1, 1, nullptr, nullptr };
}

Row choice (const juce::String& id, const char* name, juce::Atomic<float> P::*value, Change change,
            const juce::StringArray& items, TextFunction text)
{
    // The range covers the item indices: 4 items give 0 to 3 in steps of 1. The row keeps only a
    // pointer to items, so the array must outlive the table.
    Row row { id, name, value, Kind::choice, change, 0, (float) (items.size() - 1), 1, 1, std::move (text), nullptr };
    row.choices = &items;
    return row;
}

// Takes the row by value and returns the changed copy, so it can wrap a factory call inline;
// aaxOnly below works the same way.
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
    using G = GlobalChange;
    using D = DelayChange;
    using R = ReverbChange;
    using K = DuckingChange;

    // The vector's order is the layout order. An empty Change ({}) gives Part::none, so such a
    // parameter sets only its value member.
    return {
        number (P::pInfoDump, "InfoDump", &P::infoDumpValue, {}, 0, 1, 1, 1),
        toggle (P::pBypassBtn, "Bypass", &P::bypassValue, G::bypass),
        number (P::pPhaseBtn, "Polarity Flip", &P::polarityValue, {}, 0, 1, 1, 1),
        number (P::pOsButton, "OS SW", &P::osValue, G::oversampling, 0, 1, 1, 1, onOff),
        number (P::pK482_powerBtn, "BBD Power", &P::k482PowerValue, G::power, 0, 1, 1, 1),
        bound (number (P::pK482_clockRateSldr, "ClockRate", &P::k482ClockRateValue, D::timing, 20, 3000, 0.1f, 0.42f), Bound::clockRate),
        number (P::pK482_regenSldr, "Regen", &P::k482RegenValue, D::regen, 0, 10, 0.01f, 1.03f, fixed (2)),
        number (P::pK482_lpfSldr, "BBD LPF", &P::k482LpfValue, D::filters, bbdLpfRange.minimum, bbdLpfRange.maximum, 0.1f, 0.4f, frequencyToString, flagBbdLpf, stringToFrequency),
        number (P::pK482_bwSldr, "BBD BW", &P::k482BwValue, D::filters, 0, 10, 0.001f, 0.45f, fixed (2), flagBbdBw),
        number (P::pK482_hpfSldr, "BBD HPF", &P::k482HpfValue, D::filters, bbdHpfRange.minimum, bbdHpfRange.maximum, 0.1f, 1, plain (" Hz"), flagBbdHpf, stringToFrequency),
        number (P::pK482_modDepthSldr, "Mod Depth", &P::k482ModDepthValue, D::modDepth, 0, 10, 0.001f, 0.4f, fixed (3), flagModDepth),
        number (P::pK482_modRateSldr, "Mod Rate", &P::k482ModRateValue, D::modRate, 0, 200, 0.01f, 0.418f, fixed (2, "Hz")),
        number (P::pK482_BBDSldr, "Texture", &P::k482TextureValue, D::texture, 0, 10, 0.01f, 1, fixed (2), flagTexture),
        number (P::pK482_mixSldr, "BBD Mix", &P::k482MixValue, D::mix, 0, 100, 0.1f, 1, fixed (1, "% DLY")),
        number (P::pK482_phaseBtn, "BBD Phase Flip", &P::k482PhaseValue, D::phase, 0, 1, 1, 1),
        number (P::pK482_PPTypeSldr, "PingPong Type", &P::k482PingPongTypeValue, D::timing, 0, 2, 1, 1,
                [] (float v, int) -> juce::String {
                    // 0 reads "PP OFF" and 2 reads "L|R"; 1, or any other value, reads "L+R".
                    return v == 0.0f ? "PP OFF" : (v == 2.0f ? "L|R" : "L+R");
                }),
        number (P::pK482_offsetLSldr, "L Offset", &P::k482OffsetLValue, D::timing, 0, 20, 0.1f, 1, percentFirst, flagOffsetL),
        number (P::pK482_offsetRSldr, "R Offset", &P::k482OffsetRValue, D::timing, 0, 20, 0.1f, 1, percentFirst, flagOffsetR),
        number (P::pK482_satSldr, "BBD Sat", &P::k482SatValue, D::saturation, 0, 10, 0.1f, 1, fixed (1), flagBbdSat),
        number (P::pK482_lockToDawBtn, "BBD Lock2DAW", &P::k482LockToDawValue, D::timing, 0, 1, 1, 1),
        number (P::pK482_rythmSldr, "BBD Rythm", &P::k482RythmValue, D::timing, 0, 2, 1, 1, rythmText),
        choice (P::pK482_timeSignBox, "BBD Sub Div", &P::k482SubDivValue, D::timing, Globals::TimeSigns, P::timeSignBoxToString),
        number (P::pK482_BBDNoiseBtn, "Noise SW.", &P::k482NoiseOnValue, D::noiseOn, 0, 1, 1, 1),
        number (P::pK482_BBDNoiseSldr, "Noise", &P::k482NoiseValue, D::noiseLevel, -50, -10, 0.1f, 1, fixed (1, " dB")),
        number (P::pK482_inputSldr, "BBD In", &P::k482InputValue, D::input, -6, 6, 0.1f, 1, fixed (1, " dB")),
        number (P::pK482_outputSldr, "BBD Out", &P::k482OutputValue, D::output, -6, 6, 0.1f, 1, fixed (1, " dB")),
        number (P::pK485_powerBtn, "REV Power", &P::k485PowerValue, G::power, 0, 1, 1, 1),
        number (P::pK485_lockToDawBtn, "REV Lock2DAW", &P::k485LockToDawValue, R::timing, 0, 1, 1, 1),
        number (P::pK485_preDelaySldr, "Pre Delay", &P::k485PreDelayValue, R::timing, 0, 1000, 1, 1, plain (" ms"), flagPreDelay),
        choice (P::pK485_timeSignBox, "REV Sub Div", &P::k485SubDivValue, R::timing, Globals::TimeSigns, P::timeSignBoxToString),
        number (P::pK485_rythmSldr, "REV Rythm", &P::k485RythmValue, R::timing, 0, 2, 1, 1, rythmText),
        number (P::pK485_dampingSldr, "Damping", &P::k485DampingValue, R::damping, 5, 15000, 1, 0.4f, frequencyToString, flagDamping, stringToFrequency),
        number (P::pK485_decaySlider, "Decay", &P::k485DecayValue, R::decay, 0, 10, 0.01f, 1.01f, fixed (2)),
        number (P::pK485_decayDiffOneSldr, "Diff 1", &P::k485DiffOneValue, R::diffusion, 0, 100, 1, 1),
        number (P::pK485_plateSizeSldr, "Plate Size", &P::k485PlateSizeValue, R::plateSize, 0, 2, 1, 1,
                [] (float v, int) {
                    // The stored index is shown one higher, so index 0 is named as the first
                    // plate.
                    return "Plate " + juce::String (v + 1.0f);
                }),
        number (P::pK485_satSldr, "REV Sat", &P::k485SatValue, R::saturation, 0, 10, 0.1f, 1, fixed (1), flagRevSat),
        number (P::pK485_decayDiffTwoSldr, "Diff 2", &P::k485DiffTwoValue, R::diffusion, 0, 100, 1, 1),
        number (P::pK485_hpfSldr, "REV HPF", &P::k485HpfValue, R::filters, revHpfRange.minimum, revHpfRange.maximum, 1, 1, plain (" Hz"), flagRevHpf, stringToFrequency),
        number (P::pK485_bwSldr, "REV BandWidth", &P::k485BandWidthValue, R::filters, 0, 10, 0.001f, 0.45f, fixed (2), flagRevBandWidth),
        number (P::pK485_lpfSldr, "REV LPF", &P::k485LpfValue, R::filters, revLpfRange.minimum, revLpfRange.maximum, 1, 0.6f, frequencyToString, flagRevLpf, stringToFrequency),
        number (P::pK485_inputSldr, "REV In", &P::k485InputValue, R::input, -6, 6, 0.1f, 1, fixed (1, " dB")),
        number (P::pK485_mixSldr, "REV Mix", &P::k485MixValue, R::mix, 0, 100, 0.1f, 1, fixed (1, "% REV")),
        number (P::pK485_outputSldr, "REV Out", &P::k485OutputValue, R::output, -6, 6, 0.1f, 1, fixed (1, " dB")),
        number (P::pK486_outputSldr, "Out", &P::k486OutputValue, G::outputGain, -12, 12, 0.1f, 1, fixed (1, " dB")),
        number (P::pK486_inputSatSldr, "Sat", &P::k486SatValue, G::outputSaturation, 0, 10, 0.1f, 1, fixed (1), flagSat),
        number (P::pK486_mixSldr, "Mix", &P::k486MixValue, G::outputMix, 0, 100, 0.1f, 1, fixed (1, "% W ")),
        choice (P::pDuckingPosBox, "Ducking Pos", &P::duckingPosValue, K::position, Globals::DuckingPos, P::duckingPosToString),
        number (P::pDuckingThresholdSldr, "DKG Threshold", &P::duckingThresholdValue, K::threshold, -50, 0, 0.1f, 1, fixed (1, " dB"), noFlag, stringToThreshold),
        number (P::pDuckingReleaseSldr, "DKG Rel", &P::duckingReleaseValue, K::release, 1, 1000, 0.1f, 0.7f, fixed (1, " ms")),
        number (P::pDuckingAttackSldr, "DKG Atk", &P::duckingAttackValue, K::attack, 1, 500, 0.1f, 1, fixed (1, " ms")),
        number (P::pDuckingKneeSldr, "DKG Knee", &P::duckingKneeValue, K::knee, 0, 20, 0.1f, 1, plain (" dB")),
        number (P::pDuckingRatioSldr, "DKG Ratio", &P::duckingRatioValue, K::ratio, 1, 20, 0.1f, 0.45f, fixed (1, ":1")),
        number (P::pDuckingModeSldr, "DKG Mode", &P::duckingModeValue, K::mode, 0, 3, 1, 1,
                [] (float v, int) -> juce::String {
                    // 0 to 2 map to "OFF", "DUCK" and "KCUD"; 3, or any other value, reads "GATE".
                    return v == 0.0f ? "OFF" : v == 1.0f ? "DUCK"
                        : v == 2.0f                      ? "KCUD"
                                                         : "GATE";
                }),
        number (P::pModuleOrderBtn, "Module Order", &P::moduleOrderValue, {}, 0, 1, 0.1f, 1,
                [] (float v, int) -> juce::String {
                    return v > 0.5f ? "REV>BBD" : "BBD>REV";
                }),
        number (P::pParalelBtn, "Processing Type", &P::processingTypeValue, G::processingType, 0, 1, 0.1f, 1,
                [] (float v, int) -> juce::String {
                    return v > 0.5f ? "Paralel" : "Series";
                }),
        aaxOnly (number (P::pAAXgrParam, "GR", &P::gainReductionValue, Change::readout(), 0, 1, 0.001f, 1)),
        bound (number (P::pMixTypeSldr, "Mix Type", &P::mixTypeValue, G::mixType, 0, 6, 1, 1), Bound::mixType),
        number (P::pMainOutSldr, "M. Out", &P::mainOutValue, G::mainOut, -9, 9, 0.1f, 1, fixed (1, " dB")),
        number (P::pResetBtn, "Reset", &P::resetValue, G::reset, 0, 1, 1, 1, onOff),
        number (P::pK482_BBDTypeSldr, "BBD Type", &P::k482TypeValue, D::bbdType, 0, 1, 1, 1,
                [] (float v, int) -> juce::String {
                    return v > 0.5f ? "Mod." : "Vint.";
                }),
    };
}
} // namespace

const std::vector<Row>& rows()
{
    // C++ initialises a function-local static exactly once, even if several threads make the first
    // call together.
    static const std::vector<Row> table = makeRows();
    return table;
}

const Row* find (const juce::String& id)
{
    // Built on the first find, after rows() has built the table. emplace keeps the first row for a
    // repeated ID, so a later row with the same ID is never found.
    static const auto index = [] {
        std::unordered_map<juce::String, const Row*> map;
        for (const auto& row : rows())
            map.emplace (row.id, &row);
        return map;
    }();

    const auto it = index.find (id);
    // An unknown ID, or one that differs only in case, gives nullptr.
    return it != index.end() ? it->second : nullptr;
}

const Row* findEnableable (const juce::String& id)
{
    // Rows without a flag are skipped, and the comparison ignores case, unlike find. The scan is
    // linear and returns the first match.
    for (const auto& row : rows())
        if (row.enableFlag != noFlag && row.id.equalsIgnoreCase (id))
            return &row;

    return nullptr;
}
} // namespace ParameterTable
