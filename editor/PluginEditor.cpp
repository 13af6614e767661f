/*
 * Builds the plugin window around the main panel: it restores and limits the window size, draws
 * the background, the About backdrop and the clipper lamp, and runs the menu with About, the user
 * guides and Set Default Size. Two timers drive it. Both apply the About window's show state, and
 * the faster one also follows a preset load and saves the window size whenever it changed. Width
 * and height live in the processor's EXTRA state, read once at construction and written back
 * through saveWindowSize. Clicks anywhere in the window reach mouseDown, which closes the About
 * window and the preset browser.
 */
#include "editor/PluginEditor.h"

#include "editor/DefaultPresetSize.h"
#include "editor/PanelSupport.h"
#include "presets/Alerts.h"
#include "processor/PluginProcessor.h"
#include "resources/Resources.h"
#include "state/ProductPaths.h"

#include <cmath>

namespace
{
// Both timers apply the About window's state; only the follow-up timer, started at 50 ms against
// the About timer's 100 ms, also handles preset loads and the stored size.
constexpr int aboutTimerId = 0;
constexpr int followUpTimerId = 4;

// Reference units of the window layout; their ratio is also the window's fixed aspect.
constexpr float referenceWidth = 1001.0f;
constexpr float referenceHeight = 609.0f;

struct GuideMenuItem
{
    int id;
    const char* text;
};

// The texts are the menu's own, spacing included.
constexpr GuideMenuItem printGuides[] = {
    { 4, "EN User Guide" },
    { 6, "DE User Guide" },
    { 8, "JA User Guide" },
    { 18, "EN Quick Guide" },
    { 20, "DE Quick Guide" },
    { 22, "JA Quick Guide" },
};

constexpr GuideMenuItem darkGuides[] = {
    { 11, "EN User Guide" },
    { 13, "DE  User Guide" },
    { 15, "JA  User Guide" },
    { 25, "EN Quick Guide" },
    { 27, "DE  Quick Guide" },
    { 29, "JA  Quick Guide" },
};

// Guide ids come in four blocks of seven languages: user guide print and dark, then quick guide
// print and dark.
constexpr int guidesPerBlock = 7;
// A guide's language is its offset within a block of seven, which indexes this table.
const char* const guideLanguages[guidesPerBlock] = { "ZH", "EN", "FR", "DE", "IT", "JA", "ES" };
} // namespace

