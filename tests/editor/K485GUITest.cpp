/*
 * Checks the reverb panel in the same way as the delay panel: control bounds at half and reference
 * size, and plate buttons writing plate size. It also covers knob names that match parameter ids
 * and the 100 Hz spacing kept between the two filter faders. The last checks are tempo lock
 * turning one beat into pre-delay, and the rythm suffixes, pre-delay label and power mask. Each
 * test owns its processor and panel, and drains the message loop or calls a timer callback by id
 * before checking.
 */
#include "PanelTestSupport.h"

#include "editor/K485GUI.h"

using namespace paneltest;

TEST (ReverbPanel, LayoutAtBothSizes)
{
    PluginProcessor processor;
    K485GUI panel (processor);

    struct Row
    {
        const char* name;
        juce::Component* control;
        juce::Rectangle<int> atHalf, atReference;
    };
    const Row rows[] = {
        { "power", &panel.powerButton, { 121, 30, 32, 32 }, { 243, 61, 64, 64 } },
        { "pre-delay, x from 887", &panel.preDelaySlider, { 31, 102, 75, 92 }, { 63, 205, 151, 185 } },
        { "lock to DAW", &panel.lockToDawButton, { 115, 91, 45, 45 }, { 230, 183, 90, 90 } },
        { "time sign box", &panel.timeSignBox, { 163, 105, 55, 148 }, { 326, 210, 110, 296 } },
        { "decay", &panel.decaySlider, { 137, 174, 138, 155 }, { 274, 349, 277, 310 } },
        { "plate size", &panel.plateSizeSlider, { 16, 321, 108, 95 }, { 32, 642, 217, 190 } },
        { "plate 0", panel.plateButtons[0], { 24, 318, 20, 20 }, { 48, 637, 40, 40 } },
        { "plate 1", panel.plateButtons[1], { 61, 303, 20, 20 }, { 123, 607, 40, 40 } },
        { "plate 2", panel.plateButtons[2], { 97, 318, 20, 20 }, { 194, 637, 40, 40 } },
        { "sat meter", &panel.satMeter, { 142, 354, 125, 119 }, { 285, 708, 251, 238 } },
        { "output", &panel.outputSlider, { 333, 467, 57, 130 }, { 666, 934, 114, 260 } },
        { "tap pad", &panel.tapPad, { 43, 221, 54, 45 }, { 87, 442, 109, 90 } },
        { "label", &panel.preDelayLabel, { 190, 130, 65, 17 }, { 380, 260, 130, 35 } },
        { "mask", &panel.moduleMask, { 8, 57, 394, 543 }, { 16, 115, 789, 1086 } },
    };

    // Resizing inside the loop means each size is checked right after a layout at the other size.
    for (const auto& row : rows)
    {
        panel.setSize (410, 609);
        EXPECT_EQ (row.control->getBounds(), row.atHalf) << row.name;
        panel.setSize (820, 1218);
        EXPECT_EQ (row.control->getBounds(), row.atReference) << row.name;
    }

    // These extents are read at the reference size the loop ended on; plate size's 217 x 0.5 =
    // 108.5 gives 108.
    EXPECT_EQ (panel.decaySlider.getMouseDragSensitivity(), 403);     // type 17: 310 x 1.3
    EXPECT_EQ (panel.hpfSlider.getMouseDragSensitivity(), 208);       // type 9: 260 x 0.8
    EXPECT_EQ (panel.plateSizeSlider.getMouseDragSensitivity(), 108); // type 18: width x 0.5
    EXPECT_EQ (panel.mixSlider.getMouseDragSensitivity(), 240);
}

TEST (ReverbPanel, PlateButtonsSetPlateSize)
{
    PluginProcessor processor;
    K485GUI panel (processor);

    // Going 2, 1, 0 makes every click change the value from the one before.
    for (int plate : { 2, 1, 0 })
    {
        panel.buttonClicked (panel.plateButtons[plate]);
        runMessageLoop();
        EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK485_plateSizeSldr), (float) plate);
    }
    EXPECT_EQ (panel.plateButtons[1]->getName(), "k485plate1btn");
    EXPECT_EQ (panel.preDelaySlider.getName(), PluginProcessor::pK485_preDelaySldr);
    // The input knob is unnamed, so the editor's name lookup finds no parameter for it.
    EXPECT_TRUE (panel.inputSlider.getName().isEmpty());
}

