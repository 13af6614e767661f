// The file name that a typed preset or folder name becomes.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzing::require (fuzzing::checkLegalName (data, size));
    return 0;
}