//==============================================================================
PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      pluginGUI (p),
      versionWindow (p),
      processorRef (p)
{
    bool hasExtraEntries;
    {
        // The state tree is read under the processor's state lock.
        const juce::ScopedLock lock (processorRef.stateLock);
        hasExtraEntries = processorRef.apvts.state.getChildWithName (juce::Identifier (Globals::pEXTRATree)).isValid();
    }

    // Under AAX, a state with no EXTRA tree gets the default preset. The preset utilities are
    // pointed at the parameter tree and undo manager first, since loading goes through them, and
    // the browser's name box is refreshed after.
    if (processorRef.wrapperTypeName.equalsIgnoreCase ("AAX") && ! hasExtraEntries)
    {
        processorRef.presetUtils.apvts = &processorRef.apvts;
        processorRef.presetUtils.undoManager = &processorRef.undoManager;
        processorRef.presetUtils.loadDefaultPreset (processorRef);
        pluginGUI.presetManager.updatePresetNameBox();
    }

    if (auto font = juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_64, (size_t) BinaryData::temp_binary_data_64Size))
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (font);
        getLookAndFeel().setDefaultSansSerifTypeface (font);
    }

    defineFileLocations();

    // A stored size counts only at the panel's aspect (1.6 <= w / h < 1.7).
    const auto w = (float) (double) processorRef.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree);
    const auto h = (float) (double) processorRef.getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree);

    // A missing value or a zero side falls to the default size. 1001 x 609 gives 1.64, floored to
    // 1.6 and kept; 1200 x 800 gives 1.5 and is replaced.
    if (w > 0.0f && h > 0.0f && std::floor (w / h * 10.0f) / 10.0f == 1.6f)
        setSize ((int) w, (int) h);
    else
        setSize (defaultWidth, defaultHeight);

    setResizable (true, true);

    const auto screens = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    // The limits are 90 % of all displays combined, never below the default size.
    const int maxWidth = juce::jmax (defaultWidth, (int) ((float) screens.getWidth() * 0.9f));
    const int maxHeight = juce::jmax (defaultHeight, (int) ((float) screens.getHeight() * 0.9f));
    sizeRules.setSizeLimits (defaultWidth, defaultHeight, maxWidth, maxHeight);
    sizeRules.setFixedAspectRatio ((double) (referenceWidth / referenceHeight));
    setConstrainer (&sizeRules);
    setBoundsConstrained (getBounds()); // a stored size beyond the limits shrinks to them
    // The size the follow-up timer compares against to notice a later resize.
    storedSize = { getWidth(), getHeight() };

    // The lamp image holds two frames stacked: the top half is the unlit lamp and the bottom half
    // the lit one, so an 80-pixel-high image gives two 40-pixel frames. The window repaints once
    // they are cut.
    lampRequest = ImageStore::whenReady ({ BinaryData::temp_binary_data_53, BinaryData::temp_binary_data_53Size }, [this] (const ImageStore::Decoded& decoded) {
        const auto& lamp = decoded.image;
        if (lamp.isValid())
        {
            const int frameHeight = (int) ((float) lamp.getHeight() * 0.5f);
            lampOff = lamp.getClippedImage ({ 0, 0, lamp.getWidth(), frameHeight });
            lampOn = lamp.getClippedImage ({ 0, frameHeight, lamp.getWidth(), frameHeight });
            repaint();
        }
    });

    addAndMakeVisible (pluginGUI);

    // The button stays on after a click, and buttonClicked opens the menu only in that state.
    menuButton.setClickingTogglesState (true);
    menuButton.setLookAndFeel (&menuButtonLAF);
    menuButton.addListener (this);
    addAndMakeVisible (menuButton);

    // Added hidden; applyShowState shows it when its show state changes.
    addChildComponent (versionWindow);

    startTimer (aboutTimerId, 100);
    startTimer (followUpTimerId, 50);

    // The stored version is read before the current one overwrites it; swapping these two lines
    // would lose it.
    processorRef.previousVersion = processorRef.getEXTRAState (Globals::pVersion, Globals::pEXTRATree).toString();
    processorRef.setEXTRAState (VersionWindowGui::productVersion, Globals::pVersion, Globals::pEXTRATree);

    // Clicks on any child reach mouseDown too, to close the About window and the browser.
    addMouseListener (this, true);

    if (processorRef.wrapperType == juce::AudioProcessor::wrapperType_LV2)
        embeddingNudge = std::make_unique<EmbeddingNudge> (*this);
}

// Menus are closed and timers stopped before the size is saved, and the button's look-and-feel is
// cleared so it never refers to menuButtonLAF once members are destroyed.
PluginEditor::~PluginEditor()
{
    menu.clear();
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer (aboutTimerId);
    stopTimer (followUpTimerId);
    removeMouseListener (this);
    saveWindowSize();
    menuButton.removeListener (this);
    menuButton.setLookAndFeel (nullptr);
}

void PluginEditor::saveWindowSize()
{
    // storedSize takes the saved values, so the follow-up timer does not save the same size again.
    storedSize = { getWidth(), getHeight() };
    processorRef.setEXTRAState (storedSize.x, Globals::pWindowWidth, Globals::pEXTRATree);
    processorRef.setEXTRAState (storedSize.y, Globals::pWindowHeight, Globals::pEXTRATree);
}

