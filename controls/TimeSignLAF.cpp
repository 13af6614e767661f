/*
 * Draws a time-signature combo box and its popup menu as bare text over translucent fills. The
 * entry at specialIndex is drawn in orange when highlightSpecial is set, and every other entry in
 * a fixed colour. drawComboBox only chooses the text colour and centring that the box's label
 * uses, and positionComboBoxText sizes the label's font to the box height. Opening the popup sets
 * the box background to menuBackground and asks for items as tall as the label. The window is made
 * non-opaque, and each item is drawn over a second layer of that colour.
 */
#include "controls/TimeSignLAF.h"

namespace
{
// ARGB: yellow at alpha 0xE6, about 90%.
const juce::Colour plainText { 0xE6FFFF00 };

// Tells whether a submenu holds anything but separators, so a submenu made only of separators gets
// no arrow unless its item's ID is 0.
bool hasNonSeparatorEntry (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            return true;

    return false;
}
} // namespace

TimeSignLAF::~TimeSignLAF() = default;

juce::Colour TimeSignLAF::colourFor (bool special) const
{
    // Orange needs both the flag and a match; with highlightSpecial off, every entry uses
    // plainText.
    return highlightSpecial && special ? juce::Colours::orange : plainText;
}

//==============================================================================
void TimeSignLAF::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    // No box, outline or arrow: the label draws the text in the colour chosen here.
    box.setColour (juce::ComboBox::textColourId, colourFor (box.getSelectedItemIndex() == specialIndex));
    box.setJustificationType (juce::Justification::centred);
}

void TimeSignLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The font is 0.9 of the box height, e.g. a 20 px box gives 18 px text. The label is shifted
    // one pixel right and down and keeps the box's full size.
    label.setFont (juce::Font ((float) box.getHeight() * 0.9f, juce::Font::plain));
    label.setBounds (1, 1, box.getWidth(), box.getHeight());
}

void TimeSignLAF::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    const auto font = label.getLookAndFeel().getLabelFont (label);
    g.setFont (font);

    g.setColour (juce::Colours::red);
    g.drawRect (0, 0, label.getWidth(), label.getHeight(), 1);

    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // As many lines as fit the label's inner height at this font, at least one; e.g. 30 px of
    // height at a 14 px font allows 2.
    const auto lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));

    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(), lines, 0.0f);
}

juce::PopupMenu::Options TimeSignLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    box.setColour (juce::ComboBox::backgroundColourId, menuBackground);

    // The popup scrolls to the selected ID, opens downward from the box and may spread over up to
    // nine columns.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (10)
        .withMinimumNumColumns (1)
        .withMaximumNumColumns (9)
        .withStandardItemHeight (label.getHeight())
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
}

//==============================================================================
void TimeSignLAF::preparePopupMenuWindow (juce::Component& window)
{
    // Lets the panel show through the translucent fills.
    window.setOpaque (false);
}

void TimeSignLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (menuBackground);
}

void TimeSignLAF::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                bool isHighlighted, const juce::PopupMenu::Item& item,
                                                const juce::PopupMenu::Options&)
{
    // Menu IDs sit one above the combo box's item indexes, so specialIndex 2 colours the item with
    // ID 3.
    itemTextColour = colourFor (item.itemID == specialIndex + 1);

    const auto hasSubMenu = item.subMenu != nullptr && (item.itemID == 0 || hasNonSeparatorEntry (*item.subMenu));

    drawPopupMenuItem (g, area, item.isSeparator, item.isEnabled, isHighlighted, item.isTicked, hasSubMenu,
                       item.text, item.shortcutKeyDescription, item.image.get(), &itemTextColour);
}

void TimeSignLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    const juce::Font entryFont ((float) area.getHeight() * 0.9f, juce::Font::plain);
    g.setFont (entryFont);

    // A second translucent layer over the popup's own background.
    g.setColour (menuBackground);
    g.fillRect (area);

    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // The 1 px line sits near mid-height, inset 5 px on each side. For an 11 px row, 11 × 0.5
        // − 0.5 = 5 rows are skipped first.
        r.removeFromTop (juce::jlimit (0, r.getHeight(), juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f)));

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4C));
        g.fillRect (r.removeFromTop (1));
    }
    else
    {
        const auto textColour = textColourToUse != nullptr ? *textColourToUse
                                                           : findColour (juce::PopupMenu::textColourId);
        auto r = area.reduced (1);

        // A highlighted active item gets a third, stronger layer of menuBackground at alpha 0xB2,
        // about 70%.
        if (isActive && isHighlighted)
        {
            g.setColour (menuBackground.withAlpha ((juce::uint8) 0xB2));
            g.fillRect (r);
        }
        else
        {
            g.setColour (textColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
        }

        const auto maxFontHeight = (float) r.getHeight();
        auto font = getPopupMenuFont();

        if (font.getHeight() > maxFontHeight)
            font.setHeight (maxFontHeight);

        // The left strip is reserved for an icon or tick even when neither is drawn, so all text
        // lines up. Its width is the inner row height less 5, e.g. 13 px for an 18 px inner row.
        const auto iconArea = r.removeFromLeft (juce::jlimit (0, r.getWidth(), juce::roundToInt (maxFontHeight) - 5));

        if (icon != nullptr)
        {
            icon->drawWithin (g, iconArea.toFloat(),
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
            // An icon also pushes the text right by half the row height.
            r.removeFromLeft (juce::jlimit (0, r.getWidth(), juce::roundToInt (maxFontHeight * 0.5f)));
        }
        else if (isTicked)
        {
            g.setColour (textColour);
            const auto tick = getTickShape (1.0f);
            g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0).toFloat(), true));
            g.setOpacity (1.0f);
        }

        if (hasSubMenu)
        {
            // The arrow is 0.6 of the popup font's ascent, limited to the space left in the row.
            const auto arrowH = 0.6f * font.getAscent();
            const auto x = (float) r.removeFromRight (juce::jlimit (0, r.getWidth(), (int) arrowH)).getX();
            const auto mid = (float) (r.getY() + r.getHeight() / 2);

            juce::Path arrow;
            arrow.startNewSubPath (x, mid - arrowH * 0.5f);
            arrow.lineTo (x + arrowH * 0.6f, mid);
            arrow.lineTo (x, mid + arrowH * 0.5f);

            g.strokePath (arrow, juce::PathStrokeType (2.0f));
        }

        // The text is never dimmed; only the arrow shows that an entry is inactive.
        g.setColour (textColour);
        g.setFont (entryFont);
        g.drawFittedText (text, r, juce::Justification::centredLeft, 1, 0.0f);

        if (shortcutKeyText.isNotEmpty())
        {
            // Shortcut text is drawn right-aligned in the same rectangle as the entry text, at
            // three quarters height and 95% width.
            auto shortcutFont = font.withHeight (font.getHeight() * 0.75f);
            shortcutFont.setHorizontalScale (0.95f);
            g.setFont (shortcutFont);
            g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
        }
    }

    popupItemDrawn = 1;
}

void TimeSignLAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                             int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // Separators are 50 px wide and a tenth of the standard height, e.g. 3 px for 30 px rows,
        // or 10 px when no standard height is given.
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight
                                             : juce::roundToInt (getPopupMenuFont().getHeight() * 1.3f);

    juce::AttributedString attributed;
    attributed.append (text, juce::Font());

    juce::TextLayout layout;
    layout.createLayout (attributed, 1.0e7f);

    const auto firstLineWidth = layout.getNumLines() > 0 ? layout.getLine (0).getLineBoundsX().getLength() : 0.0f;

    // The row height is added for the icon strip and margins, e.g. 80 px of text in 20 px rows
    // asks for 100 px.
    idealWidth = (int) ((float) idealHeight + firstLineWidth);
}
