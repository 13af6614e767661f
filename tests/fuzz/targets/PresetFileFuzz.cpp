// A preset file loaded from the browser.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

QUILLMOOR_FUZZ_READER (fuzzing::PresetFileReader)
