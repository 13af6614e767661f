/*
 * Checks the delay panel against a live processor. It covers control bounds at a 410 x 609 and an
 * 820 x 1218 panel size, and the knob names that match parameter ids. It also covers the two-way
 * link between knobs and parameters, and the step buttons and tempo lock that write regen and
 * clock rate. The rest checks the delay-time label, the box suffixes and the power mask. Each test
 * builds its own processor and panel, then drains the message loop or calls a timer callback by id
 * before checking, so asynchronous updates have arrived.
 */
#include "PanelTestSupport.h"

#include "editor/K482GUI.h"

using namespace paneltest;

namespace
{
// Holds a getter rather than a component pointer, so a row names a control without being bound to
// one panel instance.
struct Row
{
    const char* name;
    std::function<juce::Component&(K482GUI&)> control;
    juce::Rectangle<int> atHalf;      // panel 410 x 609, as in a 1001 x 609 window
    juce::Rectangle<int> atReference; // panel 820 x 1218
};

// Resizes first and reads afterwards, so the rectangle is the layout for w x h; the panel keeps
// that size once this returns.
juce::Rectangle<int> boundsAt (K482GUI& panel, int w, int h, juce::Component& c)
{
    panel.setSize (w, h);
    return c.getBounds();
}
} // namespace

TEST (DelayPanel, LayoutAtBothSizes)
{
    PluginProcessor processor;
    K482GUI panel (processor);

    // Every atHalf value here is its reference value halved and rounded down, e.g. clock unit 219,
    // 282, 75, 77 gives 109, 141, 37, 38; when a control moves, edit both columns together.
    const Row rows[] = {
        { "mask", [] (K482GUI& p) -> juce::Component& {
             return p.moduleMask;
         },
          { 8, 57, 394, 543 },
          { 16, 115, 789, 1086 } },
        { "power", [] (K482GUI& p) -> juce::Component& {
             return p.powerButton;
         },
          { 88, 30, 32, 32 },
          { 177, 61, 64, 64 } },
        { "clock rate", [] (K482GUI& p) -> juce::Component& {
             return p.clockRateSlider;
         },
          { 34, 102, 75, 92 },
          { 69, 205, 151, 185 } },
        { "clock unit", [] (K482GUI& p) -> juce::Component& {
             return p.clockUnitButton;
         },
          { 109, 141, 37, 38 },
          { 219, 282, 75, 77 } },
        { "time sign box, list included", [] (K482GUI& p) -> juce::Component& {
             return p.timeSignBox;
         },
          { 166, 105, 55, 148 },
          { 333, 210, 110, 296 } },
        { "offset L, stereo", [] (K482GUI& p) -> juce::Component& {
             return p.offsetLSlider;
         },
          { 205, 57, 40, 42 },
          { 410, 115, 80, 85 } },
        { "offset R, stereo", [] (K482GUI& p) -> juce::Component& {
             return p.offsetRSlider;
         },
          { 240, 57, 40, 42 },
          { 480, 115, 80, 85 } },
        { "regen", [] (K482GUI& p) -> juce::Component& {
             return p.regenSlider;
         },
          { 158, 192, 102, 125 },
          { 316, 384, 204, 250 } },
        { "regen step 0", [] (K482GUI& p) -> juce::Component& {
             return *p.regenButtons[0];
         },
          { 165, 297, 17, 17 },
          { 331, 594, 35, 35 } },
        { "regen step 5 is wider", [] (K482GUI& p) -> juce::Component& {
             return *p.regenButtons[5];
         },
          { 198, 167, 19, 17 },
          { 397, 334, 39, 35 } },
        { "tap pad", [] (K482GUI& p) -> juce::Component& {
             return p.tapPad;
         },
          { 45, 221, 54, 45 },
          { 91, 442, 109, 90 } },
        { "sat meter", [] (K482GUI& p) -> juce::Component& {
             return p.satMeter;
         },
          { 145, 354, 125, 119 },
          { 291, 708, 251, 238 } },
        { "output", [] (K482GUI& p) -> juce::Component& {
             return p.outputSlider;
         },
          { 336, 467, 56, 130 },
          { 672, 934, 113, 260 } },
        { "label", [] (K482GUI& p) -> juce::Component& {
             return p.delayTimeLabel;
         },
          { 190, 130, 65, 17 },
          { 380, 260, 130, 35 } },
    };

    // Each row switches the size back and forth, so from the second row on, each size is checked
    // right after a layout at the other size; bounds left over from the previous size would fail.
    for (const auto& row : rows)
    {
        EXPECT_EQ (boundsAt (panel, 410, 609, row.control (panel)), row.atHalf) << row.name;
        EXPECT_EQ (boundsAt (panel, 820, 1218, row.control (panel)), row.atReference) << row.name;
    }

    // The step buttons run along the knob's printed scale.
    const juce::Point<int> steps[] = { { 331, 594 }, { 281, 539 }, { 258, 471 }, { 277, 401 }, { 326, 346 }, { 397, 334 }, { 473, 346 }, { 524, 399 }, { 544, 469 }, { 524, 539 }, { 475, 596 } };
    // The loop above ended at 820 x 1218, so these are reference-size positions; entries 0 and 5
    // repeat the table rows for those steps.
    for (int n = 0; n < 11; ++n)
        EXPECT_EQ (panel.regenButtons[n]->getPosition(), steps[n]) << n;

    // Drag extents by look-and-feel type at the reference size.
    EXPECT_EQ (panel.clockRateSlider.getMouseDragSensitivity(), 240);
    // These extents are checked only at the reference size left by the layout loop.
    EXPECT_EQ (panel.regenSlider.getMouseDragSensitivity(), 325);
    EXPECT_EQ (panel.offsetLSlider.getMouseDragSensitivity(), 170);
    EXPECT_EQ (panel.hpfSlider.getMouseDragSensitivity(), 208);
}

