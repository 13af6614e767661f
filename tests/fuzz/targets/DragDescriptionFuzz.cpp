// The folder tree's drag descriptions and the paths dropped on it from outside.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

static fuzzing::DragDescriptionReader* reader = nullptr;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::startUp();
    reader = new fuzzing::DragDescriptionReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::require (reader->run (data, size));
    return 0;
}
