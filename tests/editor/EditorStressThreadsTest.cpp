#include <gtest/gtest.h>

#include "controls/ControlTestSupport.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "state/ProductPaths.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

// The three threads a host runs at once, with the message loop running: the audio thread
// processing under automation (Reset, Bypass and the drop-downs' parameters among it, a NaN now
// and then), a host thread asking for the state and applying it, and the message thread building
// and destroying the editor, using its controls and loading presets. Run under ThreadSanitizer,
// which sees every race on the way; bounded to a few seconds there.

namespace
{
using P = PluginProcessor;
using Clock = std::chrono::steady_clock;

// The preset files the message thread loads and the blobs the host thread applies: a few
// settings apart, so that loading one changes parameters.
std::vector<juce::MemoryBlock> saveStates (PluginProcessor& processor, juce::Array<juce::File>& files)
{
    std::vector<juce::MemoryBlock> blobs;

    for (int i = 0; i < 3; ++i)
    {
        testsupport::setPlain (processor, P::pK482_regenSldr, 2.0f + (float) i);
        testsupport::setPlain (processor, P::pK482_timeSignBox, (float) i);
        testsupport::setPlain (processor, P::pDuckingPosBox, (float) i);

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        blobs.push_back (blob);

        const auto file = ProductPaths::presetsFolder().getChildFile ("Stress " + juce::String (i) + Globals::PresetExtention);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (blob.getData(), blob.getSize());
        files.add (file);
    }

    return blobs;
}
} // namespace

TEST (EditorStressThreads, AudioHostAndMessageThreadsTogether)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 128);

    juce::Array<juce::File> presets;
    const auto blobs = saveStates (processor, presets);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, states { 0 }, nonFinite { 0 };

    std::thread audio ([&] {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto& parameters = processor.getParameters();
        const juce::String automated[] = { P::pResetBtn, P::pBypassBtn, P::pK482_timeSignBox, P::pK485_timeSignBox,
                                           P::pDuckingPosBox, P::pK482_regenSldr, P::pK485_decaySlider, P::pOsButton };

        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            const int n = blocks.load();

            // Every block a few of the parameters these faults were about, now and then any.
            processor.apvts.getParameter (automated[(size_t) n % std::size (automated)])->setValueNotifyingHost (unit (random));
            parameters[(int) (random() % (unsigned) parameters.size())]->setValueNotifyingHost (unit (random));

            if (n % 50 == 25)
                processor.apvts.getParameter (P::pK482_regenSldr)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, unit (random) - 0.5f);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        ++nonFinite;

            ++blocks;

            // A host's audio thread waits for the device between blocks.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::thread host ([&] {
        while (! stop.load())
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);

            const auto& blob = blobs[(size_t) states.load() % blobs.size()];
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            ++states;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // The message thread: editors built and destroyed, their knobs and drop-downs used, presets
    // loaded from the browser, with the timers of the processor, the tree and the editor running.
    const auto start = Clock::now();
    int editors = 0;

    while (editors < 3 || Clock::now() - start < std::chrono::seconds (2))
    {
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
        auto* editor = dynamic_cast<PluginEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        auto& gui = editor->pluginGUI;

        for (int step = 0; step < 6; ++step)
        {
            auto& knob = gui.delayPanel.mixSlider;
            knob.mouseDown (controltest::mouseEventOn (knob));
            knob.mouseUp (controltest::mouseEventOn (knob));

            auto& box = step % 2 == 0 ? gui.delayPanel.timeSignBox : gui.duckingPosBox;
            box.items[step % box.items.size()]->triggerClick();

            if (step % 3 == 2)
                gui.presetManager.loadPresetIntoProcessor (presets[(editors + step) % presets.size()]);

            controltest::runMessageLoop (25);
        }

        created.reset();
        ++editors;
        controltest::runMessageLoop (10);
    }

    // A busy machine may have run the other two threads little meanwhile.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] {
        return blocks.load() > 0 && states.load() > 0;
    }));
    stop = true;
    audio.join();
    host.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (states.load(), 0);
    EXPECT_EQ (nonFinite.load(), 0);

    juce::MemoryBlock last;
    processor.getStateInformation (last);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (last.getData(), (int) last.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "K480");
}
