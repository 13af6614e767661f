#include <benchmark/benchmark.h>

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "resources/ImageStore.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <sys/resource.h>

// The editor window: how long it takes to show and to be fully drawn, cold (no image decoded
// yet, as in a fresh process) and reopened; the memory it holds open and after it closed; and
// the About window's blurred backdrop. Nothing here asserts a time or a size.

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** CPU time of the whole process (every thread), in ms. */
double processCpuMs()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

/** Resident memory of the process, in MiB. */
double residentMiB()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) getpagesize() / (1024.0 * 1024.0);
}

void drawOnce (juce::Component& editor)
{
    auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    benchmark::DoNotOptimize (image.getPixelAt (0, 0));
}

struct OpenTimes
{
    double firstPaintMs, fullyDrawnMs, cpuMs;
};

/** Opens an editor and draws it at once (what the host shows first), then lets the decoding
    finish and draws it again. */
OpenTimes openAndDraw (PluginProcessor& processor, std::unique_ptr<PluginEditor>& editor)
{
    const auto cpuBefore = processCpuMs();
    const auto start = Clock::now();

    editor = std::make_unique<PluginEditor> (processor);
    drawOnce (*editor);
    const auto firstPaint = msSince (start);

    ImageStore::finishAll();
    drawOnce (*editor);

    return { firstPaint, msSince (start), processCpuMs() - cpuBefore };
}

/** Opens and closes an editor per iteration; cold forgets every decoded image before each, as a
    fresh process has none. */
void runOpens (benchmark::State& state, bool cold)
{
    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor;
    OpenTimes times {};

    if (! cold)
    {
        openAndDraw (processor, editor);
        editor.reset();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        if (cold)
        {
            ImageStore::releaseUnused();
            juce::ImageCache::releaseUnusedImages();
        }
        state.ResumeTiming();

        times = openAndDraw (processor, editor);

        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }

    state.counters["firstPaintMs"] = times.firstPaintMs;
    state.counters["fullyDrawnMs"] = times.fullyDrawnMs;
    state.counters["cpuMs"] = times.cpuMs;
}

// Opening with no image decoded, as the first editor of a process does.
void BM_EditorOpenCold (benchmark::State& state)
{
    runOpens (state, true);
}

BENCHMARK (BM_EditorOpenCold)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();

// Closing and opening again: the images stay decoded for the life of the process.
void BM_EditorReopen (benchmark::State& state)
{
    runOpens (state, false);
}

BENCHMARK (BM_EditorReopen)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();

// Resident memory: of the processor alone, with an editor open and fully drawn, with a second
// instance's editor open beside it (the images are shared), and once both are closed.
void BM_EditorMemory (benchmark::State& state)
{
    PluginProcessor processor, secondProcessor;
    double before = 0.0, opened = 0.0, second = 0.0, afterClose = 0.0;

    for (auto _ : state)
    {
        ImageStore::releaseUnused();
        juce::ImageCache::releaseUnusedImages();
        before = residentMiB();
        {
            std::unique_ptr<PluginEditor> editor, secondEditor;
            openAndDraw (processor, editor);
            opened = residentMiB() - before;

            openAndDraw (secondProcessor, secondEditor);
            second = residentMiB() - before - opened;
        }
        juce::ImageCache::releaseUnusedImages();
        afterClose = residentMiB() - before;
    }

    state.counters["openMiB"] = opened;
    state.counters["secondMiB"] = second;
    state.counters["afterCloseMiB"] = afterClose;
    state.counters["decodedMiB"] = (double) ImageStore::getMemoryBytes() / (1024.0 * 1024.0);
}

BENCHMARK (BM_EditorMemory)->Iterations (1)->Unit (benchmark::kMillisecond);

// The About item: snapshot of the window and a 7 x 7 blur of it, at the default and a large size.
void BM_AboutBackdrop (benchmark::State& state)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    editor.setSize ((int) state.range (0), (int) state.range (0) * 609 / 1001);
    ImageStore::finishAll();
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
