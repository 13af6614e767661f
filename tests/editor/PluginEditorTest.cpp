/*
 * Tests the editor window that holds the two panels. It covers the stored window size within
 * aspect and screen limits, the clip lamp, full renders, and asynchronous image loading. It also
 * covers the menu with its guide files and warnings, Set Default Size rewriting default preset
 * files, the About window and the preset browser. EditorFiles-based tests remove the shared
 * documents folder before and after, so any preset file comes only from the test itself. Timer
 * ticks are driven by calling timerCallback with an id: id 4 applies pending work, such as showing
 * About or following a loaded preset, while id 0 does not.
 */
#include <gtest/gtest.h>

#include "editor/DefaultPresetSize.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "resources/ImageStore.h"
#include "state/ProductPaths.h"
#include "support/AlertRecorder.h"
#include "support/ComponentRender.h"

#include <cstdio>
#include <set>

#include <sys/stat.h>

namespace
{
// Builds a left-button press at a position in the component's own coordinates, for passing
// straight to the editor's mouseDown.
juce::MouseEvent clickOn (juce::Component& component, juce::Point<float> position = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false };
}

// Tests that open dialogs or menus, or measure screen space, skip when no display is known.
bool haveDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }

// The largest allowed editor size is 90 % of the combined display bounds, never below 1001 x 609;
// a 1400 x 900 area gives 1260 x 810.
juce::Rectangle<int> largestSize()
{
    const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    return { juce::jmax (1001, (int) ((float) area.getWidth() * 0.9f)), juce::jmax (609, (int) ((float) area.getHeight() * 0.9f)) };
}

// Finds the missing-file warning by its window name; returns null when none is open.
juce::DialogWindow* warningWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (dialog->getName() == "WARNING")
                return dialog;
    return nullptr;
}

// Each test starts from an empty documents folder and leaves none behind.
class EditorFiles : public ::testing::Test
{
protected:
    // Removing the whole folder on both sides keeps files written by one test from reaching the
    // next.
    void SetUp() override { orvanta.deleteRecursively(); }
    void TearDown() override { orvanta.deleteRecursively(); }

    juce::File orvanta = ProductPaths::sharedDocumentsFolder().getChildFile ("Orvanta");
    juce::File presets = ProductPaths::presetsFolder();
};

using EditorWindow = EditorFiles;
using EditorMenu = EditorFiles;
using SetDefaultSize = EditorFiles;
using AboutWindow = EditorFiles;
using EditorBrowser = EditorFiles;
} // namespace

TEST_F (EditorWindow, OpensAtTheStoredSizeWithinTheLimitsAndStoresItOnClose)
{
    // The size cases need 1120 x 700 within 90 % of the screens; 1120 / 0.9 and 700 / 0.9 round up
    // to the 1245 x 778 in the message.
    if (! haveDisplay() || largestSize().getWidth() < 1120 || largestSize().getHeight() < 700)
        GTEST_SKIP() << "needs a screen of at least 1245 x 778";

    const auto largest = largestSize();

    struct Case
    {
        juce::var width, height;
        int expectedWidth, expectedHeight;
    };
    // In these cases 1100 / 680 (about 1.62) and 1120 / 700 (exactly 1.6) are kept. 1.7, 1.5, a
    // zero width and a non-numeric width fall back to 1001 x 609.
    const Case cases[] = {
        { 1001.0, 609.0, 1001, 609 },
        { 1100, 680, 1100, 680 },     // within the 1.6 rule although not at the exact aspect
        { 1120.0, 700.0, 1120, 700 }, // exactly 1.6
        { 1190, 700, 1001, 609 },     // 1.7
        { 1050, 700, 1001, 609 },     // 1.5
        { 0, 609, 1001, 609 },
        { "Invalid Tree!!", 609, 1001, 609 },
        { 16000, 10000, largest.getWidth(), largest.getHeight() }, // clamped to 90 % of the screens
    };

    for (const auto& c : cases)
    {
        PluginProcessor processor;
        // Written before the editor exists, because the constructor is where the stored size is
        // read.
        processor.setEXTRAState (c.width, Globals::pWindowWidth, Globals::pEXTRATree);
        processor.setEXTRAState (c.height, Globals::pWindowHeight, Globals::pEXTRATree);

        PluginEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.expectedWidth) << c.width.toString() << " x " << c.height.toString();
        EXPECT_EQ (editor.getHeight(), c.expectedHeight) << c.width.toString() << " x " << c.height.toString();
    }

    // A state without the entries at all, and the resize policy.
    PluginProcessor processor;
    // Removing both entries checks a state that never had them, as distinct from one holding bad
    // values.
    juce::ValueTree entries[] = { processor.apvts.state.getChildWithProperty ("id", Globals::pWindowWidth),
                                  processor.apvts.state.getChildWithProperty ("id", Globals::pWindowHeight) };
    for (auto& entry : entries)
        processor.apvts.state.removeChild (entry, nullptr);
    {
        PluginEditor editor (processor);
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1001, 609));

        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), 1001);
        EXPECT_EQ (constrainer->getMinimumHeight(), 609);
        EXPECT_EQ (constrainer->getMaximumWidth(), largest.getWidth());
        EXPECT_EQ (constrainer->getMaximumHeight(), largest.getHeight());
        // 1001 / 609 = 1.6436782, the aspect of the minimum size.
        EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1.6436782, 1.0e-6);
        EXPECT_TRUE (editor.isResizable());

        // The editor is destroyed at the closing brace; the checks after it expect the size to
        // have been written back by then.
        editor.setSize (1150, 700);
    }
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1150);
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree), 700);

    PluginEditor reopened (processor);
    EXPECT_EQ (reopened.getBounds(), juce::Rectangle<int> (0, 0, 1150, 700));
}

