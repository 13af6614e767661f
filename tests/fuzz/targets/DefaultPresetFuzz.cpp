// The Default preset as a new processor loads it at construction.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

static fuzzing::DefaultPresetReader* reader = nullptr;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::startUp();
    reader = new fuzzing::DefaultPresetReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::require (reader->run (data, size));
    return 0;
}
