/*
 * Paints the full window background: the window fill, the top bar, the two module panels, the main
 * strip and the indicator sockets. reverbFirst only chooses which panel x each module gets; the
 * panels share one body, header and bottom band, with layout supplying positions that the dx or ox
 * offset moves onto the chosen side. Every part of a strip that never changes (scale marks,
 * tracks, unlit segments) is printed here through printStaticPart, under the control whose frames
 * later cover it. All text goes through art::text and so takes its lock.
 */
#include "Art.h"
#include "Images.h"
#include "Layout.h"

namespace images
{
namespace
{
using namespace art;
using R = juce::Rectangle<float>;

// dx moves the layout's captions onto the side this panel was given.
void captions (juce::Graphics& g, const std::vector<layout::Caption>& list, float dx)
{
    for (const auto& c : list)
        caption (g, c.text, c.cx + dx, c.top, c.height);
}

/** Scale marks, tracks and unlit meter segments of the strips, under the controls that draw them. */
void staticParts (juce::Graphics& g, const std::vector<layout::Control>& controls, float dx)
{
    // Built once on first use and kept for every later background. A control that has zone
    // resources is skipped; for the rest, the frame area uses one frame's height, so a strip 640
    // tall with 10 frames gives 64.
    static const auto list = inventory();
    for (const auto& c : controls)
        for (const auto& r : list)
            if (r.id == c.resource && c.zoneResources.empty())
                printStaticPart (g, r.id, layout::frameArea (c, r.width, r.height / r.frames, dx));
}

void panelBody (juce::Graphics& g, R r)
{
    // A shadow 3 px below the body; the sheen fades over the top 300 px, and the border is inset
    // by 0.75 so its 1.5 px stroke stays inside r.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (r.translated (0.0f, 3.0f), 12.0f);
    g.setGradientFill (juce::ColourGradient (colour::panel.brighter (0.06f), 0.0f, r.getY(), colour::panel, 0.0f, r.getY() + 300.0f, false));
    g.fillRoundedRectangle (r, 12.0f);
    g.setColour (colour::hairline);
    g.drawRoundedRectangle (r.reduced (0.75f), 12.0f, 1.5f);
}

void moduleHeader (juce::Graphics& g, float ox, const juce::String& code, const juce::String& name,
                   juce::Colour accent, float nameX)
{
    text (g, code, { ox + 26, 66, 140, 46 }, 40.0f, accent, true, juce::Justification::centredLeft, 0.02f);
    text (g, name, { ox + nameX, 72, 400, 34 }, 24.0f, colour::value, true, juce::Justification::centredLeft, 0.14f);
    g.setColour (accent);
    g.fillRect (ox + 26, 112.0f, 124.0f, 3.0f);
    g.setColour (accent.withAlpha (0.35f));
    // The thin rule runs from nameX to 20 px short of the 808 panel width, so a nameX of 258 gives
    // 530 px.
    g.fillRect (ox + nameX, 112.0f, 808.0f - nameX - 20.0f, 1.5f);
}

void bottomBand (juce::Graphics& g, float ox)
{
    const R band { ox + 18, 926, 784, 280 };
    g.setColour (colour::inset.withAlpha (0.7f));
    g.fillRoundedRectangle (band, 10.0f);
    g.setColour (colour::hairline.withAlpha (0.6f));
    g.drawRoundedRectangle (band, 10.0f, 1.0f);
}

/** The round socket a small indicator or lamp sits in. */
void socket (juce::Graphics& g, R r)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
    g.setColour (colour::hairline);
    g.drawRoundedRectangle (r, r.getHeight() * 0.5f, 1.0f);
}

void delayPanel (juce::Graphics& g, float ox)
{
    panelBody (g, { ox + 6, 58, 808, 1154 });
    moduleHeader (g, ox, "K482", "BBD DELAY", colour::delay, 258.0f);
    bottomBand (g, ox);
    staticParts (g, layout::delayControls(), ox);
    captions (g, layout::delayCaptions(), ox);

    // The regen scale, printed where its step buttons take clicks.
    const auto steps = layout::regenSteps();
    for (size_t n = 0; n < steps.size(); ++n)
    {
        const auto r = steps[n].translated (ox, 0.0f);
        // The two end labels, 0 and 10, are larger and brighter than the steps between.
        const bool end = n == 0 || n == 10;
        text (g, juce::String ((int) n), r, end ? 20.0f : 18.0f, end ? colour::value : colour::caption);
    }
}

void reverbPanel (juce::Graphics& g, float ox)
{
    panelBody (g, { ox + 6, 58, 808, 1154 });
    moduleHeader (g, ox, "K485", "PLATE REVERB", colour::reverb, 324.0f);
    bottomBand (g, ox);
    staticParts (g, layout::reverbControls(), ox);
    captions (g, layout::reverbCaptions(), ox);

    // Plate sizes, printed on the three click spots above the selector.
    const auto spots = layout::plateSpots();
    const char* sizes[] = { "1", "2", "3" };
    for (size_t i = 0; i < spots.size(); ++i)
    {
        // Each spot is inset by 5 px so its ring and number sit inside the click area.
        const auto r = spots[i].translated (ox, 0.0f).reduced (5.0f);
        g.setColour (colour::hairline);
        g.drawEllipse (r, 1.5f);
        text (g, sizes[i], r, 18.0f, colour::caption);
    }
}

void mainStrip (juce::Graphics& g)
{
    // The main strip has a fixed x and never moves, so its controls and captions take no offset.
    const float x = layout::mainX;
    panelBody (g, { x + 6, 58, 348, 1154 });
    staticParts (g, layout::mainControls(), 0.0f);

    // The product and maker, under the emblem that the animation strip turns around.
    text (g, "K480", { x + 126, 110, 100, 44 }, 34.0f, colour::value, true, juce::Justification::centred, 0.02f);
    text (g, "QUILLMOOR", { x + 40, 200, 272, 28 }, 21.0f, colour::caption, true, juce::Justification::centred, 0.22f);
    text (g, "ORVANTA", { x + 20, 260, 180, 26 }, 17.0f, colour::caption, true, juce::Justification::centred, 0.35f);

    socket (g, layout::rect (layout::window::clipLamp).reduced (18.0f));

    g.setColour (colour::hairline);
    g.fillRect (x + 112, 418.0f, 228.0f, 1.0f);
    text (g, "DUCKING", { x + 108, 424, 160, 22 }, 17.0f, colour::output, true, juce::Justification::centred, 0.2f);

    g.setColour (colour::hairline);
    g.fillRect (x + 20, 790.0f, 84.0f, 1.0f);
    text (g, "K486", { x + 20, 796, 90, 24 }, 20.0f, colour::output, true, juce::Justification::centredLeft, 0.05f);
    text (g, "OUTPUT", { x + 20, 820, 90, 20 }, 14.0f, colour::caption, true, juce::Justification::centredLeft, 0.2f);

    captions (g, layout::mainCaptions(), 0.0f);
}

void topBar (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c1f24), 0, 0, colour::window, 0, 52, false));
    // A 52 px bar with a 1 px line on its last row.
    g.fillRect (0, 0, 2002, 52);
    g.setColour (colour::hairline.withAlpha (0.6f));
    g.fillRect (0, 51, 2002, 1);
}
} // namespace

juce::Image background (bool reverbFirst)
{
    juce::Image image (juce::Image::ARGB, (int) layout::windowWidth, (int) layout::windowHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (colour::window);
    topBar (g);

    // Both panels go down before the main strip, and the sockets last, over everything else.
    delayPanel (g, reverbFirst ? layout::rightPanelX : layout::leftPanelX);
    reverbPanel (g, reverbFirst ? layout::leftPanelX : layout::rightPanelX);
    mainStrip (g);

    // The chain indicators are the main panel's and stay put when the modules swap sides.
    for (const auto& indicator : { layout::window::leftChainIndicator, layout::window::rightChainIndicator })
        socket (g, layout::rect (indicator).expanded (3.0f));
    return image;
}
} // namespace images
