#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

#include <map>

namespace
{
std::unique_ptr<PluginProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

void processBlocks (PluginProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}

/** What a wrapper hears: the last value told for each parameter index. */
struct WrapperEar : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::map<int, float> heard;
};

/** Counts the parameter handler's calls, which re-apply settings (and reset the modules, or
    mark a loaded preset as modified). */
struct HandlerCalls : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String&, float) override { ++calls; }
    int calls = 0;
};
} // namespace

// The LV2 wrapper listens only from after construction on, and reports nothing it did not hear:
// every value must reach it when it prepares the processor and whenever a state is applied, even
// a state that changes nothing, and once more after the next block. Other wrappers hear only
// real changes.
TEST (Lv2Announcement, WrapperHearsEveryValueWhenPreparedAndWhenAStateIsApplied)
{
    juce::MemoryBlock changed;
    {
        PluginProcessor source;
        source.apvts.getParameter (PluginProcessor::pK482_regenSldr)->setValueNotifyingHost (0.5f);
        source.apvts.getParameter (PluginProcessor::pK485_plateSizeSldr)->setValueNotifyingHost (1.0f);
        source.getStateInformation (changed);
    }

    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        const bool lv2 = type == juce::AudioProcessor::wrapperType_LV2;
        SCOPED_TRACE (lv2 ? "LV2" : "VST3");

        auto processor = makeProcessor (type);
        const auto& parameters = processor->getParameters();
        WrapperEar ear;
        HandlerCalls handler;
        processor->addListener (&ear);
        for (const auto& id : processor->parameterIds)
            processor->apvts.addParameterListener (id, &handler);

        // Other wrappers hear no more than the parameters that a state really changed.
        auto expectHeard = [&] (const char* when) {
            SCOPED_TRACE (when);

            if (! lv2)
                EXPECT_LE (ear.heard.size(), 2u);
            else if (ear.heard.size() != (size_t) parameters.size())
                ADD_FAILURE() << "heard " << ear.heard.size() << " of " << parameters.size() << " values";
            else
                for (auto [index, value] : ear.heard)
                    EXPECT_EQ (value, parameters[index]->getValue()) << parameters[index]->getName (64);

            ear.heard.clear();
        };

        processor->prepareToPlay (48000.0, 512);
        expectHeard ("prepared");

        // Once more after the host's next block (which some hosts drop), and only once.
        processor->lv2Values.repeatAfterABlock();
        EXPECT_TRUE (ear.heard.empty()) << "before any block";
        processBlocks (*processor, 1);
        processor->lv2Values.repeatAfterABlock();
        expectHeard ("after the first block");
        processBlocks (*processor, 3);
        processor->lv2Values.repeatAfterABlock();
        EXPECT_TRUE (ear.heard.empty()) << "again";

        processor->setStateInformation (changed.getData(), (int) changed.getSize());
        expectHeard ("state applied");
        const auto callsSoFar = handler.calls;

        processor->setStateInformation (changed.getData(), (int) changed.getSize());
        expectHeard ("same state applied again");

        // Telling the wrapper re-applies nothing: only the two real changes reached the handler.
        EXPECT_EQ (callsSoFar, 2);
        EXPECT_EQ (handler.calls, 2);

        for (const auto& id : processor->parameterIds)
            processor->apvts.removeParameterListener (id, &handler);
        processor->removeListener (&ear);
    }
}
