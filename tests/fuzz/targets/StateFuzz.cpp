// setStateInformation, then getStateInformation, on one processor.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

static fuzzing::StateReader* reader = nullptr;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::startUp();
    reader = new fuzzing::StateReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::require (reader->run (data, size));
    fuzzing::drainMessages();
    return 0;
}