TEST_F (EditorWindow, VersionEntryAndParameterIndexOfNamedControls)
{
    PluginProcessor processor;
    // An older entry set before construction lets the test see the constructor copy it to
    // previousVersion and then overwrite the entry.
    processor.setEXTRAState ("2.4.0", Globals::pVersion, Globals::pEXTRATree);
    PluginEditor editor (processor);
    EXPECT_EQ (processor.previousVersion, "2.4.0");
    EXPECT_EQ (processor.getEXTRAState (Globals::pVersion, Globals::pEXTRATree).toString(), "2.5.2");

    juce::Slider regen;
    regen.setName (PluginProcessor::pK482_regenSldr);
    // A control's parameter index comes from its name: a name equal to a parameter id maps to that
    // parameter, and an unnamed control maps to -1.
    EXPECT_EQ (editor.getControlParameterIndex (regen), processor.apvts.getParameter (PluginProcessor::pK482_regenSldr)->getParameterIndex());
    juce::Slider unnamed;
    EXPECT_EQ (editor.getControlParameterIndex (unnamed), -1);
}

TEST_F (EditorWindow, ClipLampFollowsTheClippersGainReduction)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    // Lets the image decodes complete, so the lamp frames exist before painting.
    ImageStore::finishAll();

    // Sets the clipper's gain reduction, paints only the editor into a blank image of its size,
    // and returns the pixel at the lamp's centre.
    const auto lampCentre = [&] (double reduction) {
        processor.clipperGainReductionDb = reduction;
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        editor.paint (g);
        return image.getPixelAt ((int) editor.lampBounds.getCentreX(), (int) editor.lampBounds.getCentreY());
    };

    const auto off = lampCentre (0.0);
    EXPECT_EQ (editor.lampBounds, juce::Rectangle<float> (921.0f, 120.0f, 43.5f, 43.5f));
    // Zero and negative reductions both leave the lamp off.
    EXPECT_EQ (lampCentre (-3.0), off);

    const auto lit = lampCentre (5.0);
    EXPECT_NE (lit, off);
    // 5 and 12 dB give the same colour, so the lamp is fully lit by 5 dB.
    EXPECT_EQ (lampCentre (12.0), lit);

    // 0.05 dB shows the lit frame at 0.01 ^ 0.1, about 0.63.
    const auto faint = lampCentre (0.05);
    // The expected colour blends from off to lit by 0.01 ^ 0.1 = 0.631; 3 per channel allows for
    // rounding in the painted blend.
    const auto expected = off.interpolatedWith (lit, std::pow (0.01f, 0.1f));
    EXPECT_NEAR (faint.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (faint.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (faint.getBlue(), expected.getBlue(), 3);
}

TEST_F (EditorWindow, RendersTheWholeInterfaceWithItsControlsInPlace)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    auto& gui = editor.pluginGUI;
    ImageStore::finishAll();

    const auto image = testsupport::renderToPng (editor, "editor-1001x609");
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1001, 609));

    std::set<juce::uint32> colours;
    // Sampling every 4th pixel each way gives about 251 x 153 samples; more than 500 distinct
    // colours rules out a blank or flat render.
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            colours.insert (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 500u);

    // The editor's own drawing alone: background and lamp.
    juce::Image bare (juce::Image::ARGB, 1001, 609, true);
    {
        // Component::paint draws the editor without its children, so this image is the background
        // each control is compared with.
        juce::Graphics g (bare);
        editor.paint (g);
    }

    // Each main control draws over the background where the layout puts it.
    const std::pair<juce::Component*, juce::Rectangle<int>> controls[] = {
        { &editor.menuButton, { 969, 4, 31, 19 } },
        { &gui.bypassButton, { 2, 4, 30, 19 } },
        { &gui.moduleOrderButton, { 727, 4, 63, 19 } },
        { &gui.abButton, { 625, 4, 48, 19 } },
        { &gui.resetButton, { 827, 175, 45, 45 } },
        { &gui.duckingThresholdSlider, { 871, 264, 75, 92 } },
        { &gui.mixSlider, { 879, 383, 58, 80 } },
        { &gui.delayPanel.regenSlider, {} },
        { &gui.reverbPanel.decaySlider, {} },
    };

    // Each control's area is mapped into editor coordinates, which accounts for controls nested
    // inside panels.
    for (const auto& [control, expected] : controls)
    {
        const auto area = editor.getLocalArea (control, control->getLocalBounds());
        // Rows with an empty rectangle take part only in the drawing check; the panel tests check
        // their positions.
        if (! expected.isEmpty())
        {
            EXPECT_EQ (area, expected) << control->getName();
        }

        int changed = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                changed += image.getPixelAt (x, y) != bare.getPixelAt (x, y) ? 1 : 0;
        // At least a tenth of the pixels must differ from the bare background, e.g. more than 75 x
        // 92 / 10 = 690 for the ducking threshold knob.
        EXPECT_GT (changed, area.getWidth() * area.getHeight() / 10) << control->getName() << " at " << area.toString();
    }

    // The two panels sit side by side, 410 x 609 each, with the delay panel one pixel in from the
    // left.
    EXPECT_EQ (editor.getLocalArea (&gui.delayPanel, gui.delayPanel.getLocalBounds()), juce::Rectangle<int> (1, 0, 410, 609));
    EXPECT_EQ (editor.getLocalArea (&gui.reverbPanel, gui.reverbPanel.getLocalBounds()), juce::Rectangle<int> (411, 0, 410, 609));

    // Everything follows the window's size.
    editor.setSize (1400, 852);
    // After the resize to 1400 x 852 the GUI fills the editor, and the menu button, the About
    // window and the button's look-and-feel size all scale with it.
    EXPECT_EQ (gui.getBounds(), editor.getLocalBounds());
    EXPECT_EQ (editor.menuButton.getBounds(), juce::Rectangle<int> (1355, 5, 43, 26));
    EXPECT_EQ (editor.versionWindow.getBounds(), juce::Rectangle<int> (349, 181, 699, 489));
    EXPECT_EQ (editor.menuButtonLAF.componentSize, juce::Point<float> (43.0f, 26.0f));
    const auto large = testsupport::renderToPng (editor, "editor-1400x852");

    // The pictures stay in the build tree and go with it, never piling up in the system's
    // temporary folder.
    if (juce::SystemStats::getEnvironmentVariable ("QUILLMOOR_TEST_RENDERS", {}).isEmpty())
    {
        // This location check is skipped when the environment variable is set.
        EXPECT_TRUE (testsupport::writePng (large, "editor-1400x852").getParentDirectory().getSiblingFile ("CMakeCache.txt").existsAsFile());
    }
}

