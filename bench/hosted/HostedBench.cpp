// quillmoor_hosted_bench: the built plug-ins as hosts see them. Opening the editor through JUCE's
// hosting of each format (the first open of a process and the later ones), restoring a state with
// the VST3's editor open as three kinds of host do, and the Standalone from its start to its first
// window. Nothing here asserts a time.

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "validation/HostedPlugin.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <chrono>
#include <cstring>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// From asking the hosted plug-in for its editor to the editor painted once in the host's window:
// what a user waits for after clicking the plug-in. The first iteration of a process opens cold.
void BM_HostedEditorOpen (benchmark::State& state)
{
    const auto format = state.range (0) == 0 ? validation::Format::vst3 : validation::Format::lv2;
    double first = -1.0, fastestLater = 1.0e9;

    for (auto _ : state)
    {
        state.PauseTiming();
        juce::String error;
        auto plugin = validation::loadPlugin (format, 48000.0, 512, error);
        if (plugin == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        juce::DocumentWindow window ("host", juce::Colours::black, 0);
        state.ResumeTiming();

        const auto start = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        const auto ms = msSince (start);
        (first < 0.0 ? first : fastestLater) = first < 0.0 ? ms : juce::jmin (fastestLater, ms);

        state.PauseTiming();
        validation::showEditor (window, *editor, validation::editorSize);
        validation::closeEditor (*plugin, window, editor);
        plugin.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        state.ResumeTiming();
    }

    state.counters["firstOpenMs"] = first;
    state.counters["laterOpenMs"] = fastestLater;
}

BENCHMARK (BM_HostedEditorOpen)->ArgName ("lv2")->Arg (0)->Arg (1)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();

// A state restored on a host's thread while the VST3's editor is open, so that the plug-in's
// messages run on the host's GUI thread, with latency changes that the wrapper passes on from
// there. Three hosts: 0, JUCE's, which holds its message manager's lock around the restore; 1, a
// host whose GUI thread waits for the restoring thread; 2, a host whose GUI thread is busy
// painting the editor meanwhile. Counters: the slowest restore and the mean, in ms.
void BM_HostedStateRestoreWithEditorOpen (benchmark::State& state)
{
    const int host = (int) state.range (0);
    juce::String error;
    auto plugin = validation::loadPlugin (validation::Format::vst3, 48000.0, 256, error);
    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    // Two states whose latencies differ, restored in turn.
    juce::MemoryBlock states[2];
    for (int i = 0; i < 2; ++i)
    {
        validation::setPlain (*plugin, "ov_k480_os_btn", (float) i, 0, 1);
        plugin->getStateInformation (states[i]);
    }
    juce::MemoryBlock components[2] { validation::vst3ComponentState (states[0]), validation::vst3ComponentState (states[1]) };

    plugin->prepareToPlay (48000.0, 256);
    juce::DocumentWindow window ("host", juce::Colours::black, 0);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    std::vector<double> restores;
    int turn = 0;

    auto restoreOnAHostThread = [&] (std::atomic<bool>& done) {
        const auto which = ++turn % 2;
        const auto start = Clock::now();
        if (host == 0)
        {
            const juce::MessageManagerLock hostLock;
            plugin->setStateInformation (states[which].getData(), (int) states[which].getSize());
        }
        else
            validation::setVst3ComponentState (*plugin, components[which]);
        restores.push_back (msSince (start));
        done = true;
    };

    for (auto _ : state)
    {
        std::atomic<bool> done { false };
        std::thread restoring ([&] {
            restoreOnAHostThread (done);
        });

        if (host == 1)
            restoring.join();
        else
        {
            while (! done.load())
            {
                if (host == 2)
                    benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds()).getPixelAt (0, 0));
                else
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
            restoring.join();
        }

        state.PauseTiming();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        state.ResumeTiming();
    }

    validation::closeEditor (*plugin, window, editor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    state.counters["slowestMs"] = restores.empty() ? 0.0 : *std::max_element (restores.begin(), restores.end());
    double sum = 0.0;
    for (auto ms : restores)
        sum += ms;
    state.counters["meanMs"] = restores.empty() ? 0.0 : sum / (double) restores.size();
}

BENCHMARK (BM_HostedStateRestoreWithEditorOpen)->ArgName ("host")->Arg (0)->Arg (1)->Arg (2)->Iterations (50)->Unit (benchmark::kMillisecond)->UseRealTime();

// Windows come and go while the tree is walked: an error about one that went is no failure.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

/** A mapped window of the display whose name starts with prefix. */
bool hasWindowNamed (Display* display, Window window, const char* prefix)
{
    // The name as stored, whatever its encoding: the prefix is ASCII.
    XTextProperty name {};
    if (XGetWMName (display, window, &name) != 0 && name.value != nullptr)
    {
        const auto length = std::strlen (prefix);
        const bool match = name.nitems >= length && std::memcmp (name.value, prefix, length) == 0;
        XFree (name.value);
        XWindowAttributes attributes;
        if (match && XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
            return true;
    }

    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && ! found; ++i)
            found = hasWindowNamed (display, children[i], prefix);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

/** CPU time of a child process so far, in ms. */
double childCpuMs (pid_t pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string field;
    double ticks = 0.0;
    for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i == 14 || i == 15) // utime, stime
            ticks += std::stod (field);
    return ticks * 1000.0 / (double) sysconf (_SC_CLK_TCK);
}

// From starting the Standalone to its window on the display, and the CPU it spent by then.
void BM_StandaloneFirstWindow (benchmark::State& state)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        state.SkipWithError ("no display");
        return;
    }
    XSetErrorHandler (ignoreXErrors);

    double cpu = 0.0, wall = 0.0;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        pid_t pid = 0;
        char* arguments[] = { const_cast<char*> (QUILLMOOR_STANDALONE), nullptr };
        if (posix_spawn (&pid, QUILLMOOR_STANDALONE, nullptr, nullptr, arguments, environ) != 0)
        {
            state.SkipWithError ("cannot start the Standalone");
            break;
        }

        bool shown = false;
        while (! shown && msSince (start) < 60000.0)
        {
            shown = hasWindowNamed (display, DefaultRootWindow (display), "K480 Quillmoor");
            if (! shown)
                usleep (2000);
        }
        wall = msSince (start);
        cpu = childCpuMs (pid);

        state.PauseTiming();
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        state.ResumeTiming();

        if (! shown)
        {
            state.SkipWithError ("the Standalone showed no window");
            break;
        }
    }

    XCloseDisplay (display);
    state.counters["windowMs"] = wall;
    state.counters["cpuMs"] = cpu;
}

BENCHMARK (BM_StandaloneFirstWindow)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
