/*
 * Runs writer threads that keep changing settings of MSIIR, MCompressor and M_OS and calling their
 * update methods, while the calling thread may keep processing; afterwards one last change is made
 * and the derived values are compared with a fresh object given the same inputs. hammer starts the
 * writers together and loops the reader until a shared count of running writers reaches zero, then
 * joins them.
 */
#include "dsp/MCompressor.h"
#include "dsp/MSIIR.h"
#include "dsp/M_OS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Settings that are derived from several inputs, changed from two threads at once (host
// automation on the audio thread, the editor on the message thread) while a third processes:
// afterwards the derived values follow the latest inputs.

namespace
{
// Runs each writer for `rounds` rounds on its own thread, all at once, with `reader` looping on
// the calling thread until they are done.
void hammer (int rounds, std::vector<std::function<void (int)>> writers, const std::function<void()>& reader = {})
{
    // Each thread decrements this once its rounds are done; the loop below polls it.
    std::atomic<int> running { (int) writers.size() };
    std::vector<std::thread> threads;

    // The threads hold w by reference, which stays valid because writers is a by-value parameter
    // that lives until the joins.
    for (auto& w : writers)
        threads.emplace_back ([&running, &w, rounds] {
            for (int i = 0; i < rounds; ++i)
                w (i);
            --running;
        });

    // With no reader this loop just spins until the writers finish.
    while (running.load() > 0)
        if (reader)
            reader();

    for (auto& t : threads)
        t.join();
}

std::vector<double> targetsOf (const smacore::Filter& f)
{
    std::vector<double> v (smacore::Coefficients::capacity);
    v.resize ((size_t) f.coefficients.tryRead (v.data()));
    return v;
}
} // namespace

TEST (SettersThreads, FilterTakesTheNextChangeAfterConcurrentChanges)
{
    const juce::dsp::ProcessSpec spec { 48000.0, 64, 2 };

    for (auto type : { MSIIR::lowPass, MSIIR::highPass })
    {
        MSIIR filter (type);
        filter.prepare (spec);
        juce::AudioBuffer<double> block (2, 64);

        // Each changer alternates low and high on both channels, so the two writers request four
        // different frequencies between them.
        auto changer = [&filter] (float low, float high) {
            return [&filter, low, high] (int i) {
                const auto f = i % 2 == 0 ? low : high;
                filter.frequency[0] = f;
                filter.frequency[1] = f;
                filter.updateCoefficients();
            };
        };

        // Meanwhile the calling thread processes a cleared block, reading the coefficients as they
        // change.
        hammer (40000, { changer (200.0f, 9000.0f), changer (50.0f, 3000.0f) }, [&] {
            block.clear();
            filter.process (block);
        });

        filter.frequency[0] = 1234.0f;
        filter.frequency[1] = 1234.0f;
        // This single call, made after both writers finished, must leave both channels with the
        // 1234 Hz set.
        filter.updateCoefficients();

        MSIIR reference (type);
        reference.frequency[0] = 1234.0f;
        reference.prepare (spec);
        const auto expected = targetsOf (reference.channelFilters[0]);
        // A refused read would be empty, so requiring data here makes an equal comparison below
        // mean real coefficients.
        ASSERT_FALSE (expected.empty());

        for (auto& channel : filter.channelFilters)
            EXPECT_EQ (targetsOf (channel), expected) << "type " << type;
    }
}

TEST (SettersThreads, DuckerAndOversamplerFollowTheLatestInputs)
{
    MCompressor<double> ducker;
    ducker.prepare ({ 48000.0, 64, 1 });

    hammer (40000, { [&] (int i) {
                        ducker.setRelease (i % 2 == 0 ? 10.0 : 300.0);
                    },
                     [&] (int i) {
                         ducker.setAttack (i % 2 == 0 ? 5.0 : 50.0);
                     } });

    MCompressor<double> expected;
    expected.prepare ({ 48000.0, 64, 1 });
    expected.setAttack (0.0); // the attack time is fixed
    // The release coefficient must follow whichever release time was stored last.
    expected.setRelease (ducker.releaseMs.load());
    EXPECT_EQ (ducker.releaseCoef.load(), expected.releaseCoef.load());
    EXPECT_EQ (ducker.attackCoef.load(), expected.attackCoef.load());

    M_OS os;
    os.prepareOS ({ 48000.0, 64, 2 });

    // mode i % 3 cycles through 0, 1 and 2, and each writer calls updateOS after its own change.
    hammer (20000, { [&] (int i) {
                        os.enabled = i % 2 == 0;
                        os.updateOS();
                    },
                     [&] (int i) {
                         os.mode = i % 3;
                         os.updateOS();
                     } });

    M_OS same;
    same.enabled = os.enabled.load();
    same.mode = os.mode.load();
    // An object prepared with the final enabled and mode must report the same stage and latency.
    same.prepareOS ({ 48000.0, 64, 2 });
    EXPECT_EQ (os.activeStage.load(), same.activeStage.load());
    EXPECT_EQ (os.latencySamples.load(), same.latencySamples.load());
}