TEST_F (EditorWindow, NoSplashAndNoCrashOnAnUndecodableBackground)
{
    PluginProcessor processor;
    PluginEditor editor (processor);

    // Counts splash-screen components anywhere in the child tree by recursing through every child.
    std::function<int (juce::Component&)> splashes = [&] (juce::Component& c) {
        int n = dynamic_cast<juce::JUCESplashScreen*> (&c) != nullptr ? 1 : 0;
        for (auto* child : c.getChildren())
            n += splashes (*child);
        return n;
    };
    // Running the loop first lets any child added asynchronously after construction appear before
    // the count.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (splashes (editor), 0);

    // An empty image stands for a background that could not be decoded; painting must still work.
    editor.pluginGUI.backgroundImage = juce::Image();
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (image);
        editor.paint (g);
    }
    // Without a background image, the editor fills the point 400, 300 with a flat colour.
    EXPECT_EQ (image.getPixelAt (400, 300), juce::Colour (0xff16181c));
}

TEST_F (EditorWindow, ClosingWhileItsImagesDecodeIsSafeAndReopeningDrawsAtOnce)
{
    PluginProcessor processor;
    // Drops cached images that are not in use, so the next editor has to start its decodes from
    // scratch.
    ImageStore::releaseUnused();

    // Closed before a single image arrived: the decodes finish and deliver to nobody.
    std::make_unique<PluginEditor> (processor).reset();
    // The decodes must report finished even though their editor is gone; the loop run afterwards
    // carries out their deliveries.
    ASSERT_TRUE (ImageStore::finishAll());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // Everything is decoded now and stays so: a new editor has its images before it first paints.
    PluginEditor editor (processor);
    // Checked straight after construction, with no loop run, so the cached images must be handed
    // over synchronously.
    EXPECT_TRUE (editor.pluginGUI.backgroundImage.isValid());
    EXPECT_EQ (editor.pluginGUI.animationStrip.getNumFrames(), 200);
    EXPECT_EQ (editor.pluginGUI.satMeter.getNumFrames(), 151);
    EXPECT_TRUE (editor.versionWindow.logo.isValid());
}

