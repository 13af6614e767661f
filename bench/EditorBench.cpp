#include <benchmark/benchmark.h>

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <chrono>
#include <malloc.h>
#include <memory>

// The editor window: the heap an open editor adds (its images are decoded when it opens), the
// time it takes to open and draw once, and the time the About window's blurred backdrop takes.
// Nothing here asserts a time or a size.

namespace
{
double heapMiB()
{
    const auto info = mallinfo2();
    return (static_cast<double> (info.uordblks) + static_cast<double> (info.hblkhd)) / (1024.0 * 1024.0);
}

void drawOnce (juce::Component& editor)
{
    auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    benchmark::DoNotOptimize (image.getPixelAt (0, 0));
}

// Heap after the editor opened and drew once, against the heap of the processor alone; what a
// second instance's editor adds while the first is open (decoded images are shared through the
// image cache); and what stays once both are closed and the cache has let its images go.
void BM_EditorMemory (benchmark::State& state)
{
    PluginProcessor processor, secondProcessor;
    double opened = 0.0, second = 0.0, retained = 0.0;

    for (auto _ : state)
    {
        juce::ImageCache::releaseUnusedImages();
        const auto before = heapMiB();
        {
            PluginEditor editor (processor);
            drawOnce (editor);
            opened = heapMiB() - before;

            PluginEditor secondEditor (secondProcessor);
            drawOnce (secondEditor);
            second = heapMiB() - before - opened;
        }
        juce::ImageCache::releaseUnusedImages();
        retained = heapMiB() - before;
    }

    state.counters["openMiB"] = opened;
    state.counters["secondMiB"] = second;
    state.counters["afterCloseMiB"] = retained;
}

BENCHMARK (BM_EditorMemory)->Iterations (1)->Unit (benchmark::kMillisecond);

// Opening with every image decoded afresh, as the first editor of a session does.
void BM_EditorOpenCold (benchmark::State& state)
{
    PluginProcessor processor;

    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();

        PluginEditor editor (processor);
        drawOnce (editor);
    }
}

BENCHMARK (BM_EditorOpenCold)->Iterations (3)->Unit (benchmark::kMillisecond);

// The About item: snapshot of the window and a 7 x 7 blur of it, at the default and a large size.
void BM_AboutBackdrop (benchmark::State& state)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    editor.setSize ((int) state.range (0), (int) state.range (0) * 609 / 1001);
    drawOnce (editor);

    for (auto _ : state)
    {
        editor.handleMenuResult (PluginEditor::aboutId);
        state.PauseTiming();
        editor.versionWindow.showState = 0;
        editor.timerCallback (0);
        state.ResumeTiming();
    }
}

BENCHMARK (BM_AboutBackdrop)->ArgName ("width")->Arg (1001)->Arg (1800)->Iterations (3)->Unit (benchmark::kMillisecond);
} // namespace
