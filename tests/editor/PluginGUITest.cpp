/*
 * Tests the main plugin panel against a real processor. Each test builds a PluginProcessor and a
 * PluginGUI, or in the bypass test the editor the processor creates, then drives it through
 * setPlain, the panel's buttons or injected pointer state, and reads back bounds, alpha, toggle
 * states, EXTRA entries and processor fields. Several tests call timerCallback with an id
 * directly, so the panel's periodic refresh runs at a known moment. Where an effect arrives later,
 * the test pumps the message loop before checking. The bypass test also collects snapshots of the
 * button into one image and writes PNGs through the test support.
 */
#include "PanelTestSupport.h"

#include "editor/PluginEditor.h"
#include "editor/PluginGUI.h"
#include "resources/ImageStore.h"
#include "resources/Resources.h"
#include "state/ProductPaths.h"
#include "support/ComponentRender.h"
#include "support/MessageLoop.h"

#include <thread>

using namespace paneltest;

namespace
{
// The chord the disable tests hold; the steps below show that Alt alone does not disable a control
// and that an added Shift changes nothing.
const juce::ModifierKeys disablingKeys { juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier };

// The component's own alpha, which the dimming tests compare with 115/255 or 128/255.
float alphaLevel (const juce::Component& c) { return c.getAlpha(); }

// setTypeOfNextNewPlugin sets the wrapper type that the next constructed processor takes.
// Resetting it to wrapperType_Undefined right after construction keeps processors built later in
// other tests from taking the same type.
std::unique_ptr<PluginProcessor> processorOfWrapper (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** A left click at the centre of a control, through the window's peer as the window system
    delivers it. */
void clickThroughPeer (juce::Component& window, juce::Component& control)
{
    auto* peer = window.getPeer();
    // ASSERT_NE returns from this void helper when it fails, so a window that is not on the
    // desktop, and so has no peer, gets no events.
    ASSERT_NE (peer, nullptr);
    // The peer takes positions relative to its own window, so the control's centre is converted
    // into window coordinates first.
    const auto at = window.getLocalPoint (&control, control.getLocalBounds().getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();

    // A press carrying the left-button flag, then a release with no modifiers stamped 50 ms later,
    // makes one click.
    for (const auto& [keys, time] : { std::pair { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), now },
                                      std::pair { juce::ModifierKeys(), now + 50 } })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, keys, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
}
} // namespace

// Expected rectangles are x, y, width, height at 1001x609 and at exactly twice that size. Some 2x
// values are one more than twice the 1x value: the preset browser's width goes from 600 to 1201,
// not 1200.
TEST (MainPanel, LayoutAtReferenceAndDoubleSize)
{
    PluginProcessor processor;
    PluginGUI gui (processor);

    struct Row
    {
        const char* name;
        juce::Component* control;
        juce::Rectangle<int> at1x, at2x;
    };
    // The empty rectangles mean the window size button keeps zero bounds at both sizes.
    const Row rows[] = {
        { "preset browser", &gui.presetManager, { 200, 4, 600, 304 }, { 400, 8, 1201, 609 } },
        { "delay panel", &gui.delayPanel, { 1, 0, 410, 609 }, { 2, 0, 820, 1218 } },
        { "reverb panel", &gui.reverbPanel, { 411, 0, 410, 609 }, { 822, 0, 820, 1218 } },
        { "bypass", &gui.bypassButton, { 2, 4, 30, 19 }, { 5, 8, 60, 38 } },
        { "noise switch", &gui.noiseButton, { 112, 4, 31, 19 }, { 224, 8, 63, 38 } },
        { "mix type", &gui.mixTypeSlider, { 833, 4, 63, 19 }, { 1667, 8, 126, 38 } },
        { "ducking position box", &gui.duckingPosBox, { 950, 227, 50, 92 }, { 1900, 455, 100, 185 } },
        { "ducking threshold", &gui.duckingThresholdSlider, { 871, 264, 75, 92 }, { 1743, 529, 151, 185 } },
        { "reset", &gui.resetButton, { 827, 175, 45, 45 }, { 1655, 350, 90, 90 } },
        { "sat", &gui.satSlider, { 836, 477, 58, 80 }, { 1673, 955, 116, 160 } },
        { "io meter", &gui.ioMeter, { 835, 577, 150, 17 }, { 1670, 1155, 300, 35 } },
        { "meter mode switch", &gui.ioMeterModeButton, { 845, 561, 135, 32 }, { 1691, 1122, 270, 65 } },
        { "animation", &gui.animationStrip, { 817, 26, 184, 195 }, { 1634, 52, 368, 391 } },
        { "window size button stays unplaced", &gui.windowSizeButton, {}, {} },
    };

    for (const auto& row : rows)
    {
        // The previous row left the panel at 2x, so every row resizes down to 1x and back up and
        // sees both layouts in turn.
        gui.setSize (1001, 609);
        EXPECT_EQ (row.control->getBounds(), row.at1x) << row.name;
        gui.setSize (2002, 1218);
        EXPECT_EQ (row.control->getBounds(), row.at2x) << row.name;
    }

    // Read at 2x, where the table above gives the threshold slider a height of 185; 185 x 1.3 is
    // 240.5 and the expected value is 240.
    EXPECT_EQ (gui.duckingThresholdSlider.getMouseDragSensitivity(), 240); // 185 x 1.3
    EXPECT_EQ (gui.duckingRatioSlider.getMouseDragSensitivity(), 208);     // 260 x 0.8
    // The info dump button is never added to the panel.
    EXPECT_EQ (gui.infoDumpButton.getParentComponent(), nullptr);
    // The sat knob carries its parameter id as its component name, which the Alt+Cmd test relies
    // on when it disables that knob.
    EXPECT_EQ (gui.satSlider.getName(), PluginProcessor::pK486_inputSatSldr);
}

// Flipping pModuleOrderBtn swaps the x positions of the delay and reverb panels (1 and 411) and of
// the two indicator areas (287.5 and 696), and changes the background. chainIndicatorFrames goes
// from (0, 1) to (1, 0), and it reads (0, 0) with pParalelBtn on, and again after pParalelBtn is
// back off with pK485_powerBtn off.
TEST (MainPanel, ModuleOrderSwapsPanelsBackgroundAndIndicators)
{
    PluginProcessor processor;
    PluginGUI gui (processor);
    gui.setSize (1001, 609);
    // The store finishes its work before the first paint, so the background comparisons below see
    // the store's final images.
    ImageStore::finishAll();

    // Paints into a throwaway image; only paint's effect on backgroundImage and the indicator
    // areas is checked.
    auto paintOnce = [&] {
        juce::Image image (juce::Image::ARGB, gui.getWidth(), gui.getHeight(), true);
        juce::Graphics g (image);
        gui.paint (g);
    };
    // The store's own images, which are decoded by now and so handed over at once.
    auto stored = [] (const char* data, int size) {
        juce::Image image;
        ImageStore::fetchInto ({ data, size }, image, nullptr);
        return image;
    };
    const auto orderOff = stored (BinaryData::temp_binary_data_3, BinaryData::temp_binary_data_3Size);
    const auto orderOn = stored (BinaryData::temp_binary_data_7, BinaryData::temp_binary_data_7Size);
    ASSERT_TRUE (orderOff.isValid() && orderOn.isValid());

    paintOnce();
    // juce::Image equality compares the shared pixel data, so this passes only if paint picked up
    // the very image the store handed out.
    EXPECT_TRUE (gui.backgroundImage == orderOff);
    EXPECT_FLOAT_EQ (gui.bbdIndicatorArea.getX(), 287.5f);
    EXPECT_FLOAT_EQ (gui.revIndicatorArea.getX(), 696.0f);
    EXPECT_EQ (gui.chainIndicatorFrames(), std::make_pair (0, 1)); // the reverb runs second

    setPlain (processor, PluginProcessor::pModuleOrderBtn, 1.0f);
    paintOnce();
    EXPECT_TRUE (gui.backgroundImage == orderOn);
    EXPECT_EQ (gui.delayPanel.getX(), 411);
    EXPECT_EQ (gui.reverbPanel.getX(), 1);
    EXPECT_FLOAT_EQ (gui.bbdIndicatorArea.getX(), 696.0f);
    EXPECT_FLOAT_EQ (gui.revIndicatorArea.getX(), 287.5f);
    EXPECT_EQ (gui.chainIndicatorFrames(), std::make_pair (1, 0));

    // In parallel mode neither indicator frame is lit.
    setPlain (processor, PluginProcessor::pParalelBtn, 1.0f);
    EXPECT_EQ (gui.chainIndicatorFrames(), std::make_pair (0, 0));
    setPlain (processor, PluginProcessor::pParalelBtn, 0.0f);
    setPlain (processor, PluginProcessor::pK485_powerBtn, 0.0f);
    EXPECT_EQ (gui.chainIndicatorFrames(), std::make_pair (0, 0));

    // A stored order is shown when the panel opens.
    PluginGUI reopened (processor);
    // The new panel is checked without any paint, so the background must already be chosen when it
    // is constructed.
    EXPECT_TRUE (reopened.backgroundImage == orderOn);
}

// The knob under the pointer moves away with its panel: its value box must not fade in and out
// at the knob's new place.
TEST (MainPanel, ModuleOrderSwapHidesTheValueBoxesOfTheMovedKnobs)
{
    PluginProcessor processor;
    PluginGUI gui (processor);
    gui.setSize (1001, 609);
    gui.createComponentSnapshot (gui.getLocalBounds()); // binds the look-and-feels

    struct Hovered
    {
        LAFs::SliderLAF& laf;
        juce::Slider& knob;
    };
    const Hovered knobs[] = { { gui.delayPanel.clockRateLAF, gui.delayPanel.clockRateSlider },
                              { gui.reverbPanel.decayLAF, gui.reverbPanel.decaySlider } };

    // Swapping to 1 and then back to 0 covers the move in both directions.
    for (const float order : { 1.0f, 0.0f })
    {
        for (const auto& k : knobs)
        {
            // The box is made visible first, by entering the knob and firing the fade-in timer by
            // hand, so the zero alpha checked later can only come from the swap.
            ASSERT_NE (k.laf.textBox, nullptr);
            k.laf.mouseEnter (pressOn (k.knob));
            k.laf.timerCallback (LAFs::SliderLAF::fadeInTimerId);
            ASSERT_GT (k.laf.textBox->getAlpha(), 0.0f);
        }

        // After the swap each box must be fully transparent, not editable on a single click, and
        // have none of its three timers running.
        setPlain (processor, PluginProcessor::pModuleOrderBtn, order);

        for (const auto& k : knobs)
        {
            EXPECT_EQ (k.laf.textBox->getAlpha(), 0.0f) << order;
            EXPECT_FALSE (k.laf.textBox->isEditableOnSingleClick());
            for (const int timer : { LAFs::SliderLAF::fadeInTimerId, LAFs::SliderLAF::fadeOutTimerId, LAFs::SliderLAF::holdTimerId })
                EXPECT_FALSE (k.laf.isTimerRunning (timer)) << order << " timer " << timer;
        }
    }
}

// The two sides keep serialized states in abSlotA and abSlotB. A switch stores the current state
// into the side being left and applies the other side's slot only if that slot is not empty. The
// preset name and window width EXTRA entries travel with each side.
TEST (MainPanel, ABSwitchKeepsTwoStates)
{
    PluginProcessor processor;
    PluginGUI gui (processor);
    processor.setEXTRAState ("A preset", Globals::pPresetName, Globals::pEXTRATree);
    processor.setEXTRAState (1200, Globals::pWindowWidth, Globals::pEXTRATree);
    setPlain (processor, PluginProcessor::pK482_mixSldr, 30.0f);

    // First switch: side A takes the current state; the empty side B applies nothing.
    gui.abButton.setToggleState (true, juce::sendNotificationSync);
    // abSide is 1 while the button is on (side B) and 0 while it is off (side A).
    EXPECT_EQ (processor.abSide, 1);
    EXPECT_GT (processor.abSlotA.getSize(), 0u);
    EXPECT_EQ (processor.abSlotB.getSize(), 0u);
    EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK482_mixSldr), 30.0f);

    // Side B gets its own sound and EXTRA entries.
    setPlain (processor, PluginProcessor::pK482_mixSldr, 70.0f);
    processor.setEXTRAState ("B preset", Globals::pPresetName, Globals::pEXTRATree);
    processor.setEXTRAState (1400, Globals::pWindowWidth, Globals::pEXTRATree);

    gui.abButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (processor.abSide, 0);
    EXPECT_GT (processor.abSlotB.getSize(), 0u);
    EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK482_mixSldr), 30.0f);
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "A preset");
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1200);

    gui.abButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK482_mixSldr), 70.0f);
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "B preset");

    // A reopened panel shows the side in the processor.
    PluginGUI reopened (processor);
    EXPECT_TRUE (reopened.abButton.getToggleState());
}

