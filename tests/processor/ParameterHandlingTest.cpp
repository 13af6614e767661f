/*
 * Tests how PluginProcessor turns parameter values into module settings. Each test starts with the
 * processor prepared at 48 kHz and 512 samples, and sets plain values through
 * testsupport::setPlain. The tests then read derived fields of the delay and reverb modules, the
 * reported latency, the changed-marker flags, ducking routing and the undo history. Enable flags
 * are toggled with setParam and read with getParam. Timer callbacks and parameterChanged are
 * called by hand so that nothing depends on timing. One test sends NaN the way the VST3 and LV2
 * wrappers would, and requires every value, the state tree and the audio to stay finite.
 */
#include <gtest/gtest.h>

#include "processor/ParameterTable.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorSupport.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
class ParameterHandling : public ::testing::Test
{
protected:
    // Each test starts from a prepared processor, because several derived values depend on the
    // sample rate.
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    void set (const juce::String& id, float plainValue) { testsupport::setPlain (processor, id, plainValue); }

    PluginProcessor processor;
    using P = PluginProcessor;
};
} // namespace

// In every case the delay time is 60 / syncedRate seconds: 120 gives 0.5 s, 200 gives 0.3 s and
// 72000 gives 60 / 72000 s. The left offset is offsetL percent of that time, clamped between one
// sample and one second.
TEST_F (ParameterHandling, DelayTiming)
{
    struct Case
    {
        float clockRate, subDiv, rythm, lock, offsetL;
        double hostBpm;
        float syncedRate;
        double seconds, offsetSamples;
    };
    // Row 2: 10 % of 0.3 s is 0.03 s, or 1440 samples. Row 4: 20 % of 18 s would be 3.6 s, which
    // is held at 48000 samples.
    const Case cases[] = {
        { 120, 2, 0, 0, 0, 11, 120, 0.5, 1 },                          // 0 % still delays one sample
        { 120, 3, 1, 1, 10, 150, 200, 0.3, 0.03 * 48000 },             // locked, "1/8" dotted
        { 120, 2, 0, 1, 0, 11, 20, 3.0, 1 },                           // locked before any tempo: 20 bpm
        { 20, 0, 1, 0, 20, 11, 20 * 0.25f * 0.6666667f, 18.0, 48000 }, // 18 s; 3.6 s offset held at 1 s
        { 3000, 6, 2, 0, 0, 11, 3000 * 16 * 1.5f, 60.0 / 72000.0, 1 },
    };

    for (const auto& c : cases)
    {
        processor.hostBpm = c.hostBpm;
        set (P::pK482_clockRateSldr, c.clockRate);
        set (P::pK482_timeSignBox, c.subDiv);
        set (P::pK482_rythmSldr, c.rythm);
        set (P::pK482_offsetLSldr, c.offsetL);
        set (P::pK482_lockToDawBtn, c.lock);
        // Recomputes the timing once all five values are in place, whatever the last set call left
        // behind.
        processor.parameterChanged (P::pK482_clockRateSldr, processor.k482ClockRateValue.get());

        SCOPED_TRACE (c.clockRate);
        EXPECT_NEAR (processor.bbdSyncedRate.load(), c.syncedRate, 1e-3);
        EXPECT_NEAR (processor.delayModule->bbdL.delayTime, c.seconds, 1e-5);
        EXPECT_NEAR (processor.delayModule->bbdR.delayTime, c.seconds, 1e-5);
        EXPECT_NEAR (processor.delayModule->offsetLineL.targetDelay, c.offsetSamples, 0.05);
        // The ping-pong line follows the delay time in samples, so 0.3 s gives 14400.
        EXPECT_NEAR (processor.delayModule->pingPongLine.targetDelay, c.seconds * 48000.0, 0.5);
    }
}

