#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "processor/MessageThreadId.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSupport.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The processor driven from several threads at once, as hosts do: automation on the audio
// thread, the editor on the message thread, the state asked for from a third.

namespace
{
using P = PluginProcessor;

using testsupport::setPlain;

std::vector<double> targetsOf (const smacore::Filter& f)
{
    std::vector<double> v (smacore::Coefficients::capacity);
    v.resize ((size_t) f.coefficients.tryRead (v.data()));
    return v;
}

// The framework's locks for telling the message thread (the message manager's mutex) and for
// asking whether a timer runs (a timer owner's list), reached through the one door the language
// leaves to private members, an explicit instantiation, so that a test can hold them.
template <typename Tag, typename Tag::Type member>
struct PrivateMember
{
    friend typename Tag::Type privateMember (Tag) { return member; }
};

struct MessageThreadIdMutex
{
    using Type = std::mutex juce::MessageManager::*;
    friend Type privateMember (MessageThreadIdMutex);
};

struct TimerListLock
{
    using Type = juce::SpinLock juce::MultiTimer::*;
    friend Type privateMember (TimerListLock);
};

template struct PrivateMember<MessageThreadIdMutex, &juce::MessageManager::messageThreadIdMutex>;
template struct PrivateMember<TimerListLock, &juce::MultiTimer::timerListLock>;

void processSilence (PluginProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }
}
} // namespace

TEST (ProcessorThreads, DelayFiltersTakeTheNextChangeAfterConcurrentChanges)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    std::atomic<int> writing { 2 };
    auto writer = [&] (const juce::String& id, float a, float b) {
        return std::thread ([&processor, &writing, id, a, b] {
            for (int i = 0; i < 20000; ++i)
                setPlain (processor, id, i % 2 == 0 ? a : b);
            --writing;
        });
    };

    auto lpf = writer (P::pK482_lpfSldr, 2000.0f, 15000.0f);
    auto hpf = writer (P::pK482_hpfSldr, 20.0f, 600.0f);

    while (writing.load() > 0)
        processSilence (processor, 1);

    lpf.join();
    hpf.join();

    setPlain (processor, P::pK482_lpfSldr, 5000.0f);
    setPlain (processor, P::pK482_hpfSldr, 100.0f);
    processSilence (processor, 2);

    // The same settings made from one thread only.
    PluginProcessor calm;
    calm.prepareToPlay (48000.0, 64);
    setPlain (calm, P::pK482_lpfSldr, 5000.0f);
    setPlain (calm, P::pK482_hpfSldr, 100.0f);

    for (auto which : { &K_482::lowPass, &K_482::highPass })
    {
        auto& filter = (*processor.delayModule).*which;
        auto& expected = (*calm.delayModule).*which;

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (filter.frequency[c].load(), expected.frequency[c].load()) << c;
            ASSERT_FALSE (targetsOf (expected.channelFilters[c]).empty());
            EXPECT_EQ (targetsOf (filter.channelFilters[c]), targetsOf (expected.channelFilters[c])) << c;
        }
    }
}

TEST (ProcessorThreads, StateAskedForWhileExtraEntriesChangeIsNeverTorn)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    std::atomic<bool> done { false };
    std::atomic<int> bad { 0 }, saved { 0 };

    std::thread host ([&] {
        while (! done.load())
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

            if (xml == nullptr || xml->getTagName() != "K480" || xml->getNumChildElements() < 59)
                ++bad;
            ++saved;
        }
    });

    // Goes on past 3000 writes until the host thread has saved 20 times, as long as a busy
    // machine takes: the last entry holds the last value written to it, whatever that was.
    int lastOfEntry39 = -1;
    for (int i = 0; i < 3000 || saved.load() < 20; ++i)
    {
        processor.setEXTRAState (i, "ov_k480_entry" + juce::String (i % 40), Globals::pEXTRATree);

        if (i % 40 == 39)
            lastOfEntry39 = i;
    }

    done = true;
    host.join();

    EXPECT_EQ (bad.load(), 0);
    EXPECT_EQ ((int) processor.getEXTRAState ("ov_k480_entry39", Globals::pEXTRATree), lastOfEntry39);
}