// Three files holding the default state are written into a subfolder of the presets folder, so the
// browser has a real "Lead" file to find and select. The folder is deleted at the end.
TEST (MainPanel, ABSwitchShowsThePresetOfTheAppliedStateAndPressesReset)
{
    const auto folder = ProductPaths::presetsFolder().getChildFile ("AB Sub");
    ASSERT_TRUE (folder.createDirectory());
    PluginProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    for (auto name : { "Alpha", "Lead", "Zeta" })
        ASSERT_TRUE (folder.getChildFile (juce::String (name) + Globals::PresetExtention).replaceWithData (blob.getData(), blob.getSize()));

    PluginGUI gui (processor);
    processor.setEXTRAState ("AB Sub/Lead", Globals::pPresetName, Globals::pEXTRATree);
    // The test only checks that Reset's value changes, whatever that value turns out to be.
    const float resetBefore = plain (processor, PluginProcessor::pResetBtn);

    // First switch, both slots empty: nothing applied, yet the browser follows and Reset is pressed.
    gui.abButton.setToggleState (true, juce::sendNotificationSync);
    // The browser update is checked only after the message loop has been pumped.
    runMessageLoop();
    EXPECT_EQ (gui.presetManager.listModel.directory, folder);
    // The expected row is the one the list model's own lookup gives for Lead with the preset
    // extension added.
    EXPECT_EQ (gui.presetManager.listBox.getSelectedRow(), gui.presetManager.listModel.indexOfFile (folder.getChildFile ("Lead.K480Preset")));
    EXPECT_EQ (gui.presetManager.presetJustLoaded, 1);
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "AB Sub/Lead");
    EXPECT_NE (plain (processor, PluginProcessor::pResetBtn), resetBefore);

    // A state whose name leads out of the presets folder is shown in the presets folder itself.
    processor.setEXTRAState ("../../outside/Evil", Globals::pPresetName, Globals::pEXTRATree);
    gui.abButton.setToggleState (false, juce::sendNotificationSync); // applies side A, named "AB Sub/Lead"
    gui.abButton.setToggleState (true, juce::sendNotificationSync);  // applies side B, named "../../outside/Evil"
    EXPECT_EQ (gui.presetManager.listModel.directory, ProductPaths::presetsFolder());
    // Only the last element of that path is kept as the preset name.
    EXPECT_EQ (processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString(), "Evil");

    folder.deleteRecursively();
}

