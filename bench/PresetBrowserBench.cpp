#include <benchmark/benchmark.h>

#include "presets/MPresetManager.h"
#include "processor/PluginProcessor.h"
#include "state/ProductPaths.h"

#include <memory>

// The preset browser over a big presets folder: one folder of 5,000 presets, and 5,000 more in
// 200 folders of 25. Each row times one user action as the browser runs it on the message
// thread: selecting the big folder in the tree, Save and Save as there, the next and previous
// arrows from a preset in it, and opening the browser on that preset. Nothing here asserts a time.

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

BENCHMARK (BM_PresetBrowser_SelectBigFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetBrowser_SaveInBigFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetBrowser_SaveAsInBigFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetBrowser_NextAndPreviousInBigFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetBrowser_OpenOnAPresetInBigFolder)->Unit (benchmark::kMillisecond);
} // namespace
