#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/ButtonLAF.h"

#include <functional>

// The preset browser's questions, refusals and name entry, drawn inside its own area. The
// panels know nothing of what their buttons mean: the owner installs the callbacks.
namespace PresetPanels
{
/** Sizes a button and tells its filmstrip look-and-feel, which draws the whole button. */
void placeButton (juce::Button& button, LAFs::ButtonLAF& laf, juce::Rectangle<int> bounds);

/** One line of text with "✔" and "✘" (confirm mode, 0) or "✔" alone (info mode, 1). */
class WarningInlinePanel : public juce::Component
{
public:
    WarningInlinePanel();
    ~WarningInlinePanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** 0 shows both buttons, 1 only the confirm button. */
    void setMode (int newMode);

    /** Shows the panel with this text. */
    void setMessage (const juce::String& text);

    LAFs::ButtonLAF confirmLAF { LAFs::ButtonLAF::textButton, false, false };
    LAFs::ButtonLAF cancelLAF { LAFs::ButtonLAF::textButton, false, false };
    juce::ToggleButton confirmButton;
    juce::ToggleButton cancelButton;

    std::function<void()> onConfirm;
    std::function<void()> onCancel;

    juce::String message;
    juce::uint8 mode = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarningInlinePanel)
};

/** A one-line name editor with "✔" and "✘". Return submits, Escape cancels. */
class SaveAsInlinePanel : public juce::Component,
                          public juce::TextEditor::Listener
{
public:
    SaveAsInlinePanel();
    ~SaveAsInlinePanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextEditor editor { juce::String(), 0 };
    LAFs::ButtonLAF confirmLAF { LAFs::ButtonLAF::textButton, false, false };
    LAFs::ButtonLAF cancelLAF { LAFs::ButtonLAF::textButton, false, false };
    juce::ToggleButton confirmButton;
    juce::ToggleButton cancelButton;

    std::function<void (const juce::String&)> onSubmit;
    std::function<void()> onCancel;

private:
    void submit();
    void cancel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveAsInlinePanel)
};
} // namespace PresetPanels
