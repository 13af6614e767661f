#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "PanelTestSupport.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
using P = PluginProcessor;
using paneltest::plain;
using paneltest::runMessageLoop;
using paneltest::setPlain;
using testsupport::runMessageLoopUntil;

// The controls that showed a host's NaN, or handed it on to a text or a timer.
bool controlsOnTheirParameters (PluginProcessor& processor, PluginEditor& editor)
{
    auto& gui = editor.pluginGUI;
    auto& delay = gui.delayPanel;

    return delay.clockRateSlider.getValue() == (double) plain (processor, P::pK482_clockRateSldr)
           && delay.phaseButton.getToggleState() == (plain (processor, P::pK482_phaseBtn) >= 0.5f)
           && gui.mixTypeSlider.getValue() == (double) plain (processor, P::pMixTypeSldr)
           && delay.timeSignBox.selectedIndex == (int) plain (processor, P::pK482_timeSignBox)
           && gui.duckingPosBox.selectedIndex == (int) plain (processor, P::pDuckingPosBox);
}

void expectControlsOnTheirParameters (PluginProcessor& processor, PluginEditor& editor)
{
    auto& gui = editor.pluginGUI;
    auto& delay = gui.delayPanel;

    const auto clockRate = plain (processor, P::pK482_clockRateSldr);
    EXPECT_EQ (delay.clockRateSlider.getValue(), (double) clockRate);
    delay.lamp.timerCallback (Lamp::pollTimer);
    EXPECT_EQ (delay.lamp.period, (double) (float) (60.0 / (double) clockRate));

    EXPECT_EQ (delay.phaseButton.getToggleState(), plain (processor, P::pK482_phaseBtn) >= 0.5f);

    const auto mixType = plain (processor, P::pMixTypeSldr);
    EXPECT_EQ (gui.mixTypeSlider.getValue(), (double) mixType);
    EXPECT_EQ (gui.mixTypeSlider.getTextFromValue (gui.mixTypeSlider.getValue()), processor.mixTypeNames[(int) mixType]);

    EXPECT_EQ (delay.timeSignBox.selectedIndex, (int) plain (processor, P::pK482_timeSignBox));
    EXPECT_EQ (gui.duckingPosBox.selectedIndex, (int) plain (processor, P::pDuckingPosBox));
}
} // namespace

// A host's value reaches the open editor as the wrappers pass it on: set, then announced with the
// value sent. Whatever the value and whichever thread sends it, every control ends on its
// parameter's value: a parameter keeps its last good value for a NaN, and the knobs, switches,
// drop-downs, the tempo lamp and the mix type's text show that, never the NaN.
TEST (EditorParameterValues, ControlsShowTheirParametersValueWhateverAHostSends)
{
    PluginProcessor processor;
    PluginEditor editor (processor);

    setPlain (processor, P::pK482_clockRateSldr, 90.0f);
    setPlain (processor, P::pK482_phaseBtn, 1.0f);
    setPlain (processor, P::pMixTypeSldr, 3.0f);
    setPlain (processor, P::pK482_timeSignBox, 4.0f);
    setPlain (processor, P::pDuckingPosBox, 1.0f);
    runMessageLoop();

    const struct
    {
        const char* name;
        float value;
    } values[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN() },
        { "+inf", std::numeric_limits<float>::infinity() },
        { "-inf", -std::numeric_limits<float>::infinity() },
    };

    // Lock to DAW is left off: switched on, it has the panels set the knobs to the host's tempo.
    auto sendToEvery = [&processor] (float value) {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged->getParameterID() != P::pK482_lockToDawBtn && ranged->getParameterID() != P::pK485_lockToDawBtn)
                parameter->setValueNotifyingHost (value);
    };

    for (const auto& v : values)
    {
        for (const bool messageThread : { true, false })
        {
            SCOPED_TRACE (juce::String (v.name) + (messageThread ? " from the message thread" : " from another thread"));

            if (messageThread)
            {
                sendToEvery (v.value);
            }
            else
            {
                std::thread host ([&] {
                    sendToEvery (v.value);
                });
                host.join();
                runMessageLoopUntil ([&] { return controlsOnTheirParameters (processor, editor); });
            }

            expectControlsOnTheirParameters (processor, editor);

            if (std::isnan (v.value))
            {
                EXPECT_EQ (plain (processor, P::pK482_clockRateSldr), 90.0f);
                EXPECT_EQ (plain (processor, P::pK482_phaseBtn), 1.0f);
                EXPECT_EQ (plain (processor, P::pMixTypeSldr), 3.0f);
            }
        }
    }
}

// A host's infinity ends at the end of the parameter's range, Bypass (the one toggle) included:
// what the host reads back, what the processor acts on and what the control shows agree.
TEST (EditorParameterValues, AHostsInfinityEndsAtTheRangesEndForTheHostTheProcessorAndTheControl)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    auto& gui = editor.pluginGUI;

    const struct
    {
        const char* name;
        juce::String id;
        juce::Atomic<float>& actedOn;
        std::function<double()> shown;
    } parameters[] = {
        { "Bypass", P::pBypassBtn, processor.bypassValue, [&] { return gui.bypassButton.getToggleState() ? 1.0 : 0.0; } },
        { "phase switch", P::pK482_phaseBtn, processor.k482PhaseValue,
          [&] { return gui.delayPanel.phaseButton.getToggleState() ? 1.0 : 0.0; } },
        { "clock rate knob", P::pK482_clockRateSldr, processor.k482ClockRateValue,
          [&] { return gui.delayPanel.clockRateSlider.getValue(); } },
    };

    for (const auto& parameter : parameters)
    {
        auto& hostSide = *processor.apvts.getParameter (parameter.id);
        const auto range = hostSide.getNormalisableRange();

        for (const float infinity : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
        {
            for (const bool messageThread : { true, false })
            {
                SCOPED_TRACE (juce::String (parameter.name) + (infinity > 0 ? " +inf" : " -inf")
                              + (messageThread ? " from the message thread" : " from another thread"));

                const bool toTop = infinity > 0;
                const float end = toTop ? range.end : range.start;

                // From the other end, so that each case shows a change.
                setPlain (processor, parameter.id, toTop ? range.start : range.end);
                ASSERT_TRUE (runMessageLoopUntil ([&] { return parameter.shown() == (double) (toTop ? range.start : range.end); }));

                if (messageThread)
                    hostSide.setValueNotifyingHost (infinity);
                else
                    std::thread ([&] { hostSide.setValueNotifyingHost (infinity); }).join();

                const float readBack = hostSide.getValue();
                EXPECT_TRUE (std::isfinite (readBack));
                EXPECT_EQ (readBack, toTop ? 1.0f : 0.0f);
                EXPECT_EQ (parameter.actedOn.get(), end);
                EXPECT_TRUE (runMessageLoopUntil ([&] { return parameter.shown() == (double) end; }))
                    << "shows " << parameter.shown() << ", the processor acts on " << parameter.actedOn.get();
            }
        }
    }
}