// With abCopyButton switched on, the current state is copied into the slot of the side not shown;
// switching it off copies nothing, and a later A/B switch applies the copy.
TEST (MainPanel, ABCopyFillsTheHiddenSide)
{
    PluginProcessor processor;
    PluginGUI gui (processor);
    setPlain (processor, PluginProcessor::pK482_mixSldr, 25.0f);

    gui.abCopyButton.setToggleState (true, juce::sendNotificationSync); // side A shown
    EXPECT_GT (processor.abSlotB.getSize(), 0u);
    EXPECT_EQ (processor.abSlotA.getSize(), 0u);

    // The auto-reset's switch-off copies nothing.
    processor.abSlotB.reset();
    gui.abCopyButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (processor.abSlotB.getSize(), 0u);

    gui.abButton.setToggleState (true, juce::sendNotificationSync);
    // Switching to B has just stored the current state in slot A, so slot A is emptied before the
    // copy, which then has to fill it again.
    processor.abSlotA.reset();
    gui.abCopyButton.setToggleState (true, juce::sendNotificationSync); // side B shown
    EXPECT_GT (processor.abSlotA.getSize(), 0u);

    // Switching back to A now applies the copy.
    setPlain (processor, PluginProcessor::pK482_mixSldr, 90.0f);
    gui.abButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK482_mixSldr), 25.0f);
}

