#pragma once

// What every fuzz target does around its reader: a throw-away HOME and JUCE started once per
// process, and any broken rule turned into a crash that libFuzzer keeps as a finding.

#include "support/TempHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing
{
inline void startUp()
{
    if (! testsupport::enterCheckedTempHome ([] {
            return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName().toStdString();
        }))
        std::abort();

    // Never shut down: libFuzzer leaves through exit(), where the framework's singletons and
    // the readers' processors would be torn down in no reliable order.
    static juce::ScopedJuceInitialiser_GUI* juceInitialiser = nullptr;
    juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
}

inline void require (const std::string& problem)
{
    if (problem.empty())
        return;

    std::fprintf (stderr, "reader rule broken: %s\n", problem.c_str());
    std::abort();
}
} // namespace fuzzing

/** Defines libFuzzer's entry points for a reader class of the harness: one reader for the whole
    process, built after JUCE has started, and the messages its run posted delivered after each
    input. */
#define QUILLMOOR_FUZZ_READER(Reader)                                        \
    static Reader* fuzzReader = nullptr;                                     \
                                                                             \
    extern "C" int LLVMFuzzerInitialize (int*, char***)                      \
    {                                                                        \
        fuzzing::startUp();                                                  \
        fuzzReader = new Reader();                                           \
        return 0;                                                            \
    }                                                                        \
                                                                             \
    extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size) \
    {                                                                        \
        fuzzing::require (fuzzReader->run (data, size));                     \
        fuzzing::drainMessages();                                            \
        return 0;                                                            \
    }