//==============================================================================
TEST (EditorGuides, EveryGuideIdNamesItsFile)
{
    // Order of languages within each block of seven guide ids.
    const char* const languages[] = { "ZH", "EN", "FR", "DE", "IT", "JA", "ES" };
    juce::StringArray names;

    // Ids 3 to 30 form four blocks of seven: (id - 3) / 7 picks user or quick guide and plain or
    // _D, and (id - 3) % 7 picks the language. So id 13 is block 1, index 3: the user guide, DE,
    // _D.
    for (int id = 3; id <= 30; ++id)
    {
        const int block = (id - 3) / 7;
        const juce::String expected = juce::String (block < 2 ? "K480 Quillmoor User Guide-" : "K480 Quillmoor Quick Guide-")
            + languages[(id - 3) % 7] + (block % 2 == 0 ? ".pdf" : "_D.pdf");
        EXPECT_EQ (PluginEditor::guideFileName (id), expected) << id;
        names.add (PluginEditor::guideFileName (id));
    }

    // All 28 names differ, so no two menu ids open the same file.
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), 28);
    EXPECT_EQ (PluginEditor::guideFileName (13), "K480 Quillmoor User Guide-DE_D.pdf");
    EXPECT_EQ (PluginEditor::guideFileName (6), "K480 Quillmoor User Guide-DE.pdf");
    EXPECT_EQ (PluginEditor::guideFileName (24), "K480 Quillmoor Quick Guide-ZH_D.pdf");
    // Ids outside 3 to 30 have no file name.
    EXPECT_TRUE (PluginEditor::guideFileName (2).isEmpty());
    EXPECT_TRUE (PluginEditor::guideFileName (31).isEmpty());

    // A "$" in a folder name reaches the viewer escaped, never as shell syntax.
    const auto url = PluginEditor::viewerUrl (juce::File ("/tmp/a$(touch x)/b\"c`d/Guide.pdf"));
    EXPECT_TRUE (url.startsWith ("file:///tmp/")) << url;
    for (auto c : { '$', '"', '`', ' ' })
        EXPECT_FALSE (url.containsChar (c)) << url;
}

TEST_F (EditorMenu, GuidesOpenWhenPresentAndWarnWhenMissing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display for the dialog";

    PluginProcessor processor;
    PluginEditor editor (processor);
    juce::Array<juce::File> opened;
    // Replacing openGuide records the file instead of launching a viewer.
    editor.openGuide = [&] (const juce::File& f) {
        opened.add (f);
    };

    const auto guides = ProductPaths::userGuidesFolder();
    // guidePaths holds one path per id from 3 to 30 in order, each inside the user guides folder.
    for (int id = 3; id <= 30; ++id)
        EXPECT_EQ (juce::File (editor.guidePaths[(size_t) (id - 3)]), guides.getChildFile (PluginEditor::guideFileName (id))) << id;

    ASSERT_TRUE (guides.getChildFile (PluginEditor::guideFileName (13)).create().wasOk());
    // A directory under a guide's name must count as a missing file.
    ASSERT_TRUE (guides.getChildFile (PluginEditor::guideFileName (6)).createDirectory().wasOk());

    // handleMenuResult is the menu's result handler, called here directly with the chosen id.
    editor.handleMenuResult (13);
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], guides.getChildFile ("K480 Quillmoor User Guide-DE_D.pdf"));
    EXPECT_EQ (warningWindow(), nullptr);

    // Missing, or a folder where the file should be: the warning, and nothing opened.
    for (int id : { 6, 20 })
    {
        // Guide 6 exists only as a folder and guide 20 not at all; each must show the warning and
        // open nothing.
        editor.handleMenuResult (id);
        EXPECT_EQ (opened.size(), 1) << id;
        auto* warning = warningWindow();
        ASSERT_NE (warning, nullptr) << id;
        auto* label = dynamic_cast<juce::Label*> (warning->getContentComponent());
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), "File does not exist!");
        EXPECT_EQ (warning->getBackgroundColour(), juce::Colour (0xff555555));
        EXPECT_TRUE (warning->isResizable());
        // Deleting the dialog closes it, so the next id starts with no warning open.
        delete warning;
    }

    // Dismissed, or ids the menu does not have.
    for (int id : { 0, 2, 32, -1 })
        editor.handleMenuResult (id);
    // Id 0 is a dismissed menu, and 2, 32 and -1 are not menu ids; none of them may open anything,
    // the About window included.
    EXPECT_EQ (opened.size(), 1);
    EXPECT_EQ (warningWindow(), nullptr);
    EXPECT_EQ (editor.versionWindow.showState, 0);
}

