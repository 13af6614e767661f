// The favourites settings file a browser opens.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

QUILLMOOR_FUZZ_READER (fuzzing::SettingsFileReader)