TEST (DelayPanel, OneChannelTrackMovesTheLeftOffsetAndHidesTheRight)
{
    PluginProcessor processor;
    // The bus layout is switched to mono before the panel is constructed and sized, so the first
    // layout already sees one channel.
    makeMono (processor);
    K482GUI panel (processor);
    panel.setSize (820, 1218);

    // In mono the left offset knob takes the right knob's stereo bounds (480, 115, 80, 85), and
    // the right knob gets empty bounds.
    EXPECT_EQ (panel.offsetLSlider.getBounds(), juce::Rectangle<int> (480, 115, 80, 85));
    EXPECT_TRUE (panel.offsetRSlider.getBounds().isEmpty());
}

TEST (DelayPanel, ControlsAreBoundAndNamedForDisabling)
{
    PluginProcessor processor;
    K482GUI panel (processor);

    // Each bound knob is named after its parameter id; the editor finds a control's parameter
    // index through that name, as the editor test shows for regen.
    const std::pair<MSlider*, juce::String> named[] = {
        { &panel.offsetLSlider, PluginProcessor::pK482_offsetLSldr },
        { &panel.offsetRSlider, PluginProcessor::pK482_offsetRSldr },
        { &panel.textureSlider, PluginProcessor::pK482_BBDSldr },
        { &panel.modDepthSlider, PluginProcessor::pK482_modDepthSldr },
        { &panel.satSlider, PluginProcessor::pK482_satSldr },
        { &panel.hpfSlider, PluginProcessor::pK482_hpfSldr },
        { &panel.bwSlider, PluginProcessor::pK482_bwSldr },
        { &panel.lpfSlider, PluginProcessor::pK482_lpfSldr },
    };
    for (const auto& [knob, id] : named)
        EXPECT_EQ (knob->getName(), id);
    EXPECT_TRUE (panel.clockRateSlider.getName().isEmpty());
    EXPECT_EQ (panel.regenButtons.size(), 11);
    EXPECT_EQ (panel.regenButtons[10]->getName(), "k482regen10btn");

    // A host change reaches the knob, a knob change the parameter.
    setPlain (processor, PluginProcessor::pK482_modRateSldr, 3.0f);
    // No message loop runs between the parameter write and the read, so the host-to-knob update
    // must happen synchronously here.
    EXPECT_FLOAT_EQ ((float) panel.modRateSlider.getValue(), 3.0f);
    // sendNotificationSync makes the knob-to-parameter write complete inside setValue, so the
    // plain value can be read at once.
    panel.mixSlider.setValue (40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK482_mixSldr), 40.0f);
}

