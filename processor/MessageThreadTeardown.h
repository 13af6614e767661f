#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** Keeps the message thread between callbacks while an object is torn down on another thread.

    Some wrappers (LV2 on Linux) destroy the processor on a host thread while the plug-in's own
    message thread goes on running timers on it, the parameter tree's flush among them. Inherit
    from this first, so that it goes last, and call holdMessageThread() at the top of the
    destructor: every member and later base is then destroyed under the message manager's lock. */
class MessageThreadTeardown
{
protected:
    void holdMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm != nullptr && ! mm->currentThreadHasLockedMessageManager())
            messageThreadLock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> messageThreadLock;
};
