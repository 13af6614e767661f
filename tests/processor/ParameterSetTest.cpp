/*
 * Checks that the processor's parameter tree matches a fixed table of ids, names, ranges and
 * defaults in the order hosts number them, and that chosen ranges carry their steps and skews. The
 * helpers param, textOf and readingOf look a parameter up by id and pass plain values or texts
 * through its 0..1 normalisation, so every text check exercises the range as well as the
 * formatter. The clock rate tests switch the display unit stored in the extra state tree and the
 * Shift modifier. The AAX test builds its own processor because the wrapper type must be set
 * before construction.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

namespace
{
// One expected parameter: minimum and maximum are compared with the range's start and end, and
// defaultValue is a plain value, compared after the normalised default is converted back.
struct Row
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
};

// Layout order, as hosts number the parameters.
const Row rows[] = {
    { "ov_k480_infodump_btn", "InfoDump", 0, 1, 0 },
    { "ov_k480_bypass_btn", "Bypass", 0, 1, 0 },
    { "ov_k480_pol_btn", "Polarity Flip", 0, 1, 0 },
    { "ov_k480_os_btn", "OS SW", 0, 1, 0 },
    { "ov_k480_k482power_btn", "BBD Power", 0, 1, 1 },
    { "ov_k480_k482clockRate_sldr", "ClockRate", 20, 3000, 120 },
    { "ov_k480_k482regen_sldr", "Regen", 0, 10, 0.31f },
    { "ov_k480_k482lpf_sldr", "BBD LPF", 1000, 20000, 8000 },
    { "ov_k480_k482bw_sldr", "BBD BW", 0, 10, 0 },
    { "ov_k480_k482hpf_sldr", "BBD HPF", 5, 1000, 1000 },
    { "ov_k480_k482modepth_sldr", "Mod Depth", 0, 10, 0.133f },
    { "ov_k480_k482modrate_sldr", "Mod Rate", 0, 200, 0.08f },
    { "ov_k480_k482bbd_sldr", "Texture", 0, 10, 0.44f },
    { "ov_k480_k482mix_sldr", "BBD Mix", 0, 100, 17.1f },
    { "ov_k480_k482phase_btn", "BBD Phase Flip", 0, 1, 0 },
    { "ov_k480_k482pptype_sldr", "PingPong Type", 0, 2, 0 },
    { "ov_k480_k482offsetl_sldr", "L Offset", 0, 20, 0 },
    { "ov_k480_k482offsetr_sldr", "R Offset", 0, 20, 0 },
    { "ov_k480_k482sat_sldr", "BBD Sat", 0, 10, 0 },
    { "ov_k480_k482locktodaw_btn", "BBD Lock2DAW", 0, 1, 0 },
    { "ov_k480_k482rythm_sldr", "BBD Rythm", 0, 2, 0 },
    { "ov_k480_k482timesign_box", "BBD Sub Div", 0, 6, 2 },
    { "ov_k480_k482bbdnoise_btn", "Noise SW.", 0, 1, 1 },
    { "ov_k480_k482bbdnoise_sldr", "Noise", -50, -10, -10 },
    { "ov_k480_k482input_sldr", "BBD In", -6, 6, 0 },
    { "ov_k480_k482output_sldr", "BBD Out", -6, 6, 0 },
    { "ov_k480_k485power_btn", "REV Power", 0, 1, 1 },
    { "ov_k480_k485locktodaw_btn", "REV Lock2DAW", 0, 1, 0 },
    { "ov_k480_k485predelay_sldr", "Pre Delay", 0, 1000, 0 },
    { "ov_k480_k485timesign_box", "REV Sub Div", 0, 6, 2 },
    { "ov_k480_k485rythm_sldr", "REV Rythm", 0, 2, 0 },
    { "ov_k480_k485damping_sldr", "Damping", 5, 15000, 4000 },
    { "ov_k480_k485decay_sldr", "Decay", 0, 10, 0.41f },
    { "ov_k480_k485diffone_sldr", "Diff 1", 0, 100, 70 },
    { "ov_k480_k485platesize_sldr", "Plate Size", 0, 2, 0 },
    { "ov_k480_k485sat_sldr", "REV Sat", 0, 10, 0 },
    { "ov_k480_k485difftwo_sldr", "Diff 2", 0, 100, 50 },
    { "ov_k480_k485hpf_sldr", "REV HPF", 10, 1000, 10 },
    { "ov_k480_k485bandwidth_sldr", "REV BandWidth", 0, 10, 0.074f },
    { "ov_k480_k485lpf_sldr", "REV LPF", 1000, 10000, 10000 },
    { "ov_k480_k485input_sldr", "REV In", -6, 6, 0 },
    { "ov_k480_k485mix_sldr", "REV Mix", 0, 100, 0.2f },
    { "ov_k480_k485output_sldr", "REV Out", -6, 6, 0 },
    { "ov_k480_k486output_sldr", "Out", -12, 12, 0 },
    { "ov_k480_k486inputsat_sldr", "Sat", 0, 10, 0 },
    { "ov_k480_k486mix_sldr", "Mix", 0, 100, 100 },
    { "ov_k480_duckingpos_box", "Ducking Pos", 0, 3, 2 },
    { "ov_k480_duckingthrshld_sldr", "DKG Threshold", -50, 0, 0 },
    { "ov_k480_duckingrel_sldr", "DKG Rel", 1, 1000, 1 },
    { "ov_k480_duckingatt_sldr", "DKG Atk", 1, 500, 100 },
    { "ov_k480_duckingknee_sldr", "DKG Knee", 0, 20, 0 },
    { "ov_k480_duckingratio_sldr", "DKG Ratio", 1, 20, 20 },
    { "ov_k480_duckingmode_sldr", "DKG Mode", 0, 3, 0 },
    { "ov_k480_moduleorder_btn", "Module Order", 0, 1, 0 },
    { "ov_k480_paralel_btn", "Processing Type", 0, 1, 0 },
    { "ov_k480_mixtype_sldr", "Mix Type", 0, 6, 0 },
    { "ov_k480_mainout_sldr", "M. Out", -9, 9, 0 },
    { "ov_k480_reset_btn", "Reset", 0, 1, 0 },
    { "ov_k480_k482bbdtype_sldr", "BBD Type", 0, 1, 0 },
};

// Throws rather than returning null, so a misspelled id fails only the running test, with the id
// in the message, instead of dereferencing null.
juce::RangedAudioParameter& param (PluginProcessor& p, const juce::String& id)
{
    auto* r = p.apvts.getParameter (id);
    if (r == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *r;
}

// Goes from plain value to normalised value to text, as a host does; 8000 on BBD LPF must come
// back as "8.00 kHz", so any snapping the range applies shows in the text.
juce::String textOf (PluginProcessor& p, const juce::String& id, float plainValue)
{
    auto& r = param (p, id);
    return r.getText (r.convertTo0to1 (plainValue), 3); // a short maximum length must not shorten texts
}

// The reverse trip: getValueForText gives a normalised value, which convertFrom0to1 maps back into
// the range, so readings outside it come back limited; "99" on Regen reads 10.
float readingOf (PluginProcessor& p, const juce::String& id, const juce::String& text)
{
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.getValueForText (text));
}

// gtest builds a new fixture for each test, so extra state written in one test is gone in the
// next.
class ParameterSet : public ::testing::Test
{
protected:
    PluginProcessor processor;
};
} // namespace

TEST_F (ParameterSet, LayoutMatchesTheTableInOrder)
{
    const auto& params = processor.getParameters();
    // ASSERT, not EXPECT: the loop indexes rows by the parameter index, so a longer parameter list
    // would read past the table.
    ASSERT_EQ (params.size(), (int) std::size (rows));
    // parameterIds must list the same ids in the same order, as checked index by index below.
    ASSERT_EQ (processor.parameterIds.size(), (int) std::size (rows));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = rows[i];
        // A parameter that is not ranged stops the test here, since every check below needs its
        // range.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr) << row.id;
        SCOPED_TRACE (row.id);

        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (processor.parameterIds[i], row.id);
        // 100 is far more than the longest expected name, "BBD Phase Flip", so the name is
        // compared untruncated.
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        // The default is stored normalised; converting it back checks it in plain units, for
        // example 120 for ClockRate.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue);
        // The tree starts at the effective (snapped) default too.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultValue);
    }

    // Compares pointers: the host's bypass parameter must be the tree's own Bypass object.
    EXPECT_EQ (processor.getBypassParameter(), processor.apvts.getParameter ("ov_k480_bypass_btn"));
}

// Interval and skew are compared with EXPECT_EQ, not EXPECT_FLOAT_EQ, so the stored floats must
// equal these literals exactly; a skew of 1 is a linear mapping.
TEST_F (ParameterSet, RangesStepsAndSkews)
{
    struct Shape
    {
        const char* id;
        float step, skew;
    };
    // The two 0..1 buttons with a step of 0.1 are the ones whose texts flip between 0.5 and 0.6 in
    // ValueTexts.
    const Shape shapes[] = {
        { "ov_k480_k482clockRate_sldr", 0.1f, 0.42f },
        { "ov_k480_k482regen_sldr", 0.01f, 1.03f },
        { "ov_k480_k482lpf_sldr", 0.1f, 0.4f },
        { "ov_k480_k482bw_sldr", 0.001f, 0.45f },
        { "ov_k480_k482modepth_sldr", 0.001f, 0.4f },
        { "ov_k480_k482modrate_sldr", 0.01f, 0.418f },
        { "ov_k480_k485damping_sldr", 1, 0.4f },
        { "ov_k480_k485decay_sldr", 0.01f, 1.01f },
        { "ov_k480_k485lpf_sldr", 1, 0.6f },
        { "ov_k480_duckingrel_sldr", 0.1f, 0.7f },
        { "ov_k480_duckingratio_sldr", 0.1f, 0.45f },
        { "ov_k480_moduleorder_btn", 0.1f, 1 },
        { "ov_k480_paralel_btn", 0.1f, 1 },
        { "ov_k480_os_btn", 1, 1 },
    };

    for (const auto& s : shapes)
    {
        const auto& range = param (processor, s.id).getNormalisableRange();
        EXPECT_EQ (range.interval, s.step) << s.id;
        EXPECT_EQ (range.skew, s.skew) << s.id;
        EXPECT_FALSE (range.symmetricSkew) << s.id;
    }
}

// Texts are compared whole, units, spaces and signs included: 999 on Damping gives "999 Hz" while
// 1000 gives "1.00 kHz", and the wet mix text ends in a space.
TEST_F (ParameterSet, ValueTexts)
{
    struct Probe
    {
        const char* id;
        float value;
        const char* text;
    };
    const Probe probes[] = {
        { "ov_k480_infodump_btn", 1, "1" },
        { "ov_k480_os_btn", 1, "ON" },
        { "ov_k480_os_btn", 0, "OFF" },
        { "ov_k480_k482regen_sldr", 0.31f, "0.31" },
        { "ov_k480_k482lpf_sldr", 8000, "8.00 kHz" },
        { "ov_k480_k482lpf_sldr", 1000, "1.00 kHz" },
        { "ov_k480_k482bw_sldr", 0.074f, "0.07" },
        { "ov_k480_k482hpf_sldr", 1000, "1000 Hz" },
        { "ov_k480_k482hpf_sldr", 123.4f, "123.4 Hz" },
        { "ov_k480_k482modepth_sldr", 0.133f, "0.133" },
        { "ov_k480_k482modrate_sldr", 0.08f, "0.08Hz" },
        { "ov_k480_k482bbd_sldr", 0.44f, "0.44" },
        { "ov_k480_k482mix_sldr", 17.1f, "17.1% DLY" },
        { "ov_k480_k482pptype_sldr", 0, "PP OFF" },
        { "ov_k480_k482pptype_sldr", 1, "L+R" },
        { "ov_k480_k482pptype_sldr", 2, "L|R" },
        { "ov_k480_k482offsetl_sldr", 12.5f, "%12.5" },
        { "ov_k480_k482rythm_sldr", 0, "OFF" },
        { "ov_k480_k482rythm_sldr", 1, "Dotted" },
        { "ov_k480_k485rythm_sldr", 2, "Triplet" },
        { "ov_k480_k482timesign_box", 2, "1/4" },
        { "ov_k480_k485timesign_box", 6, "1/64" },
        { "ov_k480_k482bbdnoise_sldr", -10, "-10.0 dB" },
        { "ov_k480_k485predelay_sldr", 250, "250 ms" },
        { "ov_k480_k485damping_sldr", 999, "999 Hz" },
        { "ov_k480_k485damping_sldr", 1000, "1.00 kHz" },
        { "ov_k480_k485platesize_sldr", 0, "Plate 1" },
        { "ov_k480_k485platesize_sldr", 2, "Plate 3" },
        { "ov_k480_k485mix_sldr", 0.2f, "0.2% REV" },
        { "ov_k480_k486mix_sldr", 100, "100.0% W " },
        { "ov_k480_duckingpos_box", 2, "D+R" },
        { "ov_k480_duckingpos_box", 3, "OUT" },
        { "ov_k480_duckingthrshld_sldr", -12, "-12.0 dB" },
        { "ov_k480_duckingrel_sldr", 1, "1.0 ms" },
        { "ov_k480_duckingknee_sldr", 2.5f, "2.5 dB" },
        { "ov_k480_duckingratio_sldr", 20, "20.0:1" },
        { "ov_k480_duckingmode_sldr", 0, "OFF" },
        { "ov_k480_duckingmode_sldr", 1, "DUCK" },
        { "ov_k480_duckingmode_sldr", 2, "KCUD" },
        { "ov_k480_duckingmode_sldr", 3, "GATE" },
        { "ov_k480_moduleorder_btn", 0.5f, "BBD>REV" },
        { "ov_k480_moduleorder_btn", 0.6f, "REV>BBD" },
        { "ov_k480_paralel_btn", 0.5f, "Series" },
        { "ov_k480_paralel_btn", 0.6f, "Paralel" },
        { "ov_k480_mixtype_sldr", 0, "Linear" },
        { "ov_k480_mixtype_sldr", 3, "Sin4.5dB" },
        { "ov_k480_mixtype_sldr", 6, "SR4.5dB" },
        { "ov_k480_mainout_sldr", 6, "6.0 dB" },
        { "ov_k480_reset_btn", 1, "ON" },
        { "ov_k480_k482bbdtype_sldr", 0, "Vint." },
        { "ov_k480_k482bbdtype_sldr", 1, "Mod." },
        { "ov_k480_k482clockRate_sldr", 120, "120.0 bpm" },
    };

    // The message names the id and the plain value, since several probes share an id.
    for (const auto& p : probes)
        EXPECT_EQ (textOf (processor, p.id, p.value), p.text) << p.id << " at " << p.value;

    // Indices past the end (7, where the sub division range ends at 6) or below the start (-1,
    // where Ducking Pos starts at 0) give "Unknown" rather than a label.
    EXPECT_EQ (PluginProcessor::timeSignBoxToString (7, 0), "Unknown");
    EXPECT_EQ (PluginProcessor::duckingPosToString (-1, 0), "Unknown");
}

// Each text is read through the parameter and compared within 1e-4: "2k" and "12K" multiply by
// 1000 while "2 kHz" reads 2, a positive threshold such as "12" reads as -12, leading spaces and
// trailing junk are skipped, unreadable text gives 0, "-20.04 dB" must land on -20, and anything
// outside the range is limited to it.
TEST_F (ParameterSet, TextReadings)
{
    struct Reading
    {
        const char* id;
        const char* text;
        float value;
    };
    const Reading readings[] = {
        { "ov_k480_k485damping_sldr", "2k", 2000 },
        { "ov_k480_k485damping_sldr", "2 kHz", 5 }, // reads 2, limited to the range
        { "ov_k480_k482lpf_sldr", "12K", 12000 },
        { "ov_k480_k482lpf_sldr", "1.50 kHz", 1000 },
        { "ov_k480_k485lpf_sldr", "k", 1000 },
        { "ov_k480_duckingthrshld_sldr", "12", -12 },
        { "ov_k480_duckingthrshld_sldr", "-6", -6 },
        { "ov_k480_k482regen_sldr", "  2.5e0x", 2.5f },
        { "ov_k480_k482regen_sldr", "abc", 0 },
        { "ov_k480_k482regen_sldr", "99", 10 },
        { "ov_k480_k482bbdnoise_sldr", "-20.04 dB", -20 },
        { "ov_k480_k482clockRate_sldr", "250", 250 },
        { "ov_k480_k485predelay_sldr", "+12ms", 12 },
    };

    for (const auto& r : readings)
        EXPECT_NEAR (readingOf (processor, r.id, r.text), r.value, 1e-4f) << r.id << " <- " << r.text;
}

// With unit 1 the clock rate shows as a period: 60000 / 120 bpm = 500 ms, 3000 bpm gives 20 ms and
// 20 bpm gives 3000 ms; typed "250" reads back as 60000 / 250 = 240 bpm, and "0" reads as the
// range's maximum, 3000.
TEST_F (ParameterSet, ClockRateFollowsTheDisplayUnit)
{
    const juce::String id = "ov_k480_k482clockRate_sldr";

    // The delay panel stores the unit as a bool; any value converts to an integer.
    processor.setEXTRAState (true, Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    EXPECT_EQ (textOf (processor, id, 120), "500 ms");
    // false resets the unit to 0 before 1 is written as an integer, so both ways of storing it are
    // checked.
    processor.setEXTRAState (false, Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    processor.setEXTRAState (1, Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    EXPECT_EQ (textOf (processor, id, 3000), "20 ms");
    EXPECT_EQ (textOf (processor, id, 20), "3000 ms");
    EXPECT_NEAR (readingOf (processor, id, "250"), 240, 1e-3);
    EXPECT_FLOAT_EQ (readingOf (processor, id, "0"), 3000);

    // currentModifiers is static, so Shift stays held for every later call until it is cleared
    // below.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (textOf (processor, id, 120), "120.0 bpm");
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

    // Unit 2 shows no time at all.
    processor.setEXTRAState (2, Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    EXPECT_EQ (textOf (processor, id, 120), "No Unit");

    processor.setEXTRAState (0, Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    EXPECT_EQ (textOf (processor, id, 120), "120.0 bpm");
    EXPECT_NEAR (readingOf (processor, id, "250"), 250, 1e-3);
    // Under unit 0, Shift shows milliseconds instead: 500 for 120 bpm.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (textOf (processor, id, 120), "500 ms");
    EXPECT_NEAR (readingOf (processor, id, "250"), 250, 1e-3); // Shift plays no part in readings
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

    // The unit travels with the state.
    processor.setEXTRAState (1, Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    // The state is saved with unit 1, the unit is set to 0, and restoring the saved state must
    // bring 1 back, as the 500 ms text shows.
    juce::MemoryBlock msState;
    processor.getStateInformation (msState);
    processor.setEXTRAState (0, Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    processor.setStateInformation (msState.getData(), (int) msState.getSize());
    EXPECT_EQ (textOf (processor, id, 120), "500 ms");
}

// A plain TEST, not the fixture, because setTypeOfNextNewPlugin applies only to the processor
// built after it.
TEST (ParameterSetAAX, GainReductionExistsOnlyUnderAAX)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    auto processor = std::make_unique<PluginProcessor>();
    // Reset at once so processors built later in the run are not made as AAX.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    EXPECT_EQ (processor->wrapperTypeName, "AAX");

    // 59 table rows plus the gain reduction meter.
    ASSERT_EQ (processor->getParameters().size(), 60);
    // The meter sits at index 55, after Processing Type, so every later parameter shifts up by
    // one; Mix Type moves from 55 to 56.
    auto* gr = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[55]);
    ASSERT_NE (gr, nullptr);
    EXPECT_EQ (gr->getParameterID(), "ov_k480_gainreduction_val");
    EXPECT_EQ (gr->getCategory(), juce::AudioProcessorParameter::compressorLimiterGainReductionMeter);
    // The meter's default in plain units is 1.
    EXPECT_FLOAT_EQ (gr->convertFrom0to1 (gr->getDefaultValue()), 1.0f);
    EXPECT_EQ (processor->parameterIds[56], "ov_k480_mixtype_sldr");

    // No Default preset is made or loaded under that wrapper.
    EXPECT_EQ (processor->getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "Invalid Tree!!");
}
