#pragma once

#include <juce_core/juce_core.h>

// Every absolute path of the product starts here, so that the platform mapping lives in one place.
namespace ProductPaths
{
/** The documents folder shared by the product's files. On Linux the system-wide documents
    folder is not writable by users, so the user's own documents folder takes its place. */
juce::File sharedDocumentsFolder();

/** "Orvanta/K480 Quillmoor" inside the shared documents folder. */
juce::File productFolder();

/** The root of the preset tree. */
juce::File presetsFolder();
} // namespace ProductPaths