// timerCallback(4) is the refresh that applies dimming. A dimmed control sits at 115/255, about
// 0.45 alpha.
TEST (MainPanel, DelayPowerDimsTheDelayControlsOfTheTopStrip)
{
    PluginProcessor processor;
    PluginGUI gui (processor);
    const float dimmed = 115.0f / 255.0f;

    // The noise switch is on, yet with the delay powered off both the switch and the noise knob
    // dim.
    setPlain (processor, PluginProcessor::pK482_BBDNoiseBtn, 1.0f);
    setPlain (processor, PluginProcessor::pK482_powerBtn, 0.0f);
    gui.timerCallback (4);
    EXPECT_FLOAT_EQ (alphaLevel (gui.bbdTypeSlider), dimmed);
    EXPECT_FLOAT_EQ (alphaLevel (gui.noiseButton), dimmed);
    EXPECT_FLOAT_EQ (alphaLevel (gui.noiseSlider), dimmed);

    // Back on: the noise knob returns only with its switch on.
    setPlain (processor, PluginProcessor::pK482_BBDNoiseBtn, 0.0f);
    setPlain (processor, PluginProcessor::pK482_powerBtn, 1.0f);
    gui.timerCallback (4);
    EXPECT_FLOAT_EQ (alphaLevel (gui.bbdTypeSlider), 1.0f);
    EXPECT_FLOAT_EQ (alphaLevel (gui.noiseButton), 1.0f);
    EXPECT_FLOAT_EQ (alphaLevel (gui.noiseSlider), dimmed);

    setPlain (processor, PluginProcessor::pK482_BBDNoiseBtn, 1.0f);
    gui.timerCallback (4);
    EXPECT_FLOAT_EQ (alphaLevel (gui.noiseSlider), 1.0f);
}

