#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace validation
{
namespace
{
using HostAnswersValidation = HostedPluginTest;

void settle (juce::AudioProcessor& plugin, int blockSize, int blocks)
{
    juce::AudioBuffer<float> buffer (plugin.getTotalNumInputChannels(), blockSize);

    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        process (plugin, buffer);
    }
}

/** Sends a click through the plug-in and answers the index of the largest output sample,
    counted from the click. */
int measureClickDelay (juce::AudioProcessor& plugin, int blockSize)
{
    constexpr int clickAt = 100;
    constexpr int length = 8192;
    juce::AudioBuffer<float> input (2, length), output (2, length);
    input.clear();
    input.setSample (0, clickAt, 0.5f);
    input.setSample (1, clickAt, 0.5f);

    for (int start = 0; start < length; start += blockSize)
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, blockSize);

        process (plugin, block);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, blockSize);
    }

    int loudest = 0;

    for (int i = 0; i < length; ++i)
        if (std::abs (output.getSample (0, i)) > std::abs (output.getSample (0, loudest)))
            loudest = i;

    return loudest - clickAt;
}

/** The latency the host has been told, once it matches the expected one or ten seconds have
    passed: a change made on the audio thread reaches the host from the plug-in's message thread,
    and an LV2 host reads it after a block. */
