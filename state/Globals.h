#pragma once

#include <juce_core/juce_core.h>

// Names shared by the processor, the preset browser and the editor. They appear in saved
// sessions and preset files, so they never change.
namespace Globals
{
inline const juce::String ProjectName { "K480 Quillmoor" };
inline const juce::String PluginFolderName { "K480 Quillmoor" };
inline const juce::String PluginNameInPresetFile { "K480" };
inline const juce::String PresetExtention { ".K480Preset" };
inline const juce::String pEXTRATree { "EXTRA" };

inline const juce::StringArray TimeSigns { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
inline const juce::StringArray DuckingPos { "DLY", "REV", "D+R", "OUT" };

inline const juce::String pPresetName { "ov_k480_presetname" };
inline const juce::String pWindowWidth { "ov_k480_width" };
inline const juce::String pWindowHeight { "ov_k480_height" };
inline const juce::String pVersion { "ov_k480_version" };
inline const juce::String pRedDotState { "ov_k480_reddotstate" };
inline const juce::String pClockRateUnitBtn { "ov_k480_clockrateunit_btn" };
inline const juce::String pIOMeterMode { "ov_k480_iometermode_btn" };

enum LevelType
{
    Peak = 0,
    RMS = 1
};
} // namespace Globals