// Type 1 is mono-summed ping-pong with feedback, type 2 is ping-pong without the mono sum, and
// type 0 turns ping-pong off. On a mono layout, type 1 still leaves ping-pong off.
TEST_F (ParameterHandling, PingPongNeedsAStereoInput)
{
    set (P::pK482_PPTypeSldr, 1);
    EXPECT_TRUE (processor.delayModule->pingPongOn);
    EXPECT_TRUE (processor.delayModule->pingPongMonoSum);
    EXPECT_TRUE (processor.delayModule->bbdL.pingPongFeedback);

    set (P::pK482_PPTypeSldr, 2);
    EXPECT_TRUE (processor.delayModule->pingPongOn);
    EXPECT_FALSE (processor.delayModule->pingPongMonoSum);

    set (P::pK482_PPTypeSldr, 0);
    EXPECT_FALSE (processor.delayModule->pingPongOn);
    EXPECT_FALSE (processor.delayModule->bbdR.pingPongFeedback);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));
    set (P::pK482_PPTypeSldr, 1);
    EXPECT_FALSE (processor.delayModule->pingPongOn);
}

TEST_F (ParameterHandling, DelayAndReverbFilters)
{
    // With bandwidth 10, cutoffs of 8000 and 1000 become 4675 and 4325; both pairs add up to 9000.
    set (P::pK482_lpfSldr, 8000);
    set (P::pK482_hpfSldr, 1000);
    set (P::pK482_bwSldr, 10);
    EXPECT_NEAR (processor.delayModule->lowPass.frequency[0].load(), 4675, 0.01);
    EXPECT_NEAR (processor.delayModule->lowPass.frequency[1].load(), 4675, 0.01);
    EXPECT_NEAR (processor.delayModule->highPass.frequency[0].load(), 4325, 0.01);

    // Clearing the bandwidth flag brings back the raw cutoffs.
    processor.setParam (P::pK482_bwSldr, 0);
    EXPECT_NEAR (processor.delayModule->lowPass.frequency[0].load(), 8000, 0.01);
    EXPECT_NEAR (processor.delayModule->highPass.frequency[1].load(), 1000, 0.01);

    processor.setParam (P::pK482_bwSldr, 1);
    set (P::pK482_bwSldr, 5);
    // With the cutoff flags cleared and bandwidth 5, the filters move to 15251.19 and 4753.81
    // instead.
    processor.setParam (P::pK482_lpfSldr, 0);
    processor.setParam (P::pK482_hpfSldr, 0);
    EXPECT_NEAR (processor.delayModule->lowPass.frequency[0].load(), 15251.19, 0.01);
    EXPECT_NEAR (processor.delayModule->highPass.frequency[0].load(), 4753.81, 0.01);

    // Reverb defaults
    EXPECT_NEAR (processor.reverbModule->plate.lpCutoff, 9970.43, 0.01);
    EXPECT_NEAR (processor.reverbModule->plate.hpCutoff, 39.57, 0.01);
}