TEST_F (EditorMenu, MenuButtonOpensTheMenuWithItsIdsAndTexts)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display for the popup menu";

    PluginProcessor processor;
    auto owned = std::make_unique<PluginEditor> (processor);
    auto& editor = *owned;
    // Put on the desktop and made visible, so the menu can show on screen.
    editor.addToDesktop (0);
    editor.setVisible (true);

    // Turning the toggle on is what opens the menu; the test then walks the menu the editor built.
    editor.menuButton.setToggleState (true, juce::sendNotification);

    struct Item
    {
        juce::String path;
        int id;
    };
    juce::Array<Item> items;
    // Walks the menu depth first, recording each item as a slash-joined path with its id, and
    // requires every item to be enabled and unticked.
    std::function<void (const juce::PopupMenu&, const juce::String&)> collect = [&] (const juce::PopupMenu& m, const juce::String& prefix) {
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& item = it.getItem();
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
            items.add ({ prefix + item.text, item.itemID });
            if (item.subMenu != nullptr)
                collect (*item.subMenu, prefix + item.text + "/");
        }
    };
    collect (editor.menu, {});

    // Submenu headings carry id 0. Guide ids match guideFileName, e.g. Print Mode EN User Guide is
    // 4 (plain) and Dark Mode EN User Guide is 11 (_D).
    const Item expected[] = {
        { "About", 1 },
        { "User Guide", 0 },
        { "User Guide/Print Mode", 0 },
        { "User Guide/Print Mode/EN User Guide", 4 },
        { "User Guide/Print Mode/DE User Guide", 6 },
        { "User Guide/Print Mode/JA User Guide", 8 },
        { "User Guide/Print Mode/EN Quick Guide", 18 },
        { "User Guide/Print Mode/DE Quick Guide", 20 },
        { "User Guide/Print Mode/JA Quick Guide", 22 },
        { "User Guide/Dark Mode", 0 },
        { "User Guide/Dark Mode/EN User Guide", 11 },
        { "User Guide/Dark Mode/DE  User Guide", 13 },
        { "User Guide/Dark Mode/JA  User Guide", 15 },
        { "User Guide/Dark Mode/EN Quick Guide", 25 },
        { "User Guide/Dark Mode/DE  Quick Guide", 27 },
        { "User Guide/Dark Mode/JA  Quick Guide", 29 },
        { "Set Default Size", 31 },
    };
    ASSERT_EQ (items.size(), (int) std::size (expected));
    for (int i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].path, expected[i].path);
        EXPECT_EQ (items[i].id, expected[i].id) << expected[i].path;
    }
    // Returns true only because a menu was showing; dismissing it here keeps it from lingering
    // into the next step.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // The switch-off by the button's look-and-feel opens nothing.
    editor.menuButton.setToggleState (false, juce::sendNotification);
    // false proves that switching the button off showed no menu.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    // The editor may close while its menu is open: the late result reaches nobody.
    editor.menuButton.setToggleState (true, juce::sendNotification);
    // Destroying the editor with its menu open and then running the loop must not crash, and must
    // leave no menu showing.
    owned.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

//==============================================================================
namespace
{
// Reads a preset file as the processor's binary state; returns null when the bytes are not such a
// state.
std::unique_ptr<juce::XmlElement> stateIn (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
}

// No usable desktop trash while it lives: a plain file where its folder should be.
struct BlockedTrash
{
    // Clears whatever is at the trash path and puts a plain file there, creating its parent first
    // so the write can succeed.
    BlockedTrash()
    {
        file.deleteRecursively();
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("in the way");
    }

    // Only the blocking file is removed; a trash folder that was there before is not restored.
    ~BlockedTrash() { file.deleteFile(); }

    // The per-user trash folder used on Linux desktops.
    juce::File file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
};

// Collects the window width and height entries as id=value strings in document order, so tests
// check both the values and their order.
juce::StringArray sizeEntries (const juce::XmlElement& state)
{
    juce::StringArray entries;
    for (auto* e : state.getChildWithTagNameIterator (Globals::pEXTRATree))
        if (e->getStringAttribute ("id") == Globals::pWindowWidth || e->getStringAttribute ("id") == Globals::pWindowHeight)
            entries.add (e->getStringAttribute ("id") + "=" + e->getStringAttribute ("value"));
    return entries;
}
} // namespace

TEST_F (SetDefaultSize, RewritesEveryDefaultAndRemovesHiddenPresetsOfTheRoot)
{
    PluginProcessor processor; // writes Default with 1001 x 609
    const auto defaultFile = presets.getChildFile ("Default.K480Preset");
    ASSERT_TRUE (defaultFile.existsAsFile());

    // A second Default in another case (Linux names are case-sensitive) and hidden presets.
    const auto lowerCase = presets.getChildFile ("default.K480Preset");
    // A copy whose name differs only in case; on a case-sensitive file system both files must be
    // rewritten.
    ASSERT_TRUE (defaultFile.copyFileTo (lowerCase));
    const auto hidden = presets.getChildFile (".old.K480Preset");
    const auto hiddenBelow = presets.getChildFile ("Sub/.old.K480Preset");
    const auto hiddenOther = presets.getChildFile (".notes.txt");
    // A hidden preset in the root, one in a subfolder, and a hidden non-preset file; only the
    // first may be removed.
    for (auto f : { hidden, hiddenBelow, hiddenOther })
        ASSERT_TRUE (f.create().wasOk());

    PluginEditor editor (processor);
    editor.setSize (1400, 852);
    // Cleared so that the check below shows the command itself flagged the extra state as changed.
    processor.extraStateChanged = false;
    editor.handleMenuResult (PluginEditor::setDefaultSizeId);

    // The size is written in its stored float form, 1400.0 and 852.0.
    for (auto f : { defaultFile, lowerCase })
    {
        const auto state = stateIn (f);
        ASSERT_NE (state, nullptr) << f.getFileName();
        EXPECT_EQ (sizeEntries (*state), juce::StringArray ({ "ov_k480_width=1400.0", "ov_k480_height=852.0" })) << f.getFileName();
    }
    // Only the root's hidden presets go; subfolders and other file types stay.
    EXPECT_FALSE (hidden.exists());
    EXPECT_TRUE (hiddenBelow.exists());
    EXPECT_TRUE (hiddenOther.exists());

    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1400);
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree), 852);
    EXPECT_TRUE (processor.extraStateChanged);

    // A new instance starts at that size.
    PluginProcessor next;
    // A processor created afterwards starts with the stored width.
    EXPECT_EQ ((int) next.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1400);
}