void PluginEditor::SizeRules::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                           const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right)
{
    // A change of size goes through the normal checks, fixed aspect included.
    if (bounds.getWidth() != previous.getWidth() || bounds.getHeight() != previous.getHeight())
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
        return;
    }

    // The window keeps its size, off the aspect or not: a wrapper placing it as it opens (the
    // Standalone does), a move, or a host checking the size it has.
    const auto aspect = getFixedAspectRatio();
    // For a same-size request the aspect is switched off for this one check and put back, so only
    // the position is limited.
    setFixedAspectRatio (0.0);
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
    setFixedAspectRatio (aspect);
}

//==============================================================================
void PluginEditor::resized()
{
    // The About window is placed in reference units: at 2002 x 1218 its rectangle 250, 130, 500,
    // 350 becomes 500, 260, 1000, 700.
    const PanelSupport::ReferenceFrame frame { referenceWidth, referenceHeight, getWidth(), getHeight() };
    pluginGUI.setBounds (getLocalBounds());
    versionWindow.setBounds (frame.rect (250, 130, 500, 350));
    menuButton.setBounds (PanelSupport::windowFrame (*this).rect (layout::window::menu));
    PanelSupport::fitLookAndFeel (menuButtonLAF, menuButton);
}

void PluginEditor::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const auto& image = pluginGUI.backgroundImage;
    const bool aboutShown = versionWindow.showState != 0;

    // The background follows the width and keeps its own proportions.
    if (image.getWidth() > 0)
    {
        // The height is the image's height scaled by the width ratio in integers: a 2002 x 1218
        // image in a 1001-pixel window draws 609 high.
        const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) (image.getHeight() * width / image.getWidth()));
        // With About shown, the blurred snapshot replaces the background when it exists.
        g.drawImage (aboutShown && backdrop.isValid() ? backdrop : image, area);
    }
    else
    {
        g.fillAll (juce::Colour (0xff16181c));
    }

    if (aboutShown)
    {
        g.setColour (backdropColour);
        // A 20 % tint of the backdrop colour dims the whole window behind About.
        g.setOpacity (0.2f);
        g.fillAll();
    }

    lampBounds = PanelSupport::windowFrame (*this).rectF (layout::window::clipLamp);

    if (lampOff.isValid())
        g.drawImage (lampOff, lampBounds);

    // The message thread's copy of the clipper's gain reduction; the smoother is the audio thread's.
    const auto reduction = (float) processorRef.clipperGainReductionDb.load (std::memory_order_relaxed);
    // The reduction in dB maps to opacity on a skewed 0..5 range. 0 or less gives 0 and 5 or more
    // gives 1, while 0.5 dB already gives about 0.79, so small reductions show clearly.
    const auto opacity = juce::NormalisableRange<float> (0.0f, 5.0f, 0.0001f, 0.1f).convertTo0to1 (juce::jmax (reduction, 0.0f));

    g.setOpacity (opacity);
    // With no reduction the unlit frame is drawn again at zero opacity, which leaves the lamp as
    // drawn above.
    const auto& lit = reduction > 0.0f ? lampOn : lampOff;
    if (lit.isValid())
        g.drawImage (lit, lampBounds);
    // Later drawing is back at full opacity.
    g.setOpacity (1.0f);
}

//==============================================================================
void PluginEditor::mouseDown (const juce::MouseEvent& e)
{
    if (versionWindow.showState != 0)
    {
        // A click on the About window's web link keeps it open; any other click closes it.
        const auto onLink = versionWindow.webLink.getLocalBounds().contains (e.getEventRelativeTo (&versionWindow.webLink).position.roundToInt());

        if (! onLink)
            versionWindow.showState = 0;
    }

    // The browser's bounds are in the main panel's coordinates, which are the editor's.
    auto& browser = pluginGUI.presetManager;
    if (browser.closeButton.isVisible())
    {
        const auto position = e.getEventRelativeTo (this).position.roundToInt();
        const auto area = browser.getBounds();
        // Comparisons are strict, so a click on the browser's edge counts as outside and hides it.
        const bool inside = position.x > area.getX() && position.x < area.getRight() && position.y > area.getY()
            && position.y < area.getBottom();

        if (! inside)
            browser.setPMVisibility (false);
    }
}

