#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "support/HeadlessApplication.h"
#include "support/TempHome.h"

#include <cstdio>

int main (int argc, char** argv)
{
    // Constructing a processor writes its Default preset: keep that out of the real home.
    if (! testsupport::enterRunnerTempHome())
        return 2;

    testsupport::installHeadlessApplication ("quillmoor_bench");
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::benchmark::Initialize (&argc, argv);

    if (::benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