TEST_F (SetDefaultSize, HiddenPresetsTheTrashCannotTakeStayAndOddNamesAreLeftAlone)
{
    PluginProcessor processor; // writes Default with 1001 x 609
    const auto defaultFile = presets.getChildFile ("Default.K480Preset");
    ASSERT_TRUE (defaultFile.existsAsFile());

    // With the trash blocked, moving a hidden preset fails, and the file must stay in place.
    const BlockedTrash trash;
    ASSERT_TRUE (trash.file.existsAsFile());

    const auto hidden = presets.getChildFile (".old.K480Preset");
    ASSERT_TRUE (hidden.replaceWithText ("kept"));

    // A name that is not UTF-8 (an overlong form), which the framework's own listing misreads.
    const auto oddPath = presets.getFullPathName().toStdString() + "/Caf\xC1\x81.K480Preset";
    {
        // Written through the C library, so the name's bytes reach the file system unchanged.
        std::FILE* odd = std::fopen (oddPath.c_str(), "w");
        ASSERT_NE (odd, nullptr);
        std::fputs ("odd", odd);
        std::fclose (odd);
    }

    // store still returns true although a hidden preset could not be moved.
    EXPECT_TRUE (DefaultPresetSize::store (presets, 1200, 730));

    const auto state = stateIn (defaultFile);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (sizeEntries (*state), juce::StringArray ({ "ov_k480_width=1200.0", "ov_k480_height=730.0" }));
    EXPECT_EQ (hidden.loadFileAsString(), "kept");

    struct stat info;
    // The odd-named file must still exist with its three bytes, so it was neither rewritten nor
    // removed.
    EXPECT_EQ (::stat (oddPath.c_str(), &info), 0);
    EXPECT_EQ (info.st_size, 3);
}

TEST_F (SetDefaultSize, SaysWhichHiddenPresetsTheTrashLeftWhereTheyAre)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    const BlockedTrash trash;
    testsupport::AlertRecorder recorder;

    // No hidden presets means no alert; one preset is named in the alert, and two or more are
    // counted with plural wording.
    const std::pair<juce::StringArray, juce::String> cases[] = {
        { {}, {} },
        { { ".old.K480Preset" }, "The hidden preset '.old.K480Preset' could not be moved to the trash and was left where it is." },
        { { ".a.K480Preset", ".b.K480Preset" }, "2 hidden presets could not be moved to the trash and were left where they are." },
    };

    for (const auto& [names, said] : cases)
    {
        SCOPED_TRACE (names.joinIntoString (", "));
        // Clearing the recorder per case makes each case see only its own alerts.
        recorder.alerts.clear();

        for (const auto& name : names)
            ASSERT_TRUE (presets.getChildFile (name).replaceWithText ("kept"));

        editor.handleMenuResult (PluginEditor::setDefaultSizeId);

        if (said.isEmpty())
            EXPECT_TRUE (recorder.alerts.empty());
        else
            EXPECT_EQ (recorder.alerts, (std::vector<std::pair<juce::String, juce::String>> { { "Set Default Size", said } }));

        for (const auto& name : names)
        {
            EXPECT_EQ (presets.getChildFile (name).loadFileAsString(), "kept");
            // The kept files are deleted after each case, so the next case does not count them.
            presets.getChildFile (name).deleteFile();
        }
    }
}

TEST_F (SetDefaultSize, AppendsMissingEntriesWithTheWindowSize)
{
    PluginProcessor processor;
    const auto defaultFile = presets.getChildFile ("Default.K480Preset");

    // A Default saved without the width entry.
    auto state = stateIn (defaultFile);
    ASSERT_NE (state, nullptr);
    // Removes only the width entry, leaving height in place.
    for (auto* e : state->getChildWithTagNameIterator (Globals::pEXTRATree))
        if (e->getStringAttribute ("id") == Globals::pWindowWidth)
        {
            state->removeChildElement (e, true);
            break;
        }
    juce::MemoryBlock blob;
    // Converted back to the binary state form, so the file reads as a normal preset.
    juce::AudioProcessor::copyXmlToBinary (*state, blob);
    ASSERT_TRUE (defaultFile.replaceWithData (blob.getData(), blob.getSize()));

    PluginEditor editor (processor);
    editor.setSize (1200, 730);
    editor.handleMenuResult (PluginEditor::setDefaultSizeId);

    const auto patched = stateIn (defaultFile);
    ASSERT_NE (patched, nullptr);
    // Height is updated where it stands and width is appended after it, hence height first.
    EXPECT_EQ (sizeEntries (*patched), juce::StringArray ({ "ov_k480_height=730.0", "ov_k480_width=1200.0" }));
}

