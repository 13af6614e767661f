/*
 * Sends every parameter's value to an LV2 host, then polls every 50 ms until the audio thread
 * reports a block and sends them all once more.
 */
#include "Lv2Announcement.h"

Lv2ValueAnnouncer::Lv2ValueAnnouncer (juce::AudioProcessor& processorToAnnounce)
    : processor (processorToAnnounce)
{
}

Lv2ValueAnnouncer::~Lv2ValueAnnouncer() { stopTimer(); }

void Lv2ValueAnnouncer::announce()
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    tellHost();
    // Clearing blockRan before arming keeps a block from an earlier announcement from counting.
    blockRan.store (false);
    awaitingBlock.store (true);
    startTimer (50);
}

void Lv2ValueAnnouncer::repeatAfterABlock()
{
    if (! awaitingBlock.load() || ! blockRan.load())
        return;

    stopTimer();
    awaitingBlock.store (false);
    blockRan.store (false);
    tellHost();
}

void Lv2ValueAnnouncer::tellHost()
{
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