TEST (DelayPanel, RegenStepButtonsSetRegen)
{
    PluginProcessor processor;
    K482GUI panel (processor);

    // The order 10, 0, 5 makes every click move regen away from the previous value, so a click
    // that wrote nothing would fail.
    for (int step : { 10, 0, 5 })
    {
        panel.buttonClicked (panel.regenButtons[step]);
        runMessageLoop();
        EXPECT_NEAR (plain (processor, PluginProcessor::pK482_regenSldr), (float) step, 1.0e-4f) << step;
        // A step button acts as a momentary trigger: its toggle state is off again after the
        // click.
        EXPECT_FALSE (panel.regenButtons[step]->getToggleState());
    }
}

TEST (DelayPanel, RythmSuffixesKeepTheSelectedNoteValue)
{
    PluginProcessor processor;
    K482GUI panel (processor);
    // Selecting index 3 first lets each rythm case check that changing the suffix keeps that
    // selection.
    setPlain (processor, PluginProcessor::pK482_timeSignBox, 3.0f); // "1/8"
    runMessageLoop();

    // Rythm 1 appends " D", 2 appends " T" and 0 appends nothing; the last case checks that plain
    // names come back after two suffixed ones.
    const std::pair<float, const char*> cases[] = { { 1.0f, " D" }, { 2.0f, " T" }, { 0.0f, "" } };
    for (const auto& [rythm, suffix] : cases)
    {
        setPlain (processor, PluginProcessor::pK482_rythmSldr, rythm);
        runMessageLoop();

        // All seven entries are compared, not only the selected one, so any entry that kept an old
        // suffix fails.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (panel.timeSignBox.items[i]->getButtonText(), Globals::TimeSigns[i] + suffix);
        EXPECT_EQ (panel.timeSignBox.selectedIndex, 3);
        EXPECT_EQ (panel.timeSignBox.header.getButtonText(), juce::String ("1/8") + suffix);
        EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK482_timeSignBox), 3.0f);
    }

    // The default division is marked.
    EXPECT_EQ (panel.timeSignBox.items[2]->findColour (juce::TextButton::textColourOffId), juce::Colours::orange);
}

TEST (DelayPanel, DelayTimeLabelByUnitTempoAndDivision)
{
    struct Case
    {
        bool ms;
        float clockRate;
        float division;
        const char* text;
    };
    // Division 3 is 1/8 (see the rythm test). At 120 bpm the ms case is half of a 500 ms beat, 250
    // ms, and the bpm case doubles the rate to 240. Division 2 gives 500 ms at 120 and leaves 90
    // bpm as it is.
    const Case cases[] = {
        { true, 120.0f, 3.0f, "250.0 ms" },
        { false, 120.0f, 3.0f, "240.0 bpm" },
        { true, 120.0f, 2.0f, "500.0 ms" },
        { false, 90.0f, 2.0f, "90.0 bpm" },
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case keeps extraStateChanged from carrying over from an earlier
        // case.
        PluginProcessor processor;
        K482GUI panel (processor);
        setPlain (processor, PluginProcessor::pK482_clockRateSldr, c.clockRate);
        setPlain (processor, PluginProcessor::pK482_timeSignBox, c.division);
        // sendNotificationSync runs the button's listener inside setToggleState, which writes the
        // unit into the extra state.
        panel.clockUnitButton.setToggleState (c.ms, juce::sendNotificationSync);

        EXPECT_EQ (panel.delayTimeText(), c.text);
        EXPECT_EQ ((bool) processor.getEXTRAState (Globals::pClockRateUnitBtn, Globals::pEXTRATree), c.ms);
        // The switch starts off, so only turning it on counts as a change; setting it off leaves
        // the flag false.
        EXPECT_EQ (processor.extraStateChanged.load(), c.ms) << "the switch only reports a change";
    }

    // A stored unit is picked up when the panel opens.
    PluginProcessor processor;
    processor.setEXTRAState (true, Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    K482GUI panel (processor);
    EXPECT_TRUE (panel.clockUnitButton.getToggleState());
}

TEST (DelayPanel, LockToDawFollowsTheHostTempo)
{
    struct Case
    {
        double hostBpm;
        double knob;
    };
    const Case cases[] = {
        { 123.45, 123.5 }, // the knob's 0.1 step
        { 11.0, 20.0 },    // no tempo from the host yet: the knob's minimum
    };

    for (const auto& c : cases)
    {
        PluginProcessor processor;
        K482GUI panel (processor);
        // Set before the lock is switched on, so the lock applies this tempo.
        processor.hostBpm = c.hostBpm;

        setPlain (processor, PluginProcessor::pK482_lockToDawBtn, 1.0f);
        runMessageLoop();
        EXPECT_FALSE (panel.clockRateSlider.isEnabled());
        EXPECT_DOUBLE_EQ (panel.clockRateSlider.getValue(), c.knob);
        // The locked value is stored in the parameter as well, not only shown on the knob.
        EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK482_clockRateSldr), (float) c.knob);

        // A tap moves the knob; the next tick puts the host tempo back.
        panel.clockRateSlider.setValue (200.0, juce::sendNotificationSync);
        // Timer id 0 is the tick that puts the host tempo back; calling it directly avoids waiting
        // for the real timer.
        panel.timerCallback (0);
        runMessageLoop();
        EXPECT_DOUBLE_EQ (panel.clockRateSlider.getValue(), c.knob);

        // Unlocking enables the knob again but leaves it at the locked value.
        setPlain (processor, PluginProcessor::pK482_lockToDawBtn, 0.0f);
        EXPECT_TRUE (panel.clockRateSlider.isEnabled());
        EXPECT_DOUBLE_EQ (panel.clockRateSlider.getValue(), c.knob);
    }
}

