/*
 * Declares a JUCE LookAndFeel_V4 subclass that overrides the combo box and popup menu drawing
 * hooks. JUCE calls these hooks itself when a combo box using this look paints or opens its menu,
 * so callers need no call order. The fields are public and can be set directly by the owner.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Look of a note-division combo box and its popup: the box shows only its centred text, the
// popup is a translucent dark list of yellow entries; one item may be marked in orange.
class TimeSignLAF : public juce::LookAndFeel_V4
{
public:
    TimeSignLAF() = default;
    ~TimeSignLAF() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void preparePopupMenuWindow (juce::Component&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    bool highlightSpecial = false;
    int specialIndex = 1;
    int popupItemDrawn = 0;
    // An ARGB colour: black at an alpha of 0x4C, about 30 percent opaque.
    juce::Colour menuBackground { 0x4C000000 };
    // An ARGB colour: yellow at an alpha of 0xE6, about 90 percent opaque.
    juce::Colour itemTextColour { 0xE6FFFF00 };

private:
    juce::Colour colourFor (bool special) const;
};