// makeMono runs before the panel is built, and the dimmed, disabled state is checked with no timer
// call, so the panel reads the track layout as it is constructed.
TEST (MainPanel, MonoTrackDimsStereoControlsAndToastsOnClick)
{
    PluginProcessor processor;
    makeMono (processor);
    PluginGUI gui (processor);
    gui.setSize (1001, 609);
    auto& offsetR = gui.delayPanel.offsetRSlider;
    auto& pingPong = gui.delayPanel.ppTypeSlider;

    EXPECT_TRUE (gui.isMonoTrack());
    for (auto* c : { (juce::Component*) &offsetR, (juce::Component*) &pingPong })
    {
        EXPECT_FLOAT_EQ (c->getAlpha(), 115.0f / 255.0f);
        EXPECT_FALSE (c->isEnabled());
    }

    // A press on a disabled stereo control goes to the panel's own mouseDown. It shows the toast
    // as a child of the panel, with a message that names that control.
    gui.mouseDown (pressOn (pingPong));
    EXPECT_TRUE (gui.toast.showing);
    EXPECT_EQ (gui.toast.text, "This is a mono track. Please Insert K480 to on a stereo track to use \"Ping Pong\"");
    EXPECT_EQ (gui.toast.getParentComponent(), &gui);
    gui.mouseDown (pressOn (offsetR));
    EXPECT_EQ (gui.toast.text, "This is a mono track. Please Insert K480 to on a stereo track to use \"Right Channel Delay Offet\"");
    // The two lengths differ by 16, the difference between the quoted control names: 25 characters
    // against 9.
    EXPECT_EQ (PluginGUI::monoOffsetMessage.length(), 96);
    EXPECT_EQ (PluginGUI::monoPingPongMessage.length(), 80);

    // Both readouts show the left channel.
    processor.inputRmsLevelL.setCurrentAndTargetValue (-20.0);
    processor.inputRmsLevelR.setCurrentAndTargetValue (-40.0);
    // In mono the input readout takes the left level of -20 and ignores the right's -40.
    EXPECT_FLOAT_EQ (gui.ioMeter.inputRmsSource(), -20.0f);
}

