/*
 * Tests the two inline panels, the warning panel and the save-as name panel: the marks and
 * tooltips on their buttons, where the buttons sit in each warning mode, what confirm, cancel,
 * Return and Escape do with and without callbacks, and how the panels render. Each test builds its
 * own panels and runs no browser around them. triggerClick and some key handling only post a
 * message, so every check of a click's effect comes after pumpMessages has run the message loop
 * for a moment.
 */
#include <gtest/gtest.h>

#include "presets/InlinePanels.h"
#include "presets/TreeEditorLAF.h"
#include "resources/Resources.h"
#include "tests/support/ComponentRender.h"

using PresetPanels::SaveAsInlinePanel;
using PresetPanels::WarningInlinePanel;

namespace
{
// The marks both panels' confirm and cancel buttons are expected to carry, given as raw UTF-8
// bytes.
const juce::String tick = juce::String::fromUTF8 ("\xe2\x9c\x94");
const juce::String cross = juce::String::fromUTF8 ("\xe2\x9c\x98");

// Runs the loop for 30 ms so that messages queued by triggerClick or by a key handler are
// delivered before the test looks at their effect.
void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

// Calls the editor's key handler directly, as it would run for a focused editor, then pumps
// messages so that anything the handler posted runs too.
void press (juce::TextEditor& editor, int keyCode)
{
    editor.keyPressed (juce::KeyPress (keyCode));
    pumpMessages();
}
} // namespace

TEST (InlinePanels, ButtonsCarryTheMarksAndTooltipsAndStartHidden)
{
    WarningInlinePanel warning;
    SaveAsInlinePanel name;

    // Each pair is confirm then cancel of one panel, so one loop body checks that both panels use
    // the same two marks and tooltips.
    for (auto pair : { std::make_pair (&warning.confirmButton, &warning.cancelButton), std::make_pair (&name.confirmButton, &name.cancelButton) })
    {
        EXPECT_EQ (pair.first->getButtonText(), tick);
        EXPECT_EQ (pair.first->getTooltip(), "Save");
        EXPECT_EQ (pair.second->getButtonText(), cross);
        EXPECT_EQ (pair.second->getTooltip(), "Cancel");
    }

    EXPECT_FALSE (warning.isVisible());
    EXPECT_FALSE (name.isVisible());
    EXPECT_EQ (name.editor.getTextToShowWhenEmpty(), "Preset name");
    EXPECT_FALSE (name.editor.isMultiLine());
}

TEST (InlinePanels, WarningModesPlaceTheButtons)
{
    WarningInlinePanel panel;
    panel.setBounds (0, 0, 400, 120);

    // Mode 1 shows confirm alone, centred: in the 400-wide panel an 80-wide button at x 160 leaves
    // 160 on each side, and it ends 6 pixels above the 120-high panel's bottom (84 + 30 = 114).
    // Its look-and-feel gets the button's size, so the mark's centre lies at half the height, 15.
    panel.setMode (1);
    EXPECT_FALSE (panel.cancelButton.isVisible());
    EXPECT_EQ (panel.confirmButton.getBounds(), juce::Rectangle<int> (160, 84, 80, 30));
    EXPECT_EQ (panel.confirmLAF.componentSize.x, 80.0f);
    EXPECT_EQ (panel.confirmLAF.imageCentre.y, 15.0f);

    // Mode 0 shows both buttons as one 160-wide pair, centred the same way: cancel covers 120 to
    // 200 and confirm 200 to 280.
    panel.setMode (0);
    EXPECT_TRUE (panel.cancelButton.isVisible());
    EXPECT_EQ (panel.cancelButton.getBounds(), juce::Rectangle<int> (120, 84, 80, 30));
    EXPECT_EQ (panel.confirmButton.getBounds(), juce::Rectangle<int> (200, 84, 80, 30));

    // Setting a message also makes the panel visible, which the click tests below rely on.
    panel.setMessage ("Delete preset 'A'?");
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.message, "Delete preset 'A'?");
}

TEST (InlinePanels, WarningClicksWithAndWithoutCallbacks)
{
    WarningInlinePanel panel;
    panel.setMessage ("x");

    // With no onConfirm set, confirm leaves the panel as it is, while a cancel with no onCancel
    // hides it.
    panel.confirmButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (panel.isVisible()) << "a confirm without a callback does nothing";

    panel.cancelButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (panel.isVisible()) << "a cancel without a callback hides the panel";

    int confirms = 0, cancels = 0;
    panel.onConfirm = [&] {
        ++confirms;
    };
    panel.onCancel = [&] {
        ++cancels;
    };
    // Shown again, since the cancel above hid it; both clicks are queued and one pump delivers
    // both.
    panel.setMessage ("y");
    panel.confirmButton.triggerClick();
    panel.cancelButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (confirms, 1);
    EXPECT_EQ (cancels, 1);
    EXPECT_TRUE (panel.isVisible()) << "with a callback the owner decides";
}

