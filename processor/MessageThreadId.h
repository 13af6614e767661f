#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** Tells whether the calling thread is the message thread without taking a lock, so that the
    audio thread may ask: the framework's own answer takes a mutex that the message thread takes
    too.

    The answer follows the thread last recorded, and code that runs on the message thread records
    it: a constructor that finds itself there, and every timer callback of the processor. A
    thread that became the message thread since (a host's thread, once the host lends its event
    loop) counts as another thread until then, which only leaves what it asked for to the
    message thread's next housekeeping tick. */
class MessageThreadId
{
public:
    /** Never on the audio thread: records the calling thread if it is the message thread. */
    static void recordIfCurrent()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            record();
    }

    /** On the message thread only, such as in a timer callback. */
    static void record() noexcept { id.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed); }

    /** Any thread: takes no lock. */
    static bool isCurrent() noexcept { return id.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId(); }

private:
    inline static std::atomic<juce::Thread::ThreadID> id { nullptr };
};
