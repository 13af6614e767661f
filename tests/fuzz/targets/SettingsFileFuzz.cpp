// The favourites settings file a browser opens.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

static fuzzing::SettingsFileReader* reader = nullptr;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::startUp();
    reader = new fuzzing::SettingsFileReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::require (reader->run (data, size));
    return 0;
}
