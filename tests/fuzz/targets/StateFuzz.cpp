// setStateInformation, then getStateInformation, on one processor.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

QUILLMOOR_FUZZ_READER (fuzzing::StateReader)