TEST (MainPanel, StereoTrackRestoresStereoControlsAndShowsNoToast)
{
    PluginProcessor processor;
    PluginGUI gui (processor);
    auto& offsetR = gui.delayPanel.offsetRSlider;

    // The control is dimmed and disabled by hand, so the refresh must be what restores it on a
    // stereo track.
    offsetR.setAlpha (0.45f);
    offsetR.setEnabled (false);
    gui.timerCallback (4);
    EXPECT_FLOAT_EQ (offsetR.getAlpha(), 1.0f);
    EXPECT_TRUE (offsetR.isEnabled());

    gui.mouseDown (pressOn (offsetR));
    EXPECT_FALSE (gui.toast.showing);

    processor.inputRmsLevelL.setCurrentAndTargetValue (-20.0);
    processor.inputRmsLevelR.setCurrentAndTargetValue (-40.0);
    // On stereo the readout gives -30, halfway between -20 and -40.
    EXPECT_FLOAT_EQ (gui.ioMeter.inputRmsSource(), -30.0f);
}

// Each step injects the held keys and the component under the pointer, then runs the refresh.
// Alt+Cmd over offsetL disables it: its parameter reads false, it is disabled and its alpha drops
// to 128/255. It stays that way while either key is held, even once the pointer has left, until
// both keys are up. offsetR is never affected.
TEST (MainPanel, AltCmdDisablesTheControlUnderThePointerUntilReleased)
{
    PluginProcessor processor;
    PluginGUI gui (processor);
    auto& offsetL = gui.delayPanel.offsetLSlider;
    auto& offsetR = gui.delayPanel.offsetRSlider;
    const auto offId = PluginProcessor::pK482_offsetLSldr;

    struct Step
    {
        const char* what;
        juce::ModifierKeys keys;
        bool pointerOnOffsetL;
        bool disabledAfter;
    };
    const Step steps[] = {
        { "keys without the pointer on it", disablingKeys, false, false },
        { "the pointer without the keys", {}, true, false },
        { "Alt alone", juce::ModifierKeys::altModifier, true, false },
        { "keys and pointer", disablingKeys, true, true },
        { "Shift does not matter", disablingKeys.withFlags (juce::ModifierKeys::shiftModifier), false, true },
        { "one key still held freezes", juce::ModifierKeys::altModifier, false, true },
        { "released", {}, false, false },
        { "with Shift held too", disablingKeys.withFlags (juce::ModifierKeys::shiftModifier), true, true },
        { "released again", juce::ModifierKeys::shiftModifier, true, false },
    };

    for (const auto& s : steps)
    {
        injectPointer (gui, s.keys, s.pointerOnOffsetL ? std::vector<const juce::Component*> { &offsetL } : std::vector<const juce::Component*> {});
        gui.timerCallback (4);

        // The parameter reads as the opposite of the expected disabled state.
        EXPECT_EQ (processor.getParam (offId), ! s.disabledAfter) << s.what;
        EXPECT_EQ (offsetL.isEnabled(), ! s.disabledAfter) << s.what;
        EXPECT_FLOAT_EQ (offsetL.getAlpha(), s.disabledAfter ? 128.0f / 255.0f : 1.0f) << s.what;
        EXPECT_TRUE (processor.getParam (PluginProcessor::pK482_offsetRSldr)) << s.what;
        EXPECT_TRUE (offsetR.isEnabled()) << s.what;
    }

    // The main panel's own knob, by its name.
    injectPointer (gui, disablingKeys, { &gui.satSlider });
    gui.timerCallback (4);
    EXPECT_FALSE (processor.getParam (PluginProcessor::pK486_inputSatSldr));
    injectPointer (gui, {}, {});
    gui.timerCallback (4);
    EXPECT_TRUE (processor.getParam (PluginProcessor::pK486_inputSatSldr));
}

// A stereo control disabled by the keys stays disabled after the pointer leaves. On this stereo
// track a press on it shows no toast, because that message is for mono tracks only.
TEST (MainPanel, StereoControlDisabledByKeysStaysDisabledWhileHeld)
{
    PluginProcessor processor;
    PluginGUI gui (processor);
    auto& offsetR = gui.delayPanel.offsetRSlider;

    injectPointer (gui, disablingKeys, { &offsetR });
    gui.timerCallback (4);
    injectPointer (gui, disablingKeys, {});
    gui.timerCallback (4);

    EXPECT_FALSE (processor.getParam (PluginProcessor::pK482_offsetRSldr));
    EXPECT_FALSE (offsetR.isEnabled());
    gui.mouseDown (pressOn (offsetR));
    EXPECT_FALSE (gui.toast.showing);
}