int reportedLatency (juce::AudioProcessor& plugin, int blockSize, int expected)
{
    juce::AudioBuffer<float> buffer (plugin.getTotalNumInputChannels(), blockSize);
    const auto end = juce::Time::getMillisecondCounterHiRes() + 10000.0;

    while (plugin.getLatencySamples() != expected && juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::Thread::sleep (10);
        buffer.clear();
        process (plugin, buffer);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    return plugin.getLatencySamples();
}

// The latency the host is told must be the delay the dry signal really has, or the host's
// delay compensation smears the mix.
TEST_P (HostAnswersValidation, ReportedLatencyIsTheRealDelayOfAClick)
{
    constexpr int blockSize = 256;
    auto plugin = load (48000.0, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, blockSize);

    struct Case
    {
        const char* name;
        float oversampling, bypass, mix, modulesPower, moduleMix;
    };

    // A module's own mix at 0 passes its (latency-aligned) input, so the click keeps its shape
    // through the wet path too.
    const Case cases[] = {
        { "dry path", 0, 0, 0, 1, 50 },
        { "dry path, oversampled", 1, 0, 0, 1, 50 },
        { "bypassed", 0, 1, 100, 1, 50 },
        { "bypassed, oversampled", 1, 1, 100, 1, 50 },
        { "wet path without modules", 0, 0, 100, 0, 50 },
        { "wet path without modules, oversampled", 1, 0, 100, 0, 50 },
        { "wet path through both modules", 0, 0, 100, 1, 0 },
        { "wet path through both modules, oversampled", 1, 0, 100, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlain (*plugin, "ov_k480_os_btn", c.oversampling, 0, 1);
        setBypass (*plugin, c.bypass > 0.5f);
        setPlain (*plugin, "ov_k480_k486mix_sldr", c.mix, 0, 100);
        setPlain (*plugin, "ov_k480_k482power_btn", c.modulesPower, 0, 1);
        setPlain (*plugin, "ov_k480_k485power_btn", c.modulesPower, 0, 1);
        setPlain (*plugin, "ov_k480_k482mix_sldr", c.moduleMix, 0, 100);
        setPlain (*plugin, "ov_k480_k485mix_sldr", c.moduleMix, 0, 100);

        // Silence long enough for the modules' tails and the mixer's ramps to die away.
        settle (*plugin, blockSize, 48000 * 3 / blockSize);

        const int delay = measureClickDelay (*plugin, blockSize);
        EXPECT_EQ (reportedLatency (*plugin, blockSize, delay), delay);
    }
}

// A host reads the latency as it prepares the plug-in (a VST3 host) or after the first block (an
// LV2 host reads it from an output port): oversampling switched on before preparation must be in
// that reading, with no turn of the message loop in between.
TEST_P (HostAnswersValidation, LatencyIsKnownWhenPreparedWithOversamplingOn)
{
    constexpr int blockSize = 256;
    const bool vst3 = GetParam() == Format::vst3;

    auto setOversampledDryPath = [] (juce::AudioProcessor& plugin) {
        setPlain (plugin, "ov_k480_os_btn", 1, 0, 1);
        setPlain (plugin, "ov_k480_k486mix_sldr", 0, 0, 100);
    };

    // A restored session: the state of an instance that ran with oversampling on.
    juce::MemoryBlock session;
    {
        auto source = load (48000.0, blockSize);
        ASSERT_NE (source, nullptr);
        setOversampledDryPath (*source);
        source->prepareToPlay (48000.0, blockSize);
        settle (*source, blockSize, 1); // an LV2 host hands parameters over in a block
        source->getStateInformation (session);
    }

    struct Case
    {
        const char* name;
        std::function<void (juce::AudioProcessor&)> beforePreparation;
    };
    std::vector<Case> cases {
        { "restored session", [&] (juce::AudioProcessor& p) { p.setStateInformation (session.getData(), (int) session.getSize()); } },
    };
    // An LV2 host hands a parameter over in a block, on the audio thread, after preparation.
    if (vst3)
        cases.push_back ({ "parameters set by the host", setOversampledDryPath });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = load (48000.0, blockSize);
        ASSERT_NE (plugin, nullptr);
        c.beforePreparation (*plugin);
        plugin->prepareToPlay (48000.0, blockSize);

        if (! vst3)
            settle (*plugin, blockSize, 1);

        const int reported = plugin->getLatencySamples();
        EXPECT_EQ (reported, 147);

        settle (*plugin, blockSize, 48000 / blockSize);
        EXPECT_EQ (measureClickDelay (*plugin, blockSize), reported);
    }
}

// After preparation, a loaded state's latency must be in the host's reading as
// setStateInformation returns (JUCE's VST3 host takes the plug-in's restart requests then, as it
// resets its parameters) or after the next block (an LV2 host), whatever the state switches on or
// off. The VST3 host read the old latency: the wrapper passed the change on from the plug-in's
// message thread only after the restoring host thread had moved on. The restore waits a bounded
// time for that thread: on a machine stalled for longer, it returns without the new latency, which
// the host then hears of as soon as its own message thread runs.
TEST_P (HostAnswersValidation, LatencyIsKnownWhenAStateIsLoadedAfterPreparation)
{
    constexpr int blockSize = 256;
    // The shortest time a restore waits for the plug-in's message thread before it gives up.
    constexpr double shortestHandOverWaitMs = 20.0;
    const bool vst3 = GetParam() == Format::vst3;

    struct Case
    {
        const char* name;
        float oversampling, delayPower, reverbPower;
        int latency;
        bool intoOversampled; // into an instance prepared with oversampling on, else at the defaults
    };

    const Case cases[] = {
        { "both modules on", 1, 1, 1, 147, false },
        { "both modules off", 1, 0, 0, 49, false },
        { "delay off", 1, 0, 1, 98, false },
        { "reverb off", 1, 1, 0, 98, false },
        { "oversampling off", 0, 1, 1, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock state;
        {
            auto source = load (48000.0, blockSize);
            ASSERT_NE (source, nullptr);
            setPlain (*source, "ov_k480_os_btn", c.oversampling, 0, 1);
            setPlain (*source, "ov_k480_k482power_btn", c.delayPower, 0, 1);
            setPlain (*source, "ov_k480_k485power_btn", c.reverbPower, 0, 1);
            setPlain (*source, "ov_k480_k486mix_sldr", 0, 0, 100);
            source->prepareToPlay (48000.0, blockSize);
            settle (*source, blockSize, 1); // an LV2 host hands parameters over in a block
            source->getStateInformation (state);
        }

        auto plugin = load (48000.0, blockSize);
        ASSERT_NE (plugin, nullptr);
        setPlain (*plugin, "ov_k480_os_btn", c.intoOversampled ? 1.0f : 0.0f, 0, 1);
        plugin->prepareToPlay (48000.0, blockSize);
        settle (*plugin, blockSize, 4);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // nothing left pending

        const auto restoreStarted = juce::Time::getMillisecondCounterHiRes();
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        const auto restoreMs = juce::Time::getMillisecondCounterHiRes() - restoreStarted;

        if (! vst3)
            settle (*plugin, blockSize, 1);

        int reported = plugin->getLatencySamples();

        if (vst3 && reported != c.latency)
        {
            EXPECT_GE (restoreMs, shortestHandOverWaitMs) << "the restore returned the old latency without waiting";
            testsupport::runMessageLoopUntil ([&] {
                return plugin->getLatencySamples() == c.latency;
            });
            reported = plugin->getLatencySamples();
        }

        EXPECT_EQ (reported, c.latency);

        settle (*plugin, blockSize, 48000 / blockSize);
        EXPECT_EQ (measureClickDelay (*plugin, blockSize), reported);
    }
}

// A host may hold its message thread while it restores a state on another thread: JUCE's takes its
// message manager's lock around the call, others wait for the restoring thread. With the plug-in's
// window open, the plug-in's messages run on that thread, which then cannot pass the new latency on
// before the restore returns. The restore returns while the thread is still held, and the host
// hears of the new latency as soon as its message thread runs again; with the window closed, as
// before. How long a restore waits before it gives up is the hosted benchmark's to measure.
TEST_P (HostAnswersValidation, ARestoreWhileTheHostHoldsItsMessageThreadDoesNotWaitForIt)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    constexpr int blockSize = 256;
    juce::MemoryBlock state;
    {
        auto source = load (48000.0, blockSize);
        ASSERT_NE (source, nullptr);
        setPlain (*source, "ov_k480_os_btn", 1, 0, 1);
        source->prepareToPlay (48000.0, blockSize);
        settle (*source, blockSize, 1); // an LV2 host hands parameters over in a block
        source->getStateInformation (state);
    }

    for (const bool editorOpen : { false, true })
    {
        SCOPED_TRACE (editorOpen ? "editor open" : "editor closed");
        auto plugin = load (48000.0, blockSize);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, blockSize);
        settle (*plugin, blockSize, 4);
        ASSERT_EQ (plugin->getLatencySamples(), 0);

        std::unique_ptr<juce::AudioProcessorEditor> editor (editorOpen ? plugin->createEditorIfNeeded() : nullptr);
        juce::DocumentWindow window ("host", juce::Colours::black, 0);
        if (editor != nullptr)
            showEditor (window, *editor, editorSize);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        std::atomic<bool> restored { false }, released { false };
        bool restoredWhileHeld = false;

        // The host holds its message thread until the restore has returned. The deadline only ends
        // the hold for a restore that waits for the thread, which then returns after the release.
        std::thread holder ([&] {
            {
                const juce::MessageManagerLock hostLock;
                std::unique_lock<std::mutex> lock (mutex);
                held = true;
                changed.notify_all();
                restoredWhileHeld = changed.wait_for (lock, std::chrono::seconds (10), [&] {
                    return restored.load();
                });
            }
            released = true;
        });

        std::thread restoring ([&] {
            {
                std::unique_lock<std::mutex> lock (mutex);
                changed.wait (lock, [&] {
                    return held;
                });
            }
            // A VST3 host hands the component its part (JUCE's own hosting would take its
            // message manager's lock first, which the holder has); an LV2 host restores it whole.
            if (! setVst3ComponentState (*plugin, vst3ComponentState (state)))
                plugin->setStateInformation (state.getData(), (int) state.getSize());
            {
                const std::lock_guard<std::mutex> lock (mutex);
                restored = true;
            }
            changed.notify_all();
        });

        // The host's message thread runs until the holder has it, and again once it lets go.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] {
            return released.load() && restored.load();
        }, 30.0));
        holder.join();
        restoring.join();

        EXPECT_TRUE (restoredWhileHeld) << "the restore waited for the message thread that its host holds";
        EXPECT_EQ (reportedLatency (*plugin, blockSize, 147), 147);

        if (editor != nullptr)
            closeEditor (*plugin, window, editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}

