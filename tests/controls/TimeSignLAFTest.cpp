/*
 * Checks the ideal sizes TimeSignLAF gives popup separators and items, and when it draws item text
 * or combo box text in orange instead of its normal colour. Both tests call the look-and-feel
 * directly and read the state it records, itemTextColour and popupItemDrawn, rather than
 * inspecting pixels.
 */
#include <gtest/gtest.h>

#include "controls/TimeSignLAF.h"

TEST (TimeSignLAF, IdealPopupItemSizes)
{
    TimeSignLAF laf;

    struct Case
    {
        bool separator;
        int standardHeight;
        int width, height; // -1: depends on the text's measured width
    };
    // Separators are 50 wide; for a positive standard height the expected height is that height
    // divided by 10 with the remainder dropped (25 gives 2, 19 gives 1), and zero or negative
    // gives 10.
    const Case cases[] = {
        { true, 0, 50, 10 },
        { true, -3, 50, 10 },
        { true, 25, 50, 2 },
        { true, 19, 50, 1 },
        { false, 20, -1, 20 },
        { false, 25, -1, 25 },
        { false, 0, -1, 22 }, // 1.3 x the 17-pixel popup font
    };

    for (const auto& c : cases)
    {
        int width = 0, height = 0;
        laf.getIdealPopupMenuItemSize ("1/16", c.separator, c.standardHeight, width, height);
        EXPECT_EQ (height, c.height) << c.separator << " " << c.standardHeight;

        // Only separators have a fixed width; item widths come from font measurement, so they are
        // compared with each other instead.
        if (c.width >= 0)
        {
            EXPECT_EQ (width, c.width);
            continue;
        }

        // The width is the height plus the text's width: nothing more for an empty text.
        int emptyWidth = 0, longWidth = 0;
        laf.getIdealPopupMenuItemSize ("", false, c.standardHeight, emptyWidth, height);
        laf.getIdealPopupMenuItemSize ("1/16 1/16", false, c.standardHeight, longWidth, height);
        EXPECT_EQ (emptyWidth, c.height);
        EXPECT_GT (width, c.height);
        EXPECT_GT (longWidth, width);
    }
}

TEST (TimeSignLAF, SpecialEntryAndBoxTextInOrange)
{
    TimeSignLAF laf;
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    juce::Graphics g (image);

    juce::PopupMenu::Item item;
    item.itemID = 2;
    item.text = "1/2";

    const juce::PopupMenu::Options options;
    laf.drawPopupMenuItemWithOptions (g, image.getBounds(), false, item, options);
    EXPECT_EQ (laf.itemTextColour, juce::Colour (0xE6FFFF00));
    EXPECT_EQ (laf.popupItemDrawn, 1);

    laf.highlightSpecial = true;
    laf.drawPopupMenuItemWithOptions (g, image.getBounds(), false, item, options);
    EXPECT_EQ (laf.itemTextColour, juce::Colours::orange);
    // The text is still "1/2", so the return to the normal colour shows that the highlight follows
    // item ID 2, not the text.
    item.itemID = 1;
    laf.drawPopupMenuItemWithOptions (g, image.getBounds(), false, item, options);
    EXPECT_EQ (laf.itemTextColour, juce::Colour (0xE6FFFF00));

    juce::ComboBox box;
    box.addItemList ({ "1/1", "1/2", "1/4" }, 1);
    // addItemList numbered the items from 1, so index 1 selects ID 2, the entry drawn in orange
    // above.
    box.setSelectedItemIndex (1, juce::dontSendNotification);
    laf.drawComboBox (g, 60, 20, false, 0, 0, 60, 20, box);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::orange);
    laf.highlightSpecial = false;
    laf.drawComboBox (g, 60, 20, false, 0, 0, 60, 20, box);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xE6FFFF00));
}
