#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "controls/MComboBox.h"
#include "controls/TreeAttachments.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSupport.h"

#include <atomic>
#include <thread>

namespace
{
using controltest::mouseEventOn;
using P = PluginProcessor;

// Records a change in the undo history (a new entry each time, so that it never merges with the
// change before) and counts the transactions held.
int transactionsAfterAChange (PluginProcessor& processor)
{
    static int probe = 0;
    processor.setEXTRAState (1, "ov_k480_probe" + juce::String (++probe), Globals::pEXTRATree);
    return processor.undoManager.getUndoDescriptions().size();
}
} // namespace

// The editor's controls follow their parameters and set them, as the framework's attachments do.
// Their gestures begin the undo transaction under the state lock, which a host thread holds while
// it reads or replaces the state: the framework's attachments began it with no lock at all.
TEST (TreeAttachments, GesturesBeginTheirUndoTransactionUnderTheStateLock)
{
    PluginProcessor processor;
    processor.stopTimer (P::housekeepingTimerId); // it takes the lock too

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 200, 20);
    juce::ToggleButton button;
    MComboBox box;
    for (int i = 0; i < Globals::DuckingPos.size(); ++i)
        box.addItem (Globals::DuckingPos[i], i + 1);

    TreeSliderAttachment sliderAttachment (processor.apvts, P::pK482_mixSldr, slider);
    TreeButtonAttachment buttonAttachment (processor.apvts, P::pK482_phaseBtn, button);
    MComboBoxAttachment boxAttachment (processor.apvts, P::pDuckingPosBox, box);
    TreeSliderAttachment unbound (processor.apvts, "no_such_parameter", slider);

    testsupport::setPlain (processor, P::pK482_mixSldr, 42.0f);
    testsupport::setPlain (processor, P::pK482_phaseBtn, 1.0f);
    EXPECT_EQ (slider.getValue(), 42.0);
    EXPECT_TRUE (button.getToggleState());

    const std::function<void()> gestures[] = {
        [&] {
            slider.mouseDown (mouseEventOn (slider));
            slider.mouseUp (mouseEventOn (slider));
        },
        [&] {
            const bool before = button.getToggleState();
            button.triggerClick();
            testsupport::runMessageLoopUntil ([&] {
                return processor.k482PhaseValue.get() != (before ? 1.0f : 0.0f);
            });
        },
        [&] {
            box.items[0]->triggerClick();
            testsupport::runMessageLoopUntil ([&] {
                return processor.duckingPosValue.get() == 0.0f;
            });
        },
    };

    for (const auto& gesture : gestures)
    {
        const int transactions = transactionsAfterAChange (processor);
        ASSERT_EQ (transactionsAfterAChange (processor), transactions);

        // A host thread holds the lock for a while: the gesture cannot begin its transaction
        // before the host lets go.
        std::atomic<bool> held { false }, released { false };
        std::thread host ([&] {
            const juce::ScopedLock lock (processor.stateLock);
            held = true;
            juce::Thread::sleep (100);
            released = true;
        });
        while (! held.load())
            std::this_thread::yield();

        gesture();
        EXPECT_TRUE (released.load());
        host.join();

        EXPECT_GT (transactionsAfterAChange (processor), transactions);
    }

    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (*processor.apvts.getParameter (P::pDuckingPosBox)).getIndex(), 0);
}