// Host automation arrives on the audio thread: the latency is computed there but handed to the
// host from the message thread's housekeeping timer, and only when it has changed.
TEST (ProcessorThreads, LatencyChangedOnTheAudioThreadReachesTheHostFromTheTimer)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    processor.stopTimer (P::housekeepingTimerId); // driven by hand below
    ASSERT_EQ (processor.getLatencySamples(), 0);

    std::thread audio ([&] {
        setPlain (processor, P::pOsButton, 1.0f);
    });
    audio.join();

    EXPECT_EQ (processor.getLatencySamples(), 0) << "not from the audio thread";
    processor.timerCallback (P::housekeepingTimerId);
    EXPECT_EQ (processor.getLatencySamples(), 147);

    struct ChangeCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override { latencyChanges += d.latencyChanged ? 1 : 0; }
        int latencyChanges = 0;
    } counter;
    processor.addListener (&counter);

    // Changes that leave the latency as it is tell the host nothing.
    std::thread again ([&] {
        setPlain (processor, P::pBypassBtn, 1.0f);
        setPlain (processor, P::pBypassBtn, 0.0f);
        setPlain (processor, P::pParalelBtn, 0.0f);
    });
    again.join();
    processor.timerCallback (P::housekeepingTimerId);
    EXPECT_EQ (counter.latencyChanges, 0);
    EXPECT_EQ (processor.getLatencySamples(), 147);
    processor.removeListener (&counter);
}

// Preparation and a restored state run on a host thread, never the audio thread, and the host
// reads the latency when they return; before preparation no audio thread runs at all.
TEST (ProcessorThreads, LatencyIsReportedAtOnceOutsideTheAudioCallback)
{
    juce::MemoryBlock oversampled;
    {
        PluginProcessor source;
        setPlain (source, P::pOsButton, 1.0f);
        source.getStateInformation (oversampled);
    }

    auto onHostThread = [] (std::function<void()> fn) { std::thread (std::move (fn)).join(); };

    struct Case
    {
        const char* name;
        std::function<void (PluginProcessor&)> change;
    };
    const Case cases[] = {
        { "switched on before the first preparation", [&] (P& p) { onHostThread ([&] { setPlain (p, P::pOsButton, 1.0f); }); } },
        { "switched on by the audio thread, then prepared again",
          [&] (P& p) {
              p.prepareToPlay (48000.0, 64);
              onHostThread ([&] { setPlain (p, P::pOsButton, 1.0f); });
              ASSERT_EQ (p.getLatencySamples(), 0) << "left to the timer";
              onHostThread ([&] { p.prepareToPlay (44100.0, 64); });
          } },
        { "restored while prepared", [&] (P& p) {
              p.prepareToPlay (48000.0, 64);
              onHostThread ([&] { p.setStateInformation (oversampled.getData(), (int) oversampled.getSize()); });
          } },
        { "switched on after the resources were released", [&] (P& p) {
              p.prepareToPlay (48000.0, 64);
              p.releaseResources();
              onHostThread ([&] { setPlain (p, P::pOsButton, 1.0f); });
          } },
    };

    for (const auto& c : cases)
    {
        PluginProcessor processor;
        processor.stopTimer (P::housekeepingTimerId); // the timer is not what reports here
        c.change (processor);
        EXPECT_EQ (processor.getLatencySamples(), 147) << c.name;
    }
}

// The audio thread writes to no stream and starts no timer (which takes the timer thread's lock):
// a delay line's warnings wait for the housekeeping tick, and so does the start of the reset
// steps that Reset or Bypass sets off, its first step shortened by the time it waited.
TEST (ProcessorThreads, AudioThreadWritesNothingAndStartsNoTimer)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    processor.stopTimer (P::housekeepingTimerId); // driven by hand below

    auto& delay = *processor.delayModule;
    auto& reverb = *processor.reverbModule;
    for (auto* module : { (ModuleShell*) &delay, (ModuleShell*) &reverb })
    {
        module->stopTimer (1);
        module->stopTimer (2);
    }

    ::testing::internal::CaptureStderr();
    std::thread audio ([&] {
        setPlain (processor, P::pK482_PPTypeSldr, 2.0f);
        processSilence (processor, 2);
        delay.pingPongLine.setDelay (1.0e12); // more than the line holds: it warns on every sample
        setPlain (processor, P::pResetBtn, 1.0f);
        setPlain (processor, P::pBypassBtn, 1.0f);
        setPlain (processor, P::pBypassBtn, 0.0f);
        processSilence (processor, 10);
    });
    audio.join();
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ (delay.bbdL.regen.load(), 0.0) << "muted at once";
    EXPECT_EQ (reverb.plate.decay.load(), 0.0);
    EXPECT_FALSE (delay.isTimerRunning (1));
    EXPECT_FALSE (reverb.isTimerRunning (1));

    const int waitedMs = 100;
    juce::Thread::sleep (waitedMs);

    ::testing::internal::CaptureStderr();
    processor.timerCallback (P::housekeepingTimerId);
    const auto report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE (report.find ("DelayL::setDelay: argument too big"), std::string::npos) << report;

    ASSERT_TRUE (delay.isTimerRunning (1));
    ASSERT_TRUE (reverb.isTimerRunning (1));
    EXPECT_LE (delay.getTimerInterval (1), K_482::resetStepMs - waitedMs);
    EXPECT_LE (reverb.getTimerInterval (1), K_485::resetStepMs - waitedMs);
    EXPECT_GE (delay.getTimerInterval (1), 1);

    // Nothing waits any more.
    EXPECT_FALSE (delay.startRequestedReset());
    EXPECT_FALSE (reverb.startRequestedReset());
}

