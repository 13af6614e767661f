#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** Tells whether the calling thread is the message thread, taking no lock on any other thread,
    so that the audio thread may ask: the framework's own answer takes a mutex that the message
    thread takes too.

    The answer follows the thread last recorded, and code that runs on the message thread records
    it: a constructor that finds itself there, and every timer callback of the processor. A
    thread that became the message thread since (a host's thread, once the host lends its event
    loop) counts as another thread until then, which only leaves what it asked for to the
    message thread's next housekeeping tick.

    The recorded id may also be stale the other way: a host's wrapper may stop the thread it ran
    as the message thread, and a new thread may take its id before the next tick, the audio
    thread among them. So a yes is confirmed by the framework (which takes its lock: only a
    thread carrying the recorded id ever asks it), and the audio thread marks itself for the
    length of each block (AudioThreadScope), so that it takes no lock there either. */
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
    static void record()
    {
        id.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
        own.store (juce::Thread::getCurrentThread() != nullptr, std::memory_order_relaxed);
    }

    /** Any thread: takes a lock only on a thread that carries the recorded id outside a block. */
    static bool isCurrent() noexcept
    {
        return ! inAudioBlock && id.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId()
               && juce::MessageManager::existsAndIsCurrentThread();
    }

    /** Whether the thread last recorded was started by this copy of the framework (a wrapper's
        own message thread), rather than lent by the host, which may hold it up. */
    static bool isOwnThread() noexcept { return own.load (std::memory_order_relaxed); }

    /** Marks the calling thread as the audio thread while it lives: hold it for a block. */
    class AudioThreadScope
    {
    public:
        AudioThreadScope() noexcept : outer (inAudioBlock) { inAudioBlock = true; }
        ~AudioThreadScope() noexcept { inAudioBlock = outer; }

    private:
        const bool outer;

        JUCE_DECLARE_NON_COPYABLE (AudioThreadScope)
    };

private:
    inline static std::atomic<juce::Thread::ThreadID> id { nullptr };
    inline static std::atomic<bool> own { false };

    // Initial-exec: in a plug-in loaded at run time, the general model would have the C library
    // allocate this thread's block of the module on its first access, on the audio thread.
#if defined(__GNUC__) && ! defined(_WIN32)
    __attribute__ ((tls_model ("initial-exec")))
#endif
    inline static thread_local bool inAudioBlock = false;
};