TEST (DelayPanel, LabelFadesInOnRythmPressShiftAndBoxChoice)
{
    PluginProcessor processor;
    K482GUI panel (processor);
    panel.setSize (820, 1218);
    // Reports whether the label's fade timer 0 is running, then stops it, so each check sees only
    // what the last call started.
    auto labelShown = [&] {
        const bool fading = panel.delayTimeLabel.isTimerRunning (0);
        panel.delayTimeLabel.stopTimer (0);
        return fading;
    };

    // With no keys held and the pointer over nothing, the tick must not start the fade.
    injectPointer (panel, {}, {});
    panel.timerCallback (0);
    EXPECT_FALSE (labelShown());

    // Shift over the box's full area, list included, keeps the label up.
    panel.lastMouseX = 340;
    panel.lastMouseY = 500;
    injectPointer (panel, juce::ModifierKeys::shiftModifier, {});
    panel.timerCallback (0);
    EXPECT_TRUE (labelShown());
    panel.lastMouseY = 600;
    panel.timerCallback (0);
    EXPECT_FALSE (labelShown());

    injectPointer (panel, {}, { &panel.rythmSlider });
    // A press while the pointer is over the rythm knob starts the fade by itself, without a timer
    // tick.
    panel.mouseDown (pressOn (panel.rythmSlider));
    EXPECT_TRUE (labelShown());

    // A choice shows it only once the box's header has been clicked.
    panel.comboBoxChanged (&panel.timeSignBox);
    EXPECT_FALSE (labelShown());
    // headerClicked records a click on the header; a box change starts the fade only once it is
    // set.
    panel.timeSignBox.headerClicked = 1;
    panel.comboBoxChanged (&panel.timeSignBox);
    EXPECT_TRUE (labelShown());
}

TEST (DelayPanel, MaskFollowsPowerWithinOneTick)
{
    PluginProcessor processor;
    K482GUI panel (processor);
    // A new processor starts powered on, so the mask is fully transparent.
    EXPECT_EQ (panel.moduleMask.getAlpha(), 0.0f);

    setPlain (processor, PluginProcessor::pK482_powerBtn, 0.0f);
    // A single tick of timer id 4 takes the mask all the way to about 0.5, not part of the way.
    panel.timerCallback (4);
    EXPECT_NEAR (panel.moduleMask.getAlpha(), 0.5f, 0.003f);

    setPlain (processor, PluginProcessor::pK482_powerBtn, 1.0f);
    panel.timerCallback (4);
    EXPECT_EQ (panel.moduleMask.getAlpha(), 0.0f);
}
