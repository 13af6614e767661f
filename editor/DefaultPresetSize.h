#pragma once

#include <juce_core/juce_core.h>

// "Set Default Size": the window size stored inside the Default preset, which every new
// instance starts from.
namespace DefaultPresetSize
{
/** Moves the hidden preset files directly in the folder to the trash (one it cannot take stays),
    then writes the width and height into every file of the folder named "Default" plus the
    preset extension, ignoring case. The first such file is read, patched and written to all of
    them. Entries missing from it are appended. A folder without Default, or a Default that is
    no preset, is left untouched. True when a Default was rewritten. The names of the hidden
    presets that the trash could not take go into hiddenPresetsLeft, when given. */
bool store (const juce::File& presetsFolder, int width, int height, juce::StringArray* hiddenPresetsLeft = nullptr);
} // namespace DefaultPresetSize