TEST (ReverbPanel, FilterSpacingKeepsLowPassAboveHighPass)
{
    struct Case
    {
        const char* what;
        float hpf, lpf;   // set first, as a preset would
        bool moveLowPass; // then this fader moves ...
        float to;         // ... to this value
        float hpfAfter, lpfAfter;
    };
    // In the first case, lowering LPF from 5000 to 1000 with HPF at 950 leaves a 50 Hz gap, so HPF
    // is pushed to 1000 - 100 = 900. In the second, raising HPF to 1000 under LPF 1050 pushes LPF
    // to 1100.
    const Case cases[] = {
        { "LPF down onto HPF pushes HPF down", 950, 5000, true, 1000, 900, 1000 },
        { "HPF up onto LPF pushes LPF up", 500, 1050, false, 1000, 1000, 1100 },
        { "a gap of exactly 100 Hz is allowed", 900, 5000, true, 1000, 900, 1000 },
        { "a gap of exactly 100 Hz from HPF", 500, 1000, false, 900, 900, 1000 },
        { "a wider gap changes nothing", 200, 3000, false, 400, 400, 3000 },
    };

    for (const auto& c : cases)
    {
        PluginProcessor processor;
        K485GUI panel (processor);
        // LPF is set before HPF, and every starting pair is at least 100 Hz apart, so the setup
        // itself pushes neither fader.
        setPlain (processor, PluginProcessor::pK485_lpfSldr, c.lpf);
        setPlain (processor, PluginProcessor::pK485_hpfSldr, c.hpf);
        runMessageLoop();

        // Moving a fader through its parameter is enough to trigger the spacing; the drain lets
        // the follow-up write of the other fader arrive.
        setPlain (processor, c.moveLowPass ? PluginProcessor::pK485_lpfSldr : PluginProcessor::pK485_hpfSldr, c.to);
        runMessageLoop();

        EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK485_hpfSldr), c.hpfAfter) << c.what;
        EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK485_lpfSldr), c.lpfAfter) << c.what;
    }
}

TEST (ReverbPanel, LockToDawSetsOneBeatOfPreDelay)
{
    // One beat is 60000 / bpm ms: 120 gives 500 and 128 gives 468.75, shown as 469. 50 bpm (1200)
    // and 11 bpm both stop at 1000.
    const std::pair<double, double> cases[] = { { 120.0, 500.0 }, { 128.0, 469.0 }, { 50.0, 1000.0 }, { 11.0, 1000.0 } };

    for (const auto& [bpm, ms] : cases)
    {
        PluginProcessor processor;
        K485GUI panel (processor);
        // Starting at 40 ms makes the lock's move visible in every case.
        setPlain (processor, PluginProcessor::pK485_preDelaySldr, 40.0f);
        processor.hostBpm = bpm;

        setPlain (processor, PluginProcessor::pK485_lockToDawBtn, 1.0f);
        runMessageLoop();
        EXPECT_FALSE (panel.preDelaySlider.isEnabled());
        EXPECT_DOUBLE_EQ (panel.preDelaySlider.getValue(), ms) << bpm;

        // Taps still reach the disabled knob; the next tick puts the beat back.
        panel.preDelaySlider.setValue (300.0, juce::sendNotificationSync);
        // Timer id 0 puts the beat back, overwriting the 300 ms tap on both the knob and the
        // parameter.
        panel.timerCallback (0);
        runMessageLoop();
        EXPECT_DOUBLE_EQ (panel.preDelaySlider.getValue(), ms) << bpm;
        EXPECT_FLOAT_EQ (plain (processor, PluginProcessor::pK485_preDelaySldr), (float) ms) << bpm;

        setPlain (processor, PluginProcessor::pK485_lockToDawBtn, 0.0f);
        EXPECT_TRUE (panel.preDelaySlider.isEnabled());
        EXPECT_DOUBLE_EQ (panel.preDelaySlider.getValue(), ms);
    }
}

TEST (ReverbPanel, RythmSuffixesPreDelayLabelAndMask)
{
    PluginProcessor processor;
    K485GUI panel (processor);
    // Division 4 is 1/16 and rythm 2 the triplet suffix, so item 0 and the header both gain " T".
    setPlain (processor, PluginProcessor::pK485_timeSignBox, 4.0f); // "1/16"
    setPlain (processor, PluginProcessor::pK485_rythmSldr, 2.0f);
    runMessageLoop();

    EXPECT_EQ (panel.timeSignBox.items[0]->getButtonText(), "1/1 T");
    EXPECT_EQ (panel.timeSignBox.header.getButtonText(), "1/16 T");

    processor.revSyncedPreDelayMs = 187.5f;
    // Timer id 3 of the label refreshes its text from revSyncedPreDelayMs, with one decimal.
    panel.preDelayLabel.timerCallback (3);
    EXPECT_EQ (panel.preDelayLabel.text, "187.5 ms");

    // Shift over the rythm knob keeps the label up; the mask follows power.
    panel.setSize (820, 1218);
    // Here the pointer is placed over the rythm knob itself, not at stored mouse coordinates as in
    // the delay test.
    injectPointer (panel, juce::ModifierKeys::shiftModifier, { &panel.rythmSlider });
    panel.timerCallback (0);
    EXPECT_TRUE (panel.preDelayLabel.isTimerRunning (0));

    // A note value chosen in the box shows the pre-delay once the box has been opened.
    panel.preDelayLabel.stopTimer (0);
    panel.comboBoxChanged (&panel.timeSignBox);
    EXPECT_FALSE (panel.preDelayLabel.isTimerRunning (0));
    // Only after headerClicked is set does a box change start the label's fade timer 0.
    panel.timeSignBox.headerClicked = 1;
    panel.comboBoxChanged (&panel.timeSignBox);
    EXPECT_TRUE (panel.preDelayLabel.isTimerRunning (0));

    setPlain (processor, PluginProcessor::pK485_powerBtn, 0.0f);
    panel.timerCallback (4);
    EXPECT_NEAR (panel.moduleMask.getAlpha(), 0.5f, 0.003f);
}
