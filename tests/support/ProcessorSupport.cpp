/*
 * Sets parameters the way a host would, applies one fixed "busy" combination of them, and reseeds
 * the delay's and reverb's noise sources, so that tests and benchmarks start from a known,
 * repeatable state.
 */
#include "support/ProcessorSupport.h"

namespace testsupport
{
void setPlain (PluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    // The plain value is mapped into the parameter's 0 to 1 range first, so it goes through the
    // same path as a host's automation.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void applyBusySetting (PluginProcessor& processor)
{
    using P = PluginProcessor;
    setPlain (processor, P::pK482_PPTypeSldr, 1.0f); // "L+R"
    setPlain (processor, P::pDuckingPosBox, 2.0f);   // "D+R"
    setPlain (processor, P::pDuckingModeSldr, 1.0f); // "DUCK"
    setPlain (processor, P::pDuckingThresholdSldr, -30.0f);
    setPlain (processor, P::pK482_BBDNoiseBtn, 1.0f);
    setPlain (processor, P::pK482_BBDNoiseSldr, -20.0f);
}

void seedNoise (PluginProcessor& processor)
{
    // Each core gets its own fixed seed, so every render repeats from run to run.
    processor.delayModule->bbdL.noise = stk::Noise (processor.dspContext, 11);
    processor.delayModule->bbdR.noise = stk::Noise (processor.dspContext, 12);
    processor.reverbModule->plate.noise = stk::Noise (processor.dspContext, 13);
}
} // namespace testsupport
