// A preset file loaded from the browser.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

static fuzzing::PresetFileReader* reader = nullptr;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::startUp();
    reader = new fuzzing::PresetFileReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::require (reader->run (data, size));
    return 0;
}