TEST_P (HostAnswersValidation, AcceptsMonoAndStereoOnlyAndReturnsToTheDefault)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    const auto defaultLayout = plugin->getBusesLayout();
    ASSERT_EQ (defaultLayout.getMainInputChannelSet(), Set::stereo());
    ASSERT_EQ (defaultLayout.getMainOutputChannelSet(), Set::stereo());

    auto layoutOf = [] (Set in, Set out) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    struct Case
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };

    const Case cases[] = {
        { "stereo", layoutOf (Set::stereo(), Set::stereo()), true },
        { "mono", layoutOf (Set::mono(), Set::mono()), GetParam() == Format::vst3 },
        { "mono to stereo", layoutOf (Set::mono(), Set::stereo()), false },
        { "stereo to mono", layoutOf (Set::stereo(), Set::mono()), false },
        { "5.1", layoutOf (Set::create5point1(), Set::create5point1()), false },
        // VST3 hosts switch buses off apart from their arrangement, and the wrapper then feeds
        // the plug-in silence; LV2 has no such switch.
        { "no input", layoutOf (Set::disabled(), Set::stereo()), GetParam() == Format::vst3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = plugin->getBusesLayout();
        EXPECT_EQ (plugin->setBusesLayout (c.layout), c.accepted);
        EXPECT_TRUE (plugin->getBusesLayout() == (c.accepted ? c.layout : before));

        if (c.accepted)
        {
            plugin->prepareToPlay (48000.0, 256);
            juce::AudioBuffer<float> buffer (c.layout.getMainOutputChannelSet().size(), 256);
            std::mt19937 random (1);
            fillNoise (buffer, random);
            process (*plugin, buffer);
            EXPECT_TRUE (findBadSample (buffer).isEmpty());
            plugin->releaseResources();
        }

        ASSERT_TRUE (plugin->setBusesLayout (defaultLayout));
        EXPECT_TRUE (plugin->getBusesLayout() == defaultLayout);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostAnswersValidation, ::testing::Values (Format::vst3, Format::lv2), formatTestName);
} // namespace
} // namespace validation

