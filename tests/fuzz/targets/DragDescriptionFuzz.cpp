// The folder tree's drag descriptions and the paths dropped on it from outside.

#include "FuzzEntry.h"
#include "fuzz/ReaderHarness.h"

QUILLMOOR_FUZZ_READER (fuzzing::DragDescriptionReader)
