#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "PanelTestSupport.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <limits>
#include <thread>

namespace
{
using P = PluginProcessor;
using paneltest::plain;
using paneltest::runMessageLoop;
using paneltest::setPlain;

// The controls that showed a host's NaN, or handed it on to a text or a timer.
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

                // Shown on one tick of the links' timer, which a loaded machine may hold up.
                auto& clockRate = editor.pluginGUI.delayPanel.clockRateSlider;
                for (int waitedMs = 0; waitedMs < 5000 && clockRate.getValue() != (double) plain (processor, P::pK482_clockRateSldr); waitedMs += 20)
                    runMessageLoop (20);
                runMessageLoop();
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
