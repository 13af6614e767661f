// Opens the editor in a window on the display, brings it into a few states and writes a PNG of
// the window in each, at 1001 x 609 and at 2002 x 1218: quillmoor_screenshot <output folder>.
// What moves by itself (the looping strip, the tempo lamp, the tap pads' glow) is held still
// before each picture, so two builds that draw alike give the same pixels.

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "resources/ImageStore.h"
#include "state/PresetFiles.h"
#include "state/ProductPaths.h"
#include "support/HeadlessApplication.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"

#include <cstdio>
#include <tuple>

namespace
{
void settle (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

bool shoot (juce::Component& window, const juce::File& folder, const juce::String& name)
{
    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    const auto file = folder.getChildFile (name + ".png");
    juce::MemoryOutputStream png;

    if (! image.isValid() || ! juce::PNGImageFormat().writeImageToStream (image, png)
        || ! file.replaceWithData (png.getData(), png.getDataSize()))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }

    std::printf ("%s (%d x %d)\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return true;
}

void holdStill (PluginEditor& editor)
{
    ImageStore::finishAll();

    auto& gui = editor.pluginGUI;
    gui.animationStrip.stopTimer (0);
    gui.animationStrip.value = 0.5f;
    gui.animationStrip.repaint();

    auto& lamp = gui.delayPanel.lamp;
    for (auto id : { Lamp::pollTimer, Lamp::onTimer, Lamp::offTimer, Lamp::rampTimer })
        lamp.stopTimer (id);
    lamp.brightness.setCurrentAndTargetValue (0.0);
    lamp.repaint();

    for (auto* pad : { &gui.delayPanel.tapPad, &gui.reverbPanel.tapPad })
    {
        pad->stopTimer (Tapping::glowTimer);
        pad->pressSmoother.current = 0.0;
        pad->repaint();
    }
}

void setParameter (PluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}
// A few presets and folders for the browser to show, in both module orders.
bool writeFixturePresets (PluginProcessor& processor)
{
    const std::pair<const char*, bool> fixtures[] = {
        { "Ambient/Frozen Lake", true },
        { "Ambient/Slow Bloom", true },
        { "Ambient/Wide Shimmer", false },
        { "Drums/Room Slap", false },
        { "Drums/Tight Plate", true },
        { "Vocals/Lead Double", false },
        { "Vocals/Warm Echo", false },
        { "Dark Tape", false },
        { "Long Plate", true },
    };

    const auto presets = ProductPaths::presetsFolder();

    for (const auto& [path, reverbFirst] : fixtures)
    {
        const auto file = presets.getChildFile (juce::String (path) + Globals::PresetExtention);
        const auto folder = file.getParentDirectory();
        setParameter (processor, PluginProcessor::pModuleOrderBtn, reverbFirst ? 1.0f : 0.0f);

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);

        if ((! folder.isDirectory() && PresetFiles::createFolder (folder) != PresetFiles::Result::done)
            || PresetFiles::writeNewPreset (file, blob) != PresetFiles::Result::done)
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return false;
        }
    }

    setParameter (processor, PluginProcessor::pModuleOrderBtn, 0.0f);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    // The processor writes its Default preset: never into the real home.
    if (! testsupport::enterRunnerTempHome())
        return 2;

    testsupport::installHeadlessApplication ("quillmoor_screenshot");
    juce::ScopedJuceInitialiser_GUI juceInit;

    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        std::fprintf (stderr, "no display: run under xvfb-run\n");
        return 1;
    }

    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    bool ok = true;
    {
        PluginProcessor processor;
        processor.prepareToPlay (48000.0, 512);

        if (! writeFixturePresets (processor))
            return 1;

        // The virtual display starts with the pointer at its centre, over a knob whose value box
        // would show on hover: park it in the far corner, outside the window.
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
        juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));

        const auto presetFile = ProductPaths::presetsFolder().getChildFile ("Vocals/Warm Echo" + Globals::PresetExtention);

        for (const auto& [width, height, suffix] : { std::make_tuple (1001, 609, ""), std::make_tuple (2002, 1218, "-2002") })
        {
            PluginEditor editor (processor);
            editor.setTopLeftPosition (20, 20);
            editor.setSize (width, height);
            editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor.setVisible (true);
            settle (1500);

            if (editor.getWidth() != width || editor.getHeight() != height)
            {
                std::fprintf (stderr, "the display is too small for %d x %d\n", width, height);
                return 1;
            }

            holdStill (editor);
            settle (100);
            ok = shoot (editor, folder, juce::String ("editor-order-off") + suffix) && ok;

            // Changed once the browser's hold-off has ended, the order shows the modified marker
            // at the processor's next marking tick, up to a second later: by timers, which a busy
            // machine runs late, so waited for rather than timed.
            testsupport::runMessageLoopUntil ([&] {
                return processor.isTimerRunning (0);
            });
            setParameter (processor, PluginProcessor::pModuleOrderBtn, 1.0f);
            testsupport::runMessageLoopUntil ([&] {
                return processor.redDotShown.load();
            });
            holdStill (editor);
            settle (100);
            ok = shoot (editor, folder, juce::String ("editor-order-on") + suffix) && ok;
            setParameter (processor, PluginProcessor::pModuleOrderBtn, 0.0f);
            settle (300);

            auto& browser = editor.pluginGUI.presetManager;
            browser.loadPresetIntoProcessor (presetFile);
            browser.presetNameButton.triggerClick(); // opens the browser at the current preset, as a user does

            // The editor follows the load on its next tick and presses Reset, which lets go 300 ms on.
            auto& gui = editor.pluginGUI;
            testsupport::runMessageLoopUntil ([&] {
                return browser.presetJustLoaded == 0 && ! gui.resetLAF.isTimerRunning (LAFs::ButtonLAF::autoResetTimerId)
                    && ! gui.resetButton.getToggleState();
            });
            holdStill (editor);
            settle (100);
            ok = shoot (editor, folder, juce::String ("editor-browser") + suffix) && ok;

            browser.setPMVisibility (false);
            editor.removeFromDesktop();
        }
    }

    return ok ? 0 : 1;
}