TEST_F (ParameterHandling, ReverbTimingAndDecay)
{
    // Unlocked, a pre-delay of 100 with sign 0 gives 400 ms, which reaches the plate as 0.4 s.
    set (P::pK485_preDelaySldr, 100);
    set (P::pK485_timeSignBox, 0);
    EXPECT_FLOAT_EQ (processor.revSyncedPreDelayMs.load(), 400);
    EXPECT_NEAR (processor.reverbModule->plate.preDelaySeconds, 0.4, 1e-6);

    processor.hostBpm = 120;
    set (P::pK485_timeSignBox, 3);
    set (P::pK485_rythmSldr, 2);
    // Locked at 120 bpm, sign 3 with rhythm 2 gives 187.5 ms.
    set (P::pK485_lockToDawBtn, 1);
    EXPECT_FLOAT_EQ (processor.revSyncedPreDelayMs.load(), 187.5f);

    // Clearing the pre-delay flag zeroes the plate's pre-delay but leaves the synced value alone.
    processor.setParam (P::pK485_preDelaySldr, 0);
    EXPECT_FLOAT_EQ (processor.revSyncedPreDelayMs.load(), 187.5f);
    EXPECT_EQ (processor.reverbModule->plate.preDelaySeconds, 0.0);

    processor.parameterChanged (P::pK485_decaySlider, 0.412f); // the stated default, before snapping
    // 0.412 gives savedDecay = 0.0412 * 0.995 + 0.05 ≈ 0.0910, and the plate runs at that times
    // 0.95 ≈ 0.0864.
    EXPECT_NEAR (processor.reverbModule->plate.decay, 0.0864, 1e-4);
    EXPECT_NEAR (processor.reverbModule->savedDecay, (0.412 / 10 * 0.995 + 0.05), 1e-6);

    // A diffusion of 50 sets both decay diffusions to 0.45.
    set (P::pK485_decayDiffOneSldr, 50);
    EXPECT_NEAR (processor.reverbModule->plate.decayDiffusion1, 0.45, 1e-6);
    EXPECT_NEAR (processor.reverbModule->plate.decayDiffusion2, 0.45, 1e-6);
}

TEST_F (ParameterHandling, LatencyFollowsOversamplingAndPower)
{
    EXPECT_EQ (processor.getLatencySamples(), 0);

    set (P::pOsButton, 1);
    // In series with oversampling: 147 with both modules on, 98 with one, and 49 with neither.
    EXPECT_EQ (processor.getLatencySamples(), 147);
    set (P::pK482_powerBtn, 0);
    EXPECT_EQ (processor.getLatencySamples(), 98);
    set (P::pK485_powerBtn, 0);
    EXPECT_EQ (processor.getLatencySamples(), 49);
    set (P::pK485_powerBtn, 1);
    set (P::pK482_powerBtn, 1);

    // In parallel the two modules run side by side: one module's latency, not both.
    set (P::pParalelBtn, 1);
    // In parallel only one module's share counts, so 98 with both on.
    EXPECT_EQ (processor.getLatencySamples(), 98);

    set (P::pOsButton, 0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST_F (ParameterHandling, ModifiedMarkerAndReset)
{
    // Starts marking changes, with timer 0 turning pending marks into shown ones.
    processor.startMarkingChanges (1000);

    // Pressing and releasing reset must not count as a change.
    set (P::pResetBtn, 1);
    set (P::pResetBtn, 0);
    EXPECT_FALSE (processor.redDotPending.load());

    set (P::pK482_regenSldr, 3);
    EXPECT_TRUE (processor.redDotPending.load());

    // Timer 0 moves pending to shown and writes 1 into the extra state tree.
    processor.timerCallback (0);
    EXPECT_TRUE (processor.redDotShown.load());
    EXPECT_FALSE (processor.redDotPending.load());
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree), 1);

    processor.stopMarkingChanges();
    processor.redDotShown = false;
    processor.timerCallback (0); // nothing pending: nothing happens
    EXPECT_FALSE (processor.redDotShown.load());
    // After stopMarkingChanges, changes are no longer marked.
    set (P::pK482_regenSldr, 4);
    EXPECT_FALSE (processor.redDotPending.load()); // timer 0 stopped
}