// The meter mode button's toggle is the inverse of ioMeter.mode: a stored entry of 1 gives toggle
// on and mode 0, and toggle off gives mode 1, written back to EXTRA state as a bool.
TEST (MainPanel, MeterModeAndWindowSizeReachTheHostThroughInfoDump)
{
    PluginProcessor processor;
    processor.setEXTRAState (1, Globals::pIOMeterMode, Globals::pEXTRATree);
    PluginGUI gui (processor);
    gui.setSize (1001, 609);
    EXPECT_TRUE (gui.ioMeterModeButton.getToggleState());
    EXPECT_EQ (gui.ioMeter.mode, 0);

    const float before = plain (processor, PluginProcessor::pInfoDump);
    gui.ioMeterModeButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (gui.ioMeter.mode, 1);
    EXPECT_TRUE (processor.getEXTRAState (Globals::pIOMeterMode, Globals::pEXTRATree).isBool());
    EXPECT_FALSE ((bool) processor.getEXTRAState (Globals::pIOMeterMode, Globals::pEXTRATree));

    // timerCallback(0) sends the pending EXTRA change to the host by moving pInfoDump, then clears
    // extraStateChanged.
    gui.timerCallback (0);
    runMessageLoop();
    EXPECT_NE (plain (processor, PluginProcessor::pInfoDump), before);
    EXPECT_FALSE (processor.extraStateChanged.load());

    // Nothing pending: no further pulse.
    const float after = plain (processor, PluginProcessor::pInfoDump);
    // Nothing is pending now, so pInfoDump must keep the value it had after the first pulse.
    gui.timerCallback (0);
    runMessageLoop();
    EXPECT_EQ (plain (processor, PluginProcessor::pInfoDump), after);

    // Switching this button on records the current 1001x609 size and raises both the redDotPending
    // and extraStateChanged flags.
    gui.windowSizeButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1001);
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree), 609);
    EXPECT_TRUE (processor.redDotPending.load());
    EXPECT_TRUE (processor.extraStateChanged.load());
}

// With no pIOMeterMode entry the panel starts as if the entry were false: toggle off and mode 1.
TEST (MainPanel, MissingMeterModeEntryStartsHeld)
{
    PluginProcessor processor;
    PluginGUI gui (processor);
    EXPECT_FALSE (gui.ioMeterModeButton.getToggleState());
    EXPECT_EQ (gui.ioMeter.mode, 1);
}

// Each overlay meter reads its source through valueFn: an output of 6 gives 0.75, a sat of 5 gives
// 0.5, and the ducking meter gives 0 here.
TEST (MainPanel, OverlayMetersFollowTheirSources)
{
    PluginProcessor processor;
    PluginGUI gui (processor);
    setPlain (processor, PluginProcessor::pK486_outputSldr, 6.0f);
    setPlain (processor, PluginProcessor::pK486_inputSatSldr, 5.0f);

    EXPECT_FLOAT_EQ (gui.outMeter.valueFn(), 0.75f);
    EXPECT_FLOAT_EQ (gui.satMeter.valueFn(), 0.5f);
    EXPECT_FLOAT_EQ (gui.duckingMeter.valueFn(), 0.0f);
}