// Host automation on the audio thread takes no lock to tell whether it runs on the message thread
// or whether timer 0 runs: Reset, Bypass, oversampling, the processing type, the power switches
// and any other change go through while another thread holds the message manager's mutex (which
// the message thread takes too) and the processor's timer list. With the editor open, its
// controls hear of each change with no lock and no message either, and show it afterwards.
TEST (ProcessorThreads, AutomationOnTheAudioThreadWaitsForNoLockOfTheMessageThreadOrTheTimers)
{
    for (const bool editorOpen : { false, true })
    {
        SCOPED_TRACE (editorOpen ? "editor open" : "editor closed");
        PluginProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        std::unique_ptr<juce::AudioProcessorEditor> editor (editorOpen ? processor.createEditorIfNeeded() : nullptr);
        processor.stopTimer (P::housekeepingTimerId);

        auto& messageThreadIdMutex = *juce::MessageManager::getInstance().*privateMember (MessageThreadIdMutex {});
        auto& timerList = static_cast<juce::MultiTimer&> (processor).*privateMember (TimerListLock {});

        std::atomic<bool> held { false }, release { false }, done { false };
        std::thread holder ([&] {
            const std::lock_guard<std::mutex> messageManager (messageThreadIdMutex);
            const juce::SpinLock::ScopedLockType timers (timerList);
            held = true;

            while (! release.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });

        while (! held.load())
            std::this_thread::yield();

        std::thread audio ([&] {
            for (const auto* id : { &P::pResetBtn, &P::pBypassBtn, &P::pOsButton, &P::pParalelBtn, &P::pK482_powerBtn,
                                    &P::pK485_powerBtn, &P::pK482_regenSldr })
            {
                const auto before = processor.apvts.getParameter (*id)->getValue();
                processor.apvts.getParameter (*id)->setValueNotifyingHost (before < 0.5f ? 1.0f : 0.0f);
                processSilence (processor, 1);
                processor.apvts.getParameter (*id)->setValueNotifyingHost (before);
            }
            setPlain (processor, P::pK482_regenSldr, 7.5f);
            done = true;
        });

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! done.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        const bool finished = done.load();
        release = true;
        holder.join();
        audio.join();
        EXPECT_TRUE (finished) << "the audio thread waited for a lock the message thread or the timers hold";

        if (auto* pluginEditor = dynamic_cast<PluginEditor*> (editor.get()))
        {
            // Shown on a tick of the message thread's timer, which a loaded machine may hold up.
            auto& regen = pluginEditor->pluginGUI.delayPanel.regenSlider;
            testsupport::runMessageLoopUntil ([&] { return regen.getValue() == 7.5; });
            EXPECT_EQ (regen.getValue(), 7.5);
        }
    }
}

// A wrapper may stop the thread it ran as the message thread, and a new thread, the audio thread
// among them, may take its id before the message thread records itself again. Such a thread is
// never taken for the message thread and takes no lock to tell: not as it hands a host's
// parameter changes over before a block while another thread holds the framework's lock for
// telling the message thread (the latency is left to the message thread's timer, and so are the
// reset steps' timers), nor inside the block.
TEST (ProcessorThreads, AThreadCarryingAStaleMessageThreadIdIsNeverTakenForItAndTakesNoLock)
{
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            askedInBlock = true;
            takenForMessageThread = MessageThreadId::isCurrent();
            return {};
        }
        mutable bool askedInBlock = false, takenForMessageThread = true;
    } playHead;

    struct LatencyReports : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
        {
            if (d.latencyChanged)
                threads.push_back (std::this_thread::get_id());
        }
        std::vector<std::thread::id> threads;
    } reports;

    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    processor.setPlayHead (&playHead);
    processor.addListener (&reports);

    auto& delay = *processor.delayModule;
    auto& reverb = *processor.reverbModule;
    for (auto* module : { (ModuleShell*) &delay, (ModuleShell*) &reverb })
        module->stopTimer (1);

    auto& messageThreadIdMutex = *juce::MessageManager::getInstance().*privateMember (MessageThreadIdMutex {});
    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&] {
        const std::lock_guard<std::mutex> messageManager (messageThreadIdMutex);
        held = true;

        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    while (! held.load())
        std::this_thread::yield();

    // A thread records itself as the message thread and ends; the system hands its id to the
    // next thread it starts, almost always at once, as it reuses the ended thread's stack.
    bool idTaken = false, finished = false, takenBeforeTheBlock = true, resetTimersStarted = true;
    std::thread::id audioThread;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (! idTaken && std::chrono::steady_clock::now() < deadline)
    {
        juce::Thread::ThreadID ended = nullptr;
        std::thread ([&] {
            MessageThreadId::record();
            ended = juce::Thread::getCurrentThreadId();
        }).join();

        enum { starting, otherId, sameId };
        std::atomic<int> seen { starting };
        std::atomic<bool> done { false };
        std::thread audio ([&] {
            if (juce::Thread::getCurrentThreadId() != ended)
            {
                seen = otherId;
                return;
            }

            seen = sameId;
            audioThread = std::this_thread::get_id();
            takenBeforeTheBlock = MessageThreadId::isCurrent();

            // The host's changes, handed over before the block.
            setPlain (processor, P::pOsButton, 1.0f);
            setPlain (processor, P::pResetBtn, 1.0f);
            resetTimersStarted = delay.isTimerRunning (1) || reverb.isTimerRunning (1);

            processSilence (processor, 1);
            done = true;
        });

        // The lock is let go only once the hand-over is done or its deadline has passed.
        while (seen.load() != otherId && ! done.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        finished = done.load();
        if (seen.load() != otherId)
            release = true;
        audio.join();
        idTaken = seen.load() == sameId;
    }

    release = true;
    holder.join();
    MessageThreadId::record();
    processor.setPlayHead (nullptr);

    ASSERT_TRUE (idTaken) << "no new thread took the id of one that ended";
    EXPECT_TRUE (finished) << "the hand-over waited for the framework's lock";
    EXPECT_FALSE (takenBeforeTheBlock);
    EXPECT_FALSE (resetTimersStarted);
    EXPECT_TRUE (reports.threads.empty()) << "the latency was handed to the host on the audio thread";
    EXPECT_TRUE (playHead.askedInBlock);
    EXPECT_FALSE (playHead.takenForMessageThread);

    // The message thread does both on its next tick.
    processor.timerCallback (P::housekeepingTimerId);
    EXPECT_EQ (processor.getLatencySamples(), 147);
    ASSERT_EQ (reports.threads.size(), 1u);
    EXPECT_NE (reports.threads.front(), audioThread);
    EXPECT_TRUE (delay.isTimerRunning (1));
    EXPECT_TRUE (reverb.isTimerRunning (1));
    processor.removeListener (&reports);
}

// Some wrappers (LV2 on Linux) destroy the processor on a host thread while the plug-in's own
// message thread keeps running timers on it, the parameter tree's flush among them: the teardown
// must wait until the message thread is between callbacks.
TEST (ProcessorThreads, DestroyedOffTheMessageThreadOnlyBetweenItsCallbacks)
{
    auto processor = std::make_unique<PluginProcessor>();

    // Gives the tree's flush timer work to do.
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (0.3f);

    std::thread host;
    std::atomic<bool> hostStarted { false }, destroyed { false }, callbackDone { false };
    bool destroyedDuringCallback = true;

    juce::MessageManager::callAsync ([&] {
        host = std::thread ([&] {
            hostStarted = true;
            processor.reset();
            destroyed = true;
        });

        while (! hostStarted.load())
            std::this_thread::yield();

        juce::Thread::sleep (200);
        destroyedDuringCallback = destroyed.load();
        callbackDone = true;
    });

    while (! callbackDone.load() || ! destroyed.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    host.join();
    EXPECT_FALSE (destroyedDuringCallback);
}