TEST_F (ParameterHandling, EnableFlagsFallBackToNeutralValues)
{
    set (P::pK482_satSldr, 5);
    EXPECT_NE (processor.delayModule->saturation->amount.load(), 0.0f);
    const auto active = processor.delayModule->saturation->amount.load();

    // The flag is cleared by its id string. The slider's raw value of 5 is kept, so re-enabling
    // brings back the same amount.
    processor.setParam ("OV_K480_K482SAT_SLDR", 0);
    EXPECT_FALSE (processor.getParam (P::pK482_satSldr));
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (P::pK482_satSldr)->load(), 5);

    processor.setParam (P::pK482_satSldr, 2); // any non-zero value enables
    EXPECT_TRUE (processor.getParam (P::pK482_satSldr));
    EXPECT_EQ (processor.delayModule->saturation->amount.load(), active);

    set (P::pK482_BBDSldr, 5);
    // Disabling texture zeroes the BBD amount and also the saved texture.
    processor.setParam (P::pK482_BBDSldr, 0);
    EXPECT_EQ (processor.delayModule->bbdL.amount, 0.0);
    EXPECT_EQ (processor.delayModule->savedTexture, 0.0f);

    // Disabling damping falls back to a 15000 Hz cutoff.
    processor.setParam (P::pK485_dampingSldr, 0);
    EXPECT_NEAR (processor.reverbModule->plate.dampingCutoff, 15000, 1e-6);

    EXPECT_TRUE (processor.getParam (P::pK482_regenSldr)); // no flag: enabled
    processor.startMarkingChanges (1000);
    processor.setParam (P::pK482_regenSldr, 0); // unknown: nothing, not even the marker
    EXPECT_FALSE (processor.redDotPending.load());
    processor.stopMarkingChanges();

    // Flags are not part of the state.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    PluginProcessor other;
    other.setStateInformation (state.getData(), (int) state.getSize());
    // A processor loaded from the state sees texture enabled, because flags are not saved.
    EXPECT_TRUE (other.getParam (P::pK482_BBDSldr));
}

