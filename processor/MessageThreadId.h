#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

/** Tells whether the calling thread is the message thread, with no lock on any thread, so that
    the audio thread may ask: the framework's own answer takes a mutex that the message thread
    takes too.

    The answer follows the thread last recorded, and code that runs on the message thread records
    it: a constructor that finds itself there, and every timer callback of the processor. A
    thread that became the message thread since (a host's thread, once the host lends its event
    loop) counts as another thread until then, which only leaves what it asked for to the
    message thread's next housekeeping tick.

    A thread is known by a token of its own, not by its id: a host's wrapper may stop the thread
    it ran as the message thread, and a new thread, the audio thread among them, may take its id
    before the next tick. A new thread starts with no token, so it never matches. The audio
    thread also marks itself for the length of each block (AudioThreadScope), so that nothing in a
    block is ever done as if on the message thread. */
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
        if (threadToken == 0)
            threadToken = nextToken.fetch_add (1, std::memory_order_relaxed);

        recorded.store (threadToken, std::memory_order_relaxed);
        own.store (juce::Thread::getCurrentThread() != nullptr, std::memory_order_relaxed);
    }

    /** Any thread, the audio thread included: takes no lock. */
    static bool isCurrent() noexcept
    {
        return ! inAudioBlock && threadToken != 0 && threadToken == recorded.load (std::memory_order_relaxed);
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
    inline static std::atomic<std::uint64_t> nextToken { 1 };
    inline static std::atomic<std::uint64_t> recorded { 0 };
    inline static std::atomic<bool> own { false };

    // Initial-exec: in a plug-in loaded at run time, the general model would have the C library
    // allocate this thread's block of the module on its first access, on the audio thread.
#if defined(__GNUC__) && ! defined(_WIN32)
    __attribute__ ((tls_model ("initial-exec")))
#endif
    inline static thread_local bool inAudioBlock = false;

#if defined(__GNUC__) && ! defined(_WIN32)
    __attribute__ ((tls_model ("initial-exec")))
#endif
    inline static thread_local std::uint64_t threadToken = 0;
};
