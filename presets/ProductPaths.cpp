/*
 * Builds the product's folder paths from one shared documents folder, each function adding fixed
 * child folder names to the one before it.
 */
#include "ProductPaths.h"

#include "processor/Globals.h"

namespace ProductPaths
{
juce::File sharedDocumentsFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // BSD takes the user's folder just as Linux does.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#endif
}

juce::File productFolder()
{
    return sharedDocumentsFolder().getChildFile ("Orvanta").getChildFile (Globals::PluginFolderName);
}

juce::File presetsFolder()
{
    return productFolder().getChildFile ("Presets");
}
} // namespace ProductPaths
