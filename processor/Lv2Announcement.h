#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Keeps an LV2 host's view of the parameters in step with the processor; idle under other
    wrappers, which keep their hosts in step themselves (a VST3 host would even take the
    notifications for edits by the user).

    The LV2 wrapper reports a value to the host only when it hears of a change, and it starts
    listening after the processor is built, when the Default preset is long loaded; a restored
    state reports only the values that it changed. So every value is sent through the
    parameters' change notification, which the wrapper turns into one message per parameter with
    its next block. Some hosts run a first block only to measure the latency and drop what it
    reports, so the values are sent once more after the host has run a block. */
class Lv2ValueAnnouncer : private juce::Timer
{
public:
    explicit Lv2ValueAnnouncer (juce::AudioProcessor& processorToAnnounce);
    ~Lv2ValueAnnouncer() override;

    /** Tells the host every value now and once more after its next block. Never on the audio
        thread: the notification takes the parameters' listener locks. */
    void announce();

    /** Notes that the host ran a block; lock-free, for the audio thread. */
    void blockProcessed() noexcept
    {
        if (awaitingBlock.load (std::memory_order_relaxed))
            blockRan.store (true, std::memory_order_relaxed);
    }

    /** The message thread's step: repeats the announcement once a block has run. */
    void repeatAfterABlock();

private:
    void timerCallback() override { repeatAfterABlock(); }
    void tellHost();

    juce::AudioProcessor& processor;
    std::atomic<bool> awaitingBlock { false };
    std::atomic<bool> blockRan { false };
};