void PluginEditor::timerCallback (int timerID)
{
    // Timers other than these two are ignored.
    if (timerID != aboutTimerId && timerID != followUpTimerId)
        return;

    applyShowState();

    if (timerID != followUpTimerId)
        return;

    // A non-zero presetJustLoaded is handled once, since followPresetLoad clears it.
    if (pluginGUI.presetManager.presetJustLoaded != 0)
        followPresetLoad();

    // A host or the Standalone may save the state while the window is open.
    if (storedSize != juce::Point<int> { getWidth(), getHeight() })
        saveWindowSize();
}

void PluginEditor::followPresetLoad()
{
    auto& browser = pluginGUI.presetManager;
    // Cleared first, so the next tick does not handle the same load again.
    browser.presetJustLoaded = 0;

    // The window keeps its size whatever the preset stored.
    saveWindowSize();

    const auto meterMode = (int) processorRef.getEXTRAState (Globals::pIOMeterMode, Globals::pEXTRATree);
    // The meter mode button follows the loaded state without notifying its listeners.
    pluginGUI.ioMeterModeButton.setToggleState (meterMode != 0, juce::dontSendNotification);

    // A second reset after the browser's own; the look-and-feel switches the button off again
    // after a mouse-up, which a click by code does not send.
    pluginGUI.resetButton.triggerClick();
    const auto now = juce::Time::getCurrentTime();
    // A built mouse-up on the reset button, handed straight to its look-and-feel.
    const juce::MouseEvent mouseUp { juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::getCurrentModifiers(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &pluginGUI.resetButton, &pluginGUI.resetButton, now, {}, now, 1, false };
    pluginGUI.resetLAF.mouseUp (mouseUp);

    const bool clockUnit = processorRef.getEXTRAState (Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    pluginGUI.delayPanel.clockUnitButton.setToggleState (clockUnit, juce::dontSendNotification);

    browser.clearRedDot();
}

void PluginEditor::applyShowState()
{
    // Acts only when the state changed since it was last applied.
    if (versionWindow.showState == versionWindow.lastShowState)
        return;

    const bool shown = versionWindow.showState != 0;
    versionWindow.setVisible (shown);
    menuButton.setVisible (! shown);
    pluginGUI.setVisible (! shown);
    versionWindow.lastShowState = versionWindow.showState;
    repaint();
}

int PluginEditor::getControlParameterIndex (juce::Component& control)
{
    // The parameter is found by the control's component name; the result is -1 when no parameter
    // has that id.
    if (auto* parameter = processorRef.apvts.getParameter (control.getName()))
        return parameter->getParameterIndex();

    return -1;
}

//==============================================================================
void PluginEditor::buttonClicked (juce::Button* button)
{
    // The button switches itself off 300 ms after release; that switch-off lands here too.
    if (button == &menuButton && menuButton.getToggleState())
        showMenu();
}

void PluginEditor::showMenu()
{
    // The menu is rebuilt on every showing.
    menu.clear();
    menu.addItem (aboutId, "About");

    juce::PopupMenu printMode, darkMode, userGuide;
    for (const auto& item : printGuides)
        printMode.addItem (item.id, item.text);
    for (const auto& item : darkGuides)
        darkMode.addItem (item.id, item.text);

    userGuide.addSubMenu ("Print Mode", printMode);
    userGuide.addSubMenu ("Dark Mode", darkMode);
    menu.addSubMenu ("User Guide", userGuide);
    menu.addItem (setDefaultSizeId, "Set Default Size");

    // The SafePointer is null if the editor is gone when the menu closes, and the result is then
    // dropped.
    menu.showMenuAsync (juce::PopupMenu::Options(), [editor = juce::Component::SafePointer<PluginEditor> (this)] (int result) {
        if (editor != nullptr)
            editor->handleMenuResult (result);
    });
}

void PluginEditor::handleMenuResult (int result)
{
    if (result == aboutId)
        showAbout();
    else if (result >= firstGuideId && result <= lastGuideId)
        openGuideFile (result);
    else if (result == setDefaultSizeId)
        setDefaultSize();
}

void PluginEditor::showAbout()
{
    // The snapshot is taken before the show state changes. It is then blurred with a 7-tap
    // Gaussian into backdrop, which paint draws behind About.
    const auto snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    versionWindow.showState = 1;

    backdrop = snapshot.createCopy();
    juce::ImageConvolutionKernel blur (7);
    blur.createGaussianBlur (3.0f);
    blur.applyToImage (backdrop, snapshot, getLocalBounds());
}

//==============================================================================
juce::String PluginEditor::guideFileName (int guideId)
{
    if (guideId < firstGuideId || guideId > lastGuideId)
        return {};

    // An id 9 past firstGuideId gives block 1 and language 2, the dark user guide in FR; blocks 2
    // and 3 are the quick guides.
    const int block = (guideId - firstGuideId) / guidesPerBlock;
    const int language = (guideId - firstGuideId) % guidesPerBlock;
    const bool quickGuide = block >= 2;
    const bool dark = block % 2 != 0;

    return juce::String (quickGuide ? "K480 Quillmoor Quick Guide-" : "K480 Quillmoor User Guide-")
        + guideLanguages[language] + (dark ? "_D.pdf" : ".pdf");
}

void PluginEditor::defineFileLocations()
{
    const auto folder = ProductPaths::userGuidesFolder();

    // Every id in range gets its path once, at construction.
    for (int id = firstGuideId; id <= lastGuideId; ++id)
        guidePaths[(size_t) (id - firstGuideId)] = folder.getChildFile (guideFileName (id)).getFullPathName();
}

void PluginEditor::openGuideFile (int guideId)
{
    // guideId must be in range; handleMenuResult checks that before calling.
    const juce::File guide (guidePaths[(size_t) (guideId - firstGuideId)]);

    if (guide.existsAsFile())
    {
        // With no viewer set, an existing guide opens nothing.
        if (openGuide != nullptr)
            openGuide (guide);
    }
    else
    {
        displayNoFileFoundMessage();
    }
}

// A "$" left in the URL string is written as %24 before the URL is handed on.
juce::String PluginEditor::viewerUrl (const juce::File& file)
{
    // The framework hands the URL to a shell inside double quotes, where a "$" of a folder
    // name would still be expanded.
    return juce::URL (file).toString (false).replace ("$", "%24");
}

void PluginEditor::openInDefaultViewer (const juce::File& file)
{
    juce::URL (viewerUrl (file)).launchInDefaultBrowser();
}

juce::DialogWindow* PluginEditor::displayNoFileFoundMessage()
{
    // The label is handed to the dialog, which then owns it; the launched window is returned to
    // the caller.
    auto label = std::make_unique<juce::Label>();
    label->setSize (300, 200);
    label->setText ("File does not exist!", juce::dontSendNotification);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (label.release());
    options.dialogTitle = "WARNING";
    options.dialogBackgroundColour = juce::Colour (0xff555555);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    return options.launchAsync();
}

//==============================================================================
void PluginEditor::setDefaultSize()
{
    juce::StringArray hiddenLeft;
    // store fills hiddenLeft with the hidden presets it left in place; one name gets its own
    // message, several only a count.
    DefaultPresetSize::store (processorRef.presetUtils.presetsFolder, getWidth(), getHeight(), &hiddenLeft);
    pluginGUI.saveCurrentPluginWindowSize();
    processorRef.extraStateChanged = true;

    if (hiddenLeft.size() == 1)
        Alerts::show ("Set Default Size", "The hidden preset '" + hiddenLeft[0] + "' could not be moved to the trash and was left where it is.");
    else if (hiddenLeft.size() > 1)
        Alerts::show ("Set Default Size", juce::String (hiddenLeft.size()) + " hidden presets could not be moved to the trash and were left where they are.");
}
