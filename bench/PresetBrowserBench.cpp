#include <benchmark/benchmark.h>

#include "presets/MPresetManager.h"
#include "processor/PluginProcessor.h"
#include "state/ProductPaths.h"

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace juce
{
// The framework's own step of its message loop: dispatches what is pending, false when nothing is.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// The preset browser over a big presets folder: one folder of 5,000 presets, and 5,000 more in
// 200 folders of 25. Each row times one user action as the browser runs it on the message
// thread: selecting the big folder in the tree, Save and Save as there, the next and previous
// arrows from a preset in it, and opening the browser on that preset. Nothing here asserts a time.
//
// The LinkedTree rows then add to that presets folder a folder link that leads out of it, to a
// generated tree of 20,110 folders (10 x 10 x 200) beside a folder of 100,000 files, as a link to
// a sample library or a system folder would. Each of those rows also runs what its action posts
// to the message thread (the layout calls and the refresh after a drop) before it stops timing.

namespace
{
constexpr int bigFolderPresets = 5000;
constexpr int smallFolders = 200;
constexpr int presetsPerSmallFolder = 25;

class BigPresetsFolder
{
public:
    // Built once, for all rows, and never destroyed: the framework is shut down before static
    // objects would be.
    static BigPresetsFolder& get()
    {
        static auto* instance = new BigPresetsFolder();
        return *instance;
    }

    /** The big folder's item in the current tree, clicked as the mouse would. */
    void clickBigFolder()
    {
        auto* item = MPresetManager::findItemForDir (browser->tree.getRootItem(), big);
        const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &browser->tree, &browser->tree, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        item->itemClicked (click);
    }

    void selectRow (const juce::File& file) { browser->listBox.selectRow (browser->listModel.indexOfFile (file)); }

    juce::File presetInBig (int index) const { return big.getChildFile (nameOf (index) + Globals::PresetExtention); }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<MPresetManager> browser;
    juce::File big = ProductPaths::presetsFolder().getChildFile ("Big");

private:
    BigPresetsFolder()
    {
        juce::MemoryBlock blob;
        processor = std::make_unique<PluginProcessor>();
        processor->getStateInformation (blob);

        big.createDirectory();

        for (int i = 0; i < bigFolderPresets; ++i)
            presetInBig (i).replaceWithData (blob.getData(), blob.getSize());

        for (int f = 0; f < smallFolders; ++f)
        {
            const auto folder = ProductPaths::presetsFolder().getChildFile ("Folder " + juce::String (f));
            folder.createDirectory();

            for (int i = 0; i < presetsPerSmallFolder; ++i)
                folder.getChildFile (nameOf (i) + Globals::PresetExtention).replaceWithData (blob.getData(), blob.getSize());
        }

        browser = std::make_unique<MPresetManager> (*processor);
        browser->setBounds (0, 0, 600, 304);
        browser->rebuildTree ({});
    }

    // Mixed case and numbers, as real names come.
    static juce::String nameOf (int index)
    {
        const char* words[] = { "Lead", "pad", "Bass", "keys", "Plate", "tape", "Echo", "drone" };
        return juce::String (words[index % 8]) + " " + juce::String (index);
    }
};

void BM_PresetBrowser_SelectBigFolder (benchmark::State& state)
{
    auto& f = BigPresetsFolder::get();

    for (auto _ : state)
        f.clickBigFolder();

    state.counters["rows"] = f.browser->listModel.getNumRows();
}

void BM_PresetBrowser_SaveInBigFolder (benchmark::State& state)
{
    auto& f = BigPresetsFolder::get();
    f.clickBigFolder();
    const auto target = f.presetInBig (2500);

    for (auto _ : state)
    {
        state.PauseTiming();
        f.selectRow (target);
        state.ResumeTiming();

        f.browser->saveCurrentPreset();
    }
}

void BM_PresetBrowser_SaveAsInBigFolder (benchmark::State& state)
{
    auto& f = BigPresetsFolder::get();
    f.clickBigFolder();
    const auto written = f.big.getChildFile ("New Preset" + Globals::PresetExtention);

    for (auto _ : state)
    {
        f.browser->saveAsPanel.onSubmit ("New Preset");

        state.PauseTiming();
        written.deleteFile();
        state.ResumeTiming();
    }
}

void BM_PresetBrowser_NextAndPreviousInBigFolder (benchmark::State& state)
{
    auto& f = BigPresetsFolder::get();
    f.browser->loadPresetIntoProcessor (f.presetInBig (2500));
    bool next = true;

    for (auto _ : state)
    {
        f.browser->buttonClicked (next ? &f.browser->nextButton : &f.browser->previousButton);
        next = ! next;
    }
}

void BM_PresetBrowser_OpenOnAPresetInBigFolder (benchmark::State& state)
{
    auto& f = BigPresetsFolder::get();
    f.browser->loadPresetIntoProcessor (f.presetInBig (2500));

    for (auto _ : state)
    {
        f.browser->presetNameButton.onClick(); // opens, revealing the preset

        state.PauseTiming();
        f.browser->presetNameButton.onClick(); // closes
        state.ResumeTiming();
    }
}

//==============================================================================
constexpr int libraries = 10;
constexpr int banksPerLibrary = 10;
constexpr int kitsPerBank = 200;
constexpr int hugeFolderFiles = 100000;

void runPostedMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

int countItems (const MTreeViewItem& item)
{
    int count = 1;

    for (int i = 0; i < item.getNumSubItems(); ++i)
        count += countItems (*item.getSubItem (i));

    return count;
}

class LinkedTree
{
public:
    static LinkedTree& get()
    {
        static auto* instance = new LinkedTree();
        return *instance;
    }

    /** Builds the browser afresh, as opening the plug-in's window does. */
    void buildBrowser()
    {
        browser.reset();
        browser = std::make_unique<MPresetManager> (*BigPresetsFolder::get().processor);
        browser->setBounds (0, 0, 600, 304);
        runPostedMessages();
    }

    MTreeViewItem* itemFor (const juce::File& folder) { return MPresetManager::findItemForDir (browser->tree.getRootItem(), folder); }

    void click (MTreeViewItem& item)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &browser->tree, &browser->tree, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        item.itemClicked (e);
        runPostedMessages();
    }

    int treeItems() const { return countItems (*browser->tree.getRootItem()); }

    std::unique_ptr<MPresetManager> browser;
    const juce::File presets = ProductPaths::presetsFolder();
    const juce::File link = presets.getChildFile ("Zlink");
    const juce::File target = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Linked tree");

private:
    LinkedTree()
    {
        // The same presets folder as the rows above, with the link added; what those rows left
        // posted runs first.
        BigPresetsFolder::get();
        runPostedMessages();

        for (int l = 0; l < libraries; ++l)
            for (int b = 0; b < banksPerLibrary; ++b)
                for (int k = 0; k < kitsPerBank; ++k)
                    target.getChildFile ("Lib " + juce::String (l)).getChildFile ("Bank " + juce::String (b)).getChildFile ("Kit " + juce::String (k)).createDirectory();

        const auto huge = target.getChildFile ("Huge");
        huge.createDirectory();

        for (int i = 0; i < hugeFolderFiles; ++i)
        {
            const auto path = huge.getChildFile ("Sample " + juce::String (i) + (i % 10 == 0 ? Globals::PresetExtention : ".wav")).getFullPathName();
            ::close (::open (path.toRawUTF8(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        }

        target.createSymbolicLink (link, false);
        presets.getChildFile ("Mover").createDirectory();
        buildBrowser();
    }
};

void BM_LinkedTree_BuildBrowser (benchmark::State& state)
{
    auto& f = LinkedTree::get();

    for (auto _ : state)
        f.buildBrowser();

    state.counters["items"] = f.treeItems();
}

void BM_LinkedTree_OpenBrowser (benchmark::State& state)
{
    auto& f = LinkedTree::get();
    f.buildBrowser();

    for (auto _ : state)
    {
        f.browser->presetNameButton.onClick(); // opens, revealing the current preset's folder
        runPostedMessages();

        state.PauseTiming();
        f.browser->presetNameButton.onClick(); // closes
        runPostedMessages();
        state.ResumeTiming();
    }

    state.counters["items"] = f.treeItems();
}

// Selecting a folder inside the presets folder, the link, or the folder of 100,000 files behind it.
void BM_LinkedTree_Select (benchmark::State& state)
{
    auto& f = LinkedTree::get();
    f.buildBrowser();
    const juce::File folders[] = { f.presets.getChildFile ("Folder 150"), f.link, f.link.getChildFile ("Huge") };
    const auto folder = folders[state.range (0)];

    for (auto _ : state)
    {
        state.PauseTiming();
        auto* item = f.itemFor (folder);
        state.ResumeTiming();

        if (item != nullptr)
            f.click (*item);
        else
            f.browser->onItemSelected (folder); // not in the tree: listed as the browser lists any folder
    }

    state.counters["rows"] = f.browser->listModel.getNumRows();
    state.counters["items"] = f.treeItems();
}

void BM_LinkedTree_OpenTheLink (benchmark::State& state)
{
    auto& f = LinkedTree::get();
    f.buildBrowser();

    for (auto _ : state)
    {
        state.PauseTiming();
        auto* link = f.itemFor (f.link);
        link->setOpen (false);
        runPostedMessages();
        state.ResumeTiming();

        link->setOpen (true);
        runPostedMessages();
    }

    state.counters["items"] = f.treeItems();
}

void BM_LinkedTree_NewFolder (benchmark::State& state)
{
    auto& f = LinkedTree::get();
    f.buildBrowser();
    const auto made = f.presets.getChildFile ("New Folder");

    for (auto _ : state)
    {
        state.PauseTiming();
        f.browser->onItemSelected (f.presets);
        f.browser->renamePanel.setVisible (false);
        runPostedMessages();
        state.ResumeTiming();

        f.browser->newFolderButton.onClick();
        runPostedMessages();

        state.PauseTiming();
        made.deleteRecursively();
        state.ResumeTiming();
    }

    state.counters["items"] = f.treeItems();
}

void BM_LinkedTree_Delete (benchmark::State& state)
{
    auto& f = LinkedTree::get();
    f.buildBrowser();
    const auto doomed = f.presets.getChildFile ("Doomed");

    for (auto _ : state)
    {
        state.PauseTiming();
        doomed.createDirectory();
        f.browser->onItemSelected (doomed);
        runPostedMessages();
        state.ResumeTiming();

        f.browser->deleteButton.onClick();
        f.browser->deletePanel.onConfirm(); // to the trash
        runPostedMessages();
    }

    state.counters["items"] = f.treeItems();
}

// Drags the folder Mover into Folder 1 and back again, as alternate rows; the drop's refresh of
// the tree is posted, and runs inside the timing.
void BM_LinkedTree_DragAFolder (benchmark::State& state)
{
    auto& f = LinkedTree::get();
    f.buildBrowser();
    const auto folder1 = f.presets.getChildFile ("Folder 1");

    for (auto _ : state)
    {
        state.PauseTiming();
        const bool into = f.presets.getChildFile ("Mover").isDirectory();
        const auto source = into ? f.presets.getChildFile ("Mover") : folder1.getChildFile ("Mover");
        auto* sourceItem = f.itemFor (source);
        auto* targetItem = f.itemFor (into ? folder1 : f.presets);
        const juce::DragAndDropTarget::SourceDetails details (sourceItem->getDragSourceDescription(), &f.browser->tree, {});
        state.ResumeTiming();

        if (targetItem->isInterestedInDragSource (details))
            targetItem->itemDropped (details, 0);

        runPostedMessages();
    }

    state.counters["items"] = f.treeItems();
}

BENCHMARK (BM_PresetBrowser_SelectBigFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetBrowser_SaveInBigFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetBrowser_SaveAsInBigFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetBrowser_NextAndPreviousInBigFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetBrowser_OpenOnAPresetInBigFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LinkedTree_BuildBrowser)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LinkedTree_OpenBrowser)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LinkedTree_Select)->Unit (benchmark::kMillisecond)->ArgName ("inside_link_huge")->DenseRange (0, 2);
BENCHMARK (BM_LinkedTree_OpenTheLink)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LinkedTree_NewFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LinkedTree_Delete)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LinkedTree_DragAFolder)->Unit (benchmark::kMillisecond);
} // namespace
