#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** Keeps a control on its parameter, for the editor's attachments.

    A change made on the message thread reaches the control at once. A change made on any other
    thread (host automation, mostly on the audio thread) only marks the link, with no lock and no
    message, and the message thread shows it on its next poll: the framework's link took a mutex
    and posted a message on the audio thread for every change.

    Either way the control is shown the parameter's current value, never the value the change was
    announced with: a parameter that refuses a host's NaN puts its last good value back before the
    announcement, which still carries the NaN. */
class ParameterLink : private juce::AudioProcessorParameter::Listener
{
public:
    /** show receives plain values in the parameter's own range, on the message thread. */
    ParameterLink (juce::RangedAudioParameter&, std::function<void (float)> show);
    ~ParameterLink() override;

    /** Shows the parameter's current value now. Message thread. */
    void showCurrentValue();

    /** Gestures of the control; the undo transaction is the caller's. */
    void beginGesture();
    void endGesture();

    /** Sets a plain value inside a gesture, only when it differs from the parameter's. */
    void setAsPartOfGesture (float plainValue);

    /** Sets a plain value in a gesture of its own, only when it differs from the parameter's. */
    void setAsCompleteGesture (float plainValue);

    /** Whether a plain value would change the parameter. */
    bool wouldChange (float plainValue) const;

    juce::RangedAudioParameter& parameter;

private:
    class Poll;

    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}

    std::function<void (float)> show;
    std::atomic<bool> stale { false };
    juce::SharedResourcePointer<Poll> poll;

    JUCE_DECLARE_NON_COPYABLE (ParameterLink)
};
