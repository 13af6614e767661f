#include "controls/ParameterLink.h"

#include "processor/MessageThreadId.h"

#include <cmath>

// One timer of the message thread for every link of the process: it shows the parameters that
// changed elsewhere since its last tick. Links join and leave on the message thread, where it runs.
class ParameterLink::Poll : private juce::Timer
{
public:
    static constexpr int intervalMs = 20;

    void add (ParameterLink& link)
    {
        links.add (&link);
        if (! isTimerRunning())
            startTimer (intervalMs);
    }

    void remove (ParameterLink& link)
    {
        links.removeFirstMatchingValue (&link);
        if (links.isEmpty())
            stopTimer();
    }

private:
    void timerCallback() override
    {
        // By index: showing a value runs the control's listeners, which may remove links.
        for (int i = 0; i < links.size(); ++i)
            if (auto* link = links[i]; link->stale.exchange (false, std::memory_order_acquire))
                link->showCurrentValue();
    }

    juce::Array<ParameterLink*> links;
};

ParameterLink::ParameterLink (juce::RangedAudioParameter& parameterToFollow, std::function<void (float)> showValue)
    : parameter (parameterToFollow), show (std::move (showValue))
{
    MessageThreadId::recordIfCurrent();
    poll->add (*this);
    parameter.addListener (this);
}

ParameterLink::~ParameterLink()
{
    parameter.removeListener (this);
    poll->remove (*this);
}

void ParameterLink::showCurrentValue()
{
    const auto normalised = parameter.getValue();

    if (std::isfinite (normalised) && show != nullptr)
        show (parameter.convertFrom0to1 (normalised));
}

void ParameterLink::parameterValueChanged (int, float)
{
    if (MessageThreadId::isCurrent())
    {
        stale.store (false, std::memory_order_relaxed);
        showCurrentValue();
    }
    else
    {
        stale.store (true, std::memory_order_release);
    }
}

bool ParameterLink::wouldChange (float plainValue) const
{
    return parameter.getValue() != parameter.convertTo0to1 (plainValue);
}

void ParameterLink::beginGesture() { parameter.beginChangeGesture(); }
void ParameterLink::endGesture() { parameter.endChangeGesture(); }

void ParameterLink::setAsPartOfGesture (float plainValue)
{
    if (wouldChange (plainValue))
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

void ParameterLink::setAsCompleteGesture (float plainValue)
{
    if (! wouldChange (plainValue))
        return;

    beginGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    endGesture();
}
