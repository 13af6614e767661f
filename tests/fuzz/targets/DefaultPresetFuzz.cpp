// The Default preset as a new processor loads it at construction.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

QUILLMOOR_FUZZ_READER (fuzzing::DefaultPresetReader)