TEST_F (SetDefaultSize, LeavesAMissingOrForeignDefaultAloneAndStillStoresTheSize)
{
    PluginProcessor processor;
    const auto defaultFile = presets.getChildFile ("Default.K480Preset");

    juce::MemoryBlock other;
    // A well-formed state blob with a foreign root tag.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER"), other);

    // Three kinds of Default: raw text that is no state at all, the foreign state, and no file
    // (empty contents).
    const juce::MemoryBlock contents[] = { juce::MemoryBlock ("not a preset at all", 19), other, {} };

    for (const auto& content : contents)
    {
        ASSERT_TRUE (defaultFile.deleteFile());
        // Empty contents mean the file stays deleted.
        if (content.getSize() > 0)
        {
            ASSERT_TRUE (defaultFile.replaceWithData (content.getData(), content.getSize()));
        }

        PluginEditor editor (processor);
        editor.setSize (1300, 791);
        processor.extraStateChanged = false;
        editor.handleMenuResult (PluginEditor::setDefaultSizeId);

        juce::MemoryBlock after;
        if (content.getSize() > 0)
        {
            ASSERT_TRUE (defaultFile.loadFileAsData (after));
            // Byte-for-byte equality proves the file was not rewritten.
            EXPECT_EQ (after, content);
        }
        else
        {
            // The command does not create a missing Default.
            EXPECT_FALSE (defaultFile.exists());
        }

        // The size still reaches the processor's extra state in every case.
        EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), 1300);
        EXPECT_TRUE (processor.extraStateChanged);
    }
}

//==============================================================================
TEST_F (AboutWindow, TextLinesLinkAndLayout)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    auto& about = editor.versionWindow;

    // At the default 1001 x 609 editor size.
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (250, 130, 500, 350));
    EXPECT_EQ (about.webLink.getBounds(), juce::Rectangle<int> (100, 320, 300, 24));
    EXPECT_EQ (about.webLink.getURL().toString (false), "https://orvanta.example");
    EXPECT_EQ (about.webLink.getButtonText(), "https://orvanta.example");
    EXPECT_FALSE (about.isVisible());

    // The library and this test are compiled apart (and cached apart), so each has its own
    // __DATE__: check the window's date for its form, then that every line shows that date.
    const auto date = about.buildDate;
    // __DATE__ has the form Mmm dd yyyy, 11 characters, with a space before single-digit days; the
    // checks below split it at 0-3, 4-6 and from 7 on.
    ASSERT_EQ (date.length(), 11);
    EXPECT_TRUE (juce::StringArray ({ "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" })
                     .contains (date.substring (0, 3)));
    EXPECT_TRUE (date.substring (4, 6).trimStart().containsOnly ("0123456789"));
    EXPECT_TRUE (date.substring (7).containsOnly ("0123456789"));
    EXPECT_GE (date.getLastCharacters (4).getIntValue(), 2024);
    EXPECT_EQ (about.buildYear, date.getLastCharacters (4));

    struct Case
    {
        const char* wrapper;
        const char* os;
        const char* lastLine;
    };
    // In these cases "Mac OSX 13.4" is shortened to "Mac OSX" and "Linux" is kept, while an empty
    // description leaves the line ending in "for ".
    const Case cases[] = {
        { "VST3", "Linux", "VST3 plug-in for Linux" },
        { "LV2", "Mac OSX 13.4", "LV2 plug-in for Mac OSX" },
        { "Standalone", "", "Standalone plug-in for " },
    };
    for (const auto& c : cases)
    {
        // aboutText reads these processor fields on each call, so changing them between calls
        // changes its last line.
        processor.wrapperTypeName = c.wrapper;
        processor.osDescription = c.os;
        const auto lines = juce::StringArray::fromLines (about.aboutText());
        const juce::StringArray expected { "K480 Quillmoor v2.5.2", "", "Build date: " + date,
                                           juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + date.getLastCharacters (4) + " Orvanta",
                                           c.lastLine };
        EXPECT_EQ (lines, expected);
    }
}

