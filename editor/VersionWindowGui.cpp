/*
 * Builds and draws the About panel. The constructor fixes the version and build-date strings and
 * starts decoding the logo, and aboutText() assembles the lines. paint() draws a translucent
 * rounded backdrop with the logo on the left and the text on the right, and resized() places the
 * web link along the bottom.
 */
#include "editor/VersionWindowGui.h"

#include "processor/PluginProcessor.h"
#include "resources/Resources.h"

VersionWindowGui::VersionWindowGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      version (productVersion),
      buildDate (__DATE__), // "Mmm dd yyyy", the day padded with a blank
      buildYear (buildDate.length() < 5 ? buildDate : buildDate.getLastCharacters (4)),
      showState (0),
      lastShowState (-1), // so that the editor's first tick applies the initial state
      refWidth (500),
      refHeight (250),
      processor (&p)
{
    setSize (500, 250);

    logoRequest = ImageStore::fetchInto ({ BinaryData::temp_binary_data_54, BinaryData::temp_binary_data_54Size }, logo, this);

    addAndMakeVisible (webLink);
}

VersionWindowGui::~VersionWindowGui() = default;

juce::String VersionWindowGui::aboutText() const
{
    return Globals::ProjectName + " v" + version
        + "\n\nBuild date: " + buildDate
        + juce::String (juce::CharPointer_UTF8 ("\n\xc2\xa9 ")) + buildYear + " " + makerName + "\n"
        + processor->wrapperTypeName + " plug-in for " + processor->osDescription.substring (0, 7);
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colours::black);
    g.setOpacity (0.8f);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.02f * w);
    g.setOpacity (1.0f);

    // At the reference height of 250 the text is 15 points, and it scales with the panel's height.
    g.setFont (juce::Font (h * 15.0f / (float) refHeight, juce::Font::plain));
    g.setColour (juce::Colours::white);

    if (logo.isValid() && ! g.getClipBounds().isEmpty())
    {
        const auto side = 0.3f * w;
        // The logo is a square 0.3 w wide with its left edge at 0.05 w, centred vertically: at 500
        // by 250 it spans 25..175 across and 50..200 down.
        g.drawImage (logo, { 0.2f * w - 0.15f * w, 0.5f * h - 0.15f * w, side, side });
    }

    // The text column hugs the right edge and is 0.8 h wide unless the panel is narrower, which
    // gives 200 pixels at 500 by 250.
    const int c = juce::jmin (getWidth(), (int) (0.8f * h));
    g.drawFittedText (aboutText(), { getWidth() - c, 0, c, getHeight() }, juce::Justification::centred, 10, 1.0f);
}

void VersionWindowGui::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const int c = (int) (0.6f * w);
    const int d = (int) (0.07f * h);
    webLink.setBounds ((int) (0.5f * w) - c / 2, (int) (0.95f * h) - d / 2, c, d);
}