TEST_F (ParameterHandling, DuckingFanOutAndPositions)
{
    struct Case
    {
        float mode, pos;
        int delay, reverb, out;
    };
    // Mode 0 turns everything off. Otherwise position 0 ducks the delay, 1 the reverb, 2 both, and
    // 3 the output.
    const Case cases[] = {
        { 1, 0, 1, 0, 0 },
        { 1, 1, 0, 1, 0 },
        { 2, 2, 1, 1, 0 },
        { 3, 3, 0, 0, 1 },
        { 0, 2, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        set (P::pDuckingPosBox, c.pos);
        set (P::pDuckingModeSldr, c.mode);
        EXPECT_EQ (processor.delayModule->duckingActive != 0, c.delay != 0) << c.mode << "/" << c.pos;
        EXPECT_EQ (processor.reverbModule->duckingActive != 0, c.reverb != 0) << c.mode << "/" << c.pos;
        EXPECT_EQ (processor.duckAtOutput.load(), c.out) << c.mode << "/" << c.pos;
    }

    // Mode 2 sets inverse ducking on all six compressors: output, delay and reverb, left and
    // right.
    set (P::pDuckingModeSldr, 2);
    for (auto* d : { &processor.outDuckerL, &processor.outDuckerR, &processor.delayModule->duckerL,
                     &processor.delayModule->duckerR, &processor.reverbModule->duckerL, &processor.reverbModule->duckerR })
        EXPECT_EQ (d->opMode.load(), MCompressor<double>::inverseDuck);

    EXPECT_EQ (processor.getAmountOfDucking(), 0.0); // nothing ducked yet
    set (P::pDuckingModeSldr, 0);
    EXPECT_EQ (processor.getAmountOfDucking(), 0.0);
}

// The AAX-only gain reduction id and an unknown id must both leave the stored gain reduction
// unchanged.
TEST_F (ParameterHandling, UnknownAndAaxOnlyIdsChangeNothing)
{
    const auto before = processor.gainReductionValue.get();
    processor.parameterChanged (P::pAAXgrParam, 0.5f);
    processor.parameterChanged ("ov_k480_nothing", 0.5f);
    EXPECT_EQ (processor.gainReductionValue.get(), before);
}

// JUCE's VST3 and LV2 wrappers pass a host's NaN straight to the parameter. For a block of it the
// smoothers and filters of the modules took it in and stayed NaN for good, whatever came later,
// and a choice went to its first item. Every parameter keeps its last good value, for a change
// and for a preparation alike.
TEST_F (ParameterHandling, NonFiniteValuesFromTheHostAreRefused)
{
    // A busy setting turns on many paths, so that a NaN reaching any of them would show in the
    // audio.
    testsupport::applyBusySetting (processor);
    // Regen is set to 6 here so the end of the test can check that a preparation with NaN values
    // kept it.
    set (P::pK482_regenSldr, 6.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (9);
    // Feeds noise blocks and returns false at the first non-finite output sample.
    auto run = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        return false;
        }
        return true;
    };

    // Reads the processor member that mirrors the parameter, found through ParameterTable's
    // pointer to member.
    auto memberOf = [this] (const juce::String& id) {
        return processor.*(ParameterTable::find (id)->value);
    };

    run (20);

    // The VST3 wrapper hands the parameter a host's normalised value; the LV2 wrapper a host's
    // plain value, normalised by the parameter first.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* wrapper;
        std::function<float (juce::RangedAudioParameter&)> nanAsSent;
    } wrappers[] = {
        { "VST3", [nan] (juce::RangedAudioParameter&) { return nan; } },
        { "LV2", [nan] (juce::RangedAudioParameter& p) { return p.convertTo0to1 (nan); } },
    };

    for (const auto& wrapper : wrappers)
    {
        for (const auto& id : processor.parameterIds)
        {
            auto* parameter = processor.apvts.getParameter (id);
            const float kept = memberOf (id).get();
            const float normalised = parameter->getValue();

            // Sends NaN as the given wrapper would. Both the mirrored member and the parameter's
            // normalised value must keep their last good values.
            parameter->setValueNotifyingHost (wrapper.nanAsSent (*parameter));

            EXPECT_EQ (memberOf (id).get(), kept) << wrapper.wrapper << ", " << id;
            EXPECT_EQ (parameter->getValue(), normalised) << wrapper.wrapper << ", " << id << ": the parameter is put back too";
            // No NaN may reach the saved state tree.
            for (const auto& child : processor.apvts.copyState())
                EXPECT_TRUE (std::isfinite ((double) child.getProperty ("value", 0.0))) << id << " into the state";
            ASSERT_TRUE (run (1)) << id;

            // Restores the value and runs ten blocks, so each parameter is checked from a settled
            // state.
            parameter->setValueNotifyingHost (normalised);
            ASSERT_TRUE (run (10)) << id;
        }
    }

    // Left at NaN through a preparation, which applies every value again.
    for (const auto& id : processor.parameterIds)
        processor.apvts.getParameter (id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    // A preparation applies every value again; with all of them left at NaN the audio must stay
    // finite, and regen must still be 6.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (run (50));
    EXPECT_EQ (processor.k482RegenValue.get(), 6.0f);
}

// Every parameter change lands in the undo history; under hours of host automation the history
// (and the memory it holds) must level off instead of growing with every change.
TEST_F (ParameterHandling, AutomationKeepsTheUndoHistoryBounded)
{
    processor.stopTimer (P::housekeepingTimerId); // driven by hand below
    auto automate = [this] (int steps) {
        for (int i = 0; i < steps; ++i)
        {
            // Both mixes change at every step; the reverb is offset by 50 so the two never match.
            set (P::pK482_mixSldr, (float) (i % 100));
            set (P::pK485_mixSldr, (float) ((i + 50) % 100));
            processor.apvts.copyState(); // what the tree state's own timer does: values into the tree

            // Housekeeping runs every fifth step, as its timer would.
            if (i % 5 == 4)
                processor.timerCallback (P::housekeepingTimerId);
        }
        return processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
    };

    const auto settled = automate (4000);
    const auto later = automate (12000);
    EXPECT_GT (settled, 0);
    // After another 12000 steps the history may be at most 10 % larger than after the first 4000.
    EXPECT_LE (later, settled + settled / 10);
}