TEST_F (AboutWindow, OpensOverABlurredSnapshotAndClosesOnAnyClickButTheLink)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    auto& about = editor.versionWindow;
    // A tick before opening shows the window starts with no recorded show state.
    editor.timerCallback (0);
    EXPECT_EQ (about.lastShowState, 0);

    editor.handleMenuResult (PluginEditor::aboutId);
    EXPECT_EQ (about.showState, 1);
    EXPECT_FALSE (about.isVisible()); // until the next tick
    // Opening takes a snapshot of the whole editor as the backdrop at once, before the window
    // shows.
    ASSERT_TRUE (editor.backdrop.isValid());
    EXPECT_EQ (editor.backdrop.getBounds(), editor.getLocalBounds());

    // Timer id 4 applies the change: the window shows and the menu button hides.
    editor.timerCallback (4);
    EXPECT_TRUE (about.isVisible());
    EXPECT_FALSE (editor.menuButton.isVisible());

    // The link keeps it open; anything else, the About window included, closes it.
    editor.mouseDown (clickOn (about.webLink, { 5.0f, 5.0f }));
    EXPECT_EQ (about.showState, 1);
    // A click inside the About window, but off its link, still closes it.
    editor.mouseDown (clickOn (about, { 20.0f, 20.0f }));
    EXPECT_EQ (about.showState, 0);
    EXPECT_TRUE (about.isVisible());
    // The close also takes effect on a tick, here id 0, which hides the window and brings the menu
    // button back.
    editor.timerCallback (0);
    EXPECT_FALSE (about.isVisible());
    EXPECT_TRUE (editor.menuButton.isVisible());
}

//==============================================================================
TEST_F (EditorBrowser, ClicksOutsideTheOpenBrowserCloseIt)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    auto& browser = editor.pluginGUI.presetManager;
    // The browser's bounds, in the GUI's coordinates, which match the editor's because the GUI
    // fills it.
    const auto area = browser.getBounds();

    // Strictly inside keeps it open; its edge column and anything outside close it.
    const std::pair<juce::Point<float>, bool> clicks[] = {
        { area.getCentre().toFloat(), true },
        { { (float) area.getX() + 1.0f, (float) area.getY() + 1.0f }, true },
        { { (float) area.getX(), (float) area.getCentreY() }, false },
        { { (float) area.getRight(), (float) area.getCentreY() }, false },
        { { (float) area.getCentreX(), (float) area.getBottom() + 10.0f }, false },
    };

    for (const auto& [position, staysOpen] : clicks)
    {
        // Reopened before each click, since a closing click leaves it shut.
        browser.setPMVisibility (true);
        ASSERT_TRUE (browser.closeButton.isVisible());
        // The clicks go to the editor's own mouseDown, at positions in editor coordinates.
        editor.mouseDown (clickOn (editor, position));
        EXPECT_EQ (browser.closeButton.isVisible(), staysOpen) << position.toString();
    }
}

TEST_F (EditorBrowser, PresetLoadIsFollowedOnTheNextFastTick)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    auto& gui = editor.pluginGUI;
    editor.createComponentSnapshot (editor.getLocalBounds()); // binds the look-and-feels

    // What a preset brought: another window size, meter mode and clock unit switched on.
    processor.setEXTRAState (1600, Globals::pWindowWidth, Globals::pEXTRATree);
    processor.setEXTRAState (1, Globals::pIOMeterMode, Globals::pEXTRATree);
    processor.setEXTRAState (true, Globals::pClockRateUnitBtn, Globals::pEXTRATree);
    processor.setEXTRAState (1, Globals::pRedDotState, Globals::pEXTRATree);
    // The extra state is changed directly while the toggles are set off without notification, so
    // only the preset follow-up can turn them on.
    gui.ioMeterModeButton.setToggleState (false, juce::dontSendNotification);
    gui.delayPanel.clockUnitButton.setToggleState (false, juce::dontSendNotification);
    // presetJustLoaded set to 1 marks a load that has not been followed up yet.
    gui.presetManager.presetJustLoaded = 1;

    editor.timerCallback (0);
    // Tick 0 leaves the flag alone; only the fast tick, id 4, handles it.
    EXPECT_EQ (gui.presetManager.presetJustLoaded, 1);

    editor.timerCallback (4);
    EXPECT_EQ (gui.presetManager.presetJustLoaded, 0);
    // The stored width is set back to the editor's actual width rather than applied to the window.
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree), editor.getWidth());
    EXPECT_TRUE (gui.ioMeterModeButton.getToggleState());
    EXPECT_TRUE (gui.delayPanel.clockUnitButton.getToggleState());
    // The follow-up resets the red dot state to 0.
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pRedDotState, Globals::pEXTRATree), 0);

    // The reset click is posted, and its look-and-feel switches it off again. That switch-off is
    // driven here rather than by its timer, which a busy machine could run before the click.
    EXPECT_FALSE (gui.resetButton.getToggleState());
    ASSERT_TRUE (gui.resetLAF.isTimerRunning (LAFs::ButtonLAF::autoResetTimerId));
    gui.resetLAF.stopTimer (LAFs::ButtonLAF::autoResetTimerId);
    // Waits up to 500 x 10 ms for the posted reset click to switch the button on.
    for (int i = 0; i < 500 && ! gui.resetButton.getToggleState(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (gui.resetButton.getToggleState());
    // Calling the look-and-feel's timer callback by hand stands in for its auto-reset tick.
    gui.resetLAF.timerCallback (LAFs::ButtonLAF::autoResetTimerId);
    EXPECT_FALSE (gui.resetButton.getToggleState());
}