TEST (InlinePanels, NameEditorReturnSubmitsTheRawTextAndEscapeCancels)
{
    SaveAsInlinePanel panel;
    panel.setBounds (0, 0, 400, 120);
    panel.setVisible (true);

    juce::StringArray submitted;
    panel.onSubmit = [&] (const juce::String& text) {
        submitted.add (text);
    };

    // Spaces around the name show that Return hands the editor's text over untrimmed; checking the
    // name is left to onSubmit.
    panel.editor.setText ("  Lead  ", false);
    press (panel.editor, juce::KeyPress::returnKey);
    // An empty text is still submitted by the confirm button, so the callback gets "" as the
    // second entry.
    panel.editor.setText ({}, false);
    panel.confirmButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (submitted, juce::StringArray ({ "  Lead  ", "" }));

    press (panel.editor, juce::KeyPress::escapeKey);
    EXPECT_FALSE (panel.isVisible()) << "Escape without a callback hides the panel";

    int cancels = 0;
    panel.onCancel = [&] {
        ++cancels;
    };
    // Shown again, since Escape hid it; with onCancel set, Escape and the cancel button both go to
    // the callback and the panel stays visible.
    panel.setVisible (true);
    press (panel.editor, juce::KeyPress::escapeKey);
    panel.cancelButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (cancels, 2);
    EXPECT_TRUE (panel.isVisible());

    // The editor is 240 wide, centred in the 400-wide panel at x 80; the buttons sit where the
    // warning panel puts them in mode 0.
    EXPECT_EQ (panel.editor.getBounds(), juce::Rectangle<int> (80, 24, 240, 24));
    EXPECT_EQ (panel.cancelButton.getBounds(), juce::Rectangle<int> (120, 84, 80, 30));
    EXPECT_EQ (panel.confirmButton.getBounds(), juce::Rectangle<int> (200, 84, 80, 30));
}

TEST (InlinePanels, NameEditorShowsThePanelThroughItsBackground)
{
    TreeEditorLAF laf;
    juce::TextEditor editor;
    // A red background and a clear outline make any pixel the editor paints in its own colours
    // show up at the centre.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setLookAndFeel (&laf);
    editor.setBounds (0, 0, 60, 20);

    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        editor.paintEntireComponent (g, false);
    }

    const auto pixel = image.getPixelAt (30, 10);
    // Red equal to blue means no red reached the pixel. White under black at alpha 0x4c (76) gives
    // 255 - 76 = 179 in each channel.
    EXPECT_EQ (pixel.getRed(), pixel.getBlue()) << "no trace of the editor's own colour";
    EXPECT_NEAR (pixel.getRed(), 255 - 0x4c, 2) << "white under black at alpha 0x4c";

    editor.setLookAndFeel (nullptr);
}

TEST (InlinePanels, MarksDrawnWithTheEmbeddedFont)
{
    // The default look-and-feel is shared by the whole process, so the typeface set here is
    // cleared at the end to keep it out of later tests.
    auto& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    laf.setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_64,
                                                                              (size_t) BinaryData::temp_binary_data_64Size));

    WarningInlinePanel warning;
    warning.setBounds (0, 0, 480, 121);
    warning.setMode (0);
    warning.setMessage ("Delete preset 'Lead'?");

    SaveAsInlinePanel name;
    name.setBounds (0, 0, 480, 121);
    name.editor.setText ("New Preset", false);
    name.setVisible (true);

    // Dark pixels of the glyph inside the button's light face.
    auto inkIn = [] (const juce::Image& image, juce::Rectangle<int> button) {
        int ink = 0;
        const auto face = button.reduced (button.getWidth() / 4, button.getHeight() / 5);

        for (int y = face.getY(); y < face.getBottom(); ++y)
            for (int x = face.getX(); x < face.getRight(); ++x)
                ink += image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;

        return ink;
    };

    for (auto mode : { 0, 1 })
    {
        warning.setMode (mode);
        // The image is rendered at scale 2, so the button's bounds are doubled to match its
        // pixels.
        const auto image = testsupport::renderToPng (warning, "inline-warning-mode" + juce::String (mode), 2.0f);
        EXPECT_GT (inkIn (image, warning.confirmButton.getBounds() * 2), 20) << "a visible tick";

        // Only mode 0 shows the cancel button.
        if (mode == 0)
        {
            EXPECT_GT (inkIn (image, warning.cancelButton.getBounds() * 2), 20) << "a visible cross";
        }
    }

    // The name panel is only rendered to an image to be looked at; nothing is asserted on it.
    testsupport::renderToPng (name, "inline-name", 2.0f);
    laf.setDefaultSansSerifTypeface (nullptr);
}