namespace validation
{
namespace
{
// Parameters whose value text is a label the reading does not parse back ("ON", "L+R",
// "%12.5", "Plate 2"): typing the plain number is how a value is entered. All have linear ranges.
struct LabelledParameter
{
    const char* id;
    float minimum, maximum, step;
};

constexpr LabelledParameter labelledParameters[] = {
    { "ov_k480_os_btn", 0, 1, 1 },
    { "ov_k480_k482pptype_sldr", 0, 2, 1 },
    { "ov_k480_k482offsetl_sldr", 0, 20, 0.1f },
    { "ov_k480_k482offsetr_sldr", 0, 20, 0.1f },
    { "ov_k480_k482rythm_sldr", 0, 2, 1 },
    { "ov_k480_k485rythm_sldr", 0, 2, 1 },
    { "ov_k480_k485platesize_sldr", 0, 2, 1 },
    { "ov_k480_duckingmode_sldr", 0, 3, 1 },
    { "ov_k480_moduleorder_btn", 0, 1, 0.1f },
    { "ov_k480_paralel_btn", 0, 1, 0.1f },
    { "ov_k480_mixtype_sldr", 0, 6, 1 },
    { "ov_k480_reset_btn", 0, 1, 1 },
    { "ov_k480_k482bbdtype_sldr", 0, 1, 1 },
};

const LabelledParameter* findLabelled (juce::AudioProcessorParameter& parameter)
{
    for (const auto& labelled : labelledParameters)
        if (isParameter (parameter, labelled.id))
            return &labelled;

    return nullptr;
}

// A host shows getText and lets the user type it back: the reading of a shown text must land
// on a value that shows the same text, i.e. the same value or its nearest step.
TEST (ValueTextValidation, ShownTextsReadBackToTheSameValue)
{
    juce::String error;
    auto plugin = loadPlugin (Format::vst3, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    for (auto* parameter : plugin->getParameters())
    {
        const auto* labelled = findLabelled (*parameter);

        for (const auto value : { 0.0f, 0.1f, 0.25f, 0.5f, 0.73f, 1.0f, parameter->getDefaultValue() })
        {
            const auto shown = parameter->getText (value, 1024);
            auto typed = shown;

            if (labelled != nullptr)
            {
                const auto span = labelled->maximum - labelled->minimum;
                const auto plain = labelled->minimum + std::round (value * span / labelled->step) * labelled->step;
                typed = juce::String (plain);
            }
            else if (shown.endsWith (" kHz"))
            {
                // Frequencies read a trailing "k" as thousands; the unit text itself is not parsed.
                typed = shown.upToLastOccurrenceOf (" kHz", false, false) + "k";
            }

            const auto readBack = parameter->getValueForText (typed);
            EXPECT_EQ (parameter->getText (readBack, 1024), shown)
                << parameter->getName (64) << " at " << value << ": typed \"" << typed << "\"";
        }
    }
}
} // namespace
} // namespace validation
