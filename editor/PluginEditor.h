#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "controls/ButtonLAF.h"
#include "editor/EmbeddingNudge.h"
#include "editor/PluginGUI.h"
#include "editor/VersionWindowGui.h"

#include <array>
#include <functional>

class PluginProcessor;

/** The plug-in window: the main panel, the menu button with the window menu (About, user guides,
    Set Default Size) and the About window over a blurred snapshot of the window. It chooses the
    window's size from the state, keeps it at the panel's aspect, draws the background and the
    output clipper's lamp, and stores the window size back into the state once it changes. */
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::MultiTimer
{
public:
    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    int getControlParameterIndex (juce::Component& control) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    /** Fills guidePaths: one file in the user-guides folder for each guide id. */
    void defineFileLocations();
    /** The non-blocking "WARNING" dialog for a guide that is not there. */
    juce::DialogWindow* displayNoFileFoundMessage();
    /** Acts on the id chosen in the window menu; 0 (dismissed) and unknown ids do nothing. */
    void handleMenuResult (int result);

    /** The guide id's file name: user or quick guide, language, print or dark variant; empty
        for an id that names no guide. */
    static juce::String guideFileName (int guideId);

    /** Hands a guide to the desktop's default viewer. Never runs the file itself, whatever its
        permissions. */
    static void openInDefaultViewer (const juce::File& file);
    /** The file: URL that the viewer is started with. */
    static juce::String viewerUrl (const juce::File& file);

    static constexpr int aboutId = 1;
    static constexpr int firstGuideId = 3;
    static constexpr int lastGuideId = 30;
    static constexpr int setDefaultSizeId = 31;
    static constexpr int defaultWidth = 1001;
    static constexpr int defaultHeight = 609;

    /** Opens an existing guide file; tests replace it to see which file would open. */
    std::function<void (const juce::File&)> openGuide { &PluginEditor::openInDefaultViewer };

    LAFs::ButtonLAF menuButtonLAF { LAFs::ButtonLAF::menu, true, false };
    juce::ToggleButton menuButton;
    PluginGUI pluginGUI;
    juce::PopupMenu menu;
    juce::Image backdrop;
    juce::Colour backdropColour { 0xff232323 };
    VersionWindowGui versionWindow;
    std::array<juce::String, lastGuideId - firstGuideId + 1> guidePaths;
    juce::Rectangle<float> lampBounds;
    PluginProcessor& processorRef;

private:
    /** Keeps the panel's aspect from the first resize on; the size the window opens at, and any
        check that leaves the size as it is, is held to the limits only. */
    struct SizeRules : juce::ComponentBoundsConstrainer
    {
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool top, bool left, bool bottom, bool right) override;
    };

    void showMenu();
    void showAbout();
    void openGuideFile (int guideId);
    void setDefaultSize();
    void saveWindowSize();
    void applyShowState();
    void followPresetLoad();

    juce::Image lampOff;
    juce::Image lampOn;
    SizeRules sizeRules;
    juce::Point<int> storedSize; // the window size last written into the state
    std::unique_ptr<ImageStore::Request> lampRequest;
    std::unique_ptr<EmbeddingNudge> embeddingNudge; // in an LV2 host's window only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