// The LV2 wrapper sets Bypass from the host's enable port before every block, so there the button
// shows the host's switch and takes no click; elsewhere a click toggles Bypass.
TEST (MainPanel, BypassTakesClicksExceptInAnLv2HostWhereItShowsTheHostsSwitch)
{
    struct Case
    {
        const char* name;
        juce::AudioProcessor::WrapperType type;
        bool hostRules;
    };
    const Case cases[] = {
        { "LV2", juce::AudioProcessor::wrapperType_LV2, true },
        { "VST3", juce::AudioProcessor::wrapperType_VST3, false },
        { "Standalone", juce::AudioProcessor::wrapperType_Standalone, false },
    };
    // The strip has four 90-pixel cells. Columns 0 and 1 hold the LV2 button before and after the
    // host lights it, and columns 2 and 3 do the same for the other wrappers, so the Standalone
    // shots overwrite the VST3 ones.
    constexpr int cell = 90;
    juce::Image looks (juce::Image::ARGB, 4 * cell, 64, true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = processorOfWrapper (c.type);
        ASSERT_EQ (processor->wrapperType, c.type);
        auto* bypass = processor->apvts.getParameter (PluginProcessor::pBypassBtn);
        // If createEditor returns some other editor type, the reference dynamic_cast throws
        // std::bad_cast.
        std::unique_ptr<juce::AudioProcessorEditor> owned (processor->createEditor()); // as the wrapper asks for it
        auto& editor = dynamic_cast<PluginEditor&> (*owned);
        auto& gui = editor.pluginGUI;
        auto& button = gui.bypassButton;
        // On the desktop the editor gets a peer, which clickThroughPeer needs. Finishing the store
        // makes the snapshots show the final images.
        editor.addToDesktop (0);
        editor.setVisible (true);
        ImageStore::finishAll();

        // Snapshots the button plus a 6-pixel margin at scale 2 and draws it into the given column
        // of the strip.
        auto keepLook = [&] (int column) {
            const auto area = editor.getLocalArea (&gui, button.getBounds()).expanded (6);
            const auto shot = editor.createComponentSnapshot (area, true, 2.0f);
            juce::Graphics (looks).drawImageAt (shot, column * cell, 0);
        };

        // Under LV2 the button starts disabled and below full alpha; elsewhere it is enabled at
        // full alpha.
        EXPECT_EQ (button.isEnabled(), ! c.hostRules);
        EXPECT_EQ (alphaLevel (button) < 1.0f, c.hostRules);
        keepLook (c.hostRules ? 0 : 2);

        // Elsewhere the click turns Bypass on (1) and lights the button. Under LV2 Bypass stays 0
        // and the toast shows instead, with the same text as the tooltip.
        clickThroughPeer (editor, button);
        EXPECT_EQ (plain (*processor, PluginProcessor::pBypassBtn), c.hostRules ? 0.0f : 1.0f);
        EXPECT_EQ (button.getToggleState(), ! c.hostRules);
        EXPECT_EQ (gui.toast.showing, c.hostRules);
        if (c.hostRules)
        {
            EXPECT_EQ (gui.toast.text, PluginGUI::lv2BypassMessage);
            EXPECT_EQ (button.getTooltip(), PluginGUI::lv2BypassMessage);
            EXPECT_GT (PluginGUI::lv2BypassMessage.length(), 60); // shorter toasts keep the last long one's area
            // The PNG is written only once the toast has faded fully in; if the wait gives up, the
            // render is skipped and the test goes on.
            if (testsupport::runMessageLoopUntil ([&] {
                    return gui.toast.alpha >= 1.0f;
                }))
                testsupport::renderToPng (editor, "main-panel-bypass-lv2-toast");
        }

        // The host's switch, as the wrapper sets it on the audio thread before a block.
        for (const float hostValue : { 1.0f, 0.0f, 1.0f })
        {
            // Each value is set from a separate thread that is joined at once, so the change
            // arrives off the message thread. The button has to follow it through the message
            // loop, which is pumped until the toggle matches. The sequence ends on 1, so the next
            // click always starts from a lit button.
            std::thread ([bypass, hostValue] {
                bypass->setValueNotifyingHost (hostValue);
            }).join();
            EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] {
                return button.getToggleState() == (hostValue != 0.0f);
            }))
                << "host value " << hostValue;
        }

        // A click on the lit button switches Bypass off only where the button takes clicks.
        keepLook (c.hostRules ? 1 : 3);
        clickThroughPeer (editor, button);
        EXPECT_EQ (plain (*processor, PluginProcessor::pBypassBtn), c.hostRules ? 1.0f : 0.0f);
        EXPECT_EQ (button.getToggleState(), c.hostRules);
    }

    // Left to right: off and on as an LV2 host shows them, off and on elsewhere.
    testsupport::writePng (looks, "main-panel-bypass-lv2-and-elsewhere");
}
