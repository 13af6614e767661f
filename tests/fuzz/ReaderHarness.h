#pragma once

// Drives each reader of outside bytes with one input and checks what must hold whatever the
// input: the fuzz targets call these, and the unit-test runner replays the inputs that once
// broke a reader through the same code. Each run answers an empty text when all held, or what
// went wrong. The caller must have pointed HOME at a throw-away folder and started JUCE.

#include "presets/Alerts.h"
#include "presets/MPresetManager.h"
#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fuzzing
{
/** Every state reader's acceptance rule, from the blob alone: it holds XML that the state blob
    reader takes, whose root tag is the state type, ignoring case. */
bool holdsAcceptableState (const void* data, size_t size);

/** What must hold of an accepted state: every parameter finite and inside its range, and the
    state written back read again to the same bytes. */
std::string checkAcceptedState (PluginProcessor& processor);

/** setStateInformation on one long-lived processor, reset to its start state before each
    input, then getStateInformation. A rejected blob leaves the state and the undo history
    exactly as they were. */
class StateReader
{
public:
    StateReader();
    ~StateReader();

    std::string run (const uint8_t* data, size_t size);

private:
    std::unique_ptr<PluginProcessor> processor;
    juce::MemoryBlock startState;
};

/** A new processor loading the given bytes as the Default preset of the presets folder, then
    "Set Default Size" rewriting it. Loading leaves the file byte-identical, and a rejected file
    gives the state of a processor whose Default is unreadable and is not rewritten either.
    Leaves no presets folder behind it. */
class DefaultPresetReader
{
public:
    DefaultPresetReader();
    ~DefaultPresetReader();

    std::string run (const uint8_t* data, size_t size);

private:
    std::string construct (const void* data, size_t size, juce::MemoryBlock& state);

    juce::File presetsFolder;
    juce::File defaultFile;
    juce::MemoryBlock rejectedState;
};

/** The tree's drag descriptions and dropped paths built from the given bytes: the first byte
    picks a folder description, a presets description (paths as a list or as one text) or paths
    dropped from outside; the rest, split at line feeds, gives the kind and the paths, where a
    leading "@" stands for the presets folder. The descriptions read as the kind they name and
    nothing else, a drop is taken only when every source may be dropped on that folder, and
    asking changes nothing on disk. */
class DragDescriptionReader
{
public:
    DragDescriptionReader();
    ~DragDescriptionReader();

    std::string run (const uint8_t* data, size_t size);

private:
    juce::File presetsFolder;
    juce::StringArray fixture;
};

/** A preset file loaded from the browser, into one long-lived processor and browser reset to
    their start before each input. The file is left byte-identical; a rejected file changes
    neither the state nor the current preset and is reported once; an accepted one becomes the
    current preset. Alerts are recorded, not shown. */
class PresetFileReader
{
public:
    PresetFileReader();
    ~PresetFileReader();

    std::string run (const uint8_t* data, size_t size);

private:
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<MPresetManager> browser;
    std::unique_ptr<Alerts::ScopedSink> alertSink;
    int alerts = 0;
    juce::File preset;
    juce::MemoryBlock startState;
};

/** The favourites settings file as a browser opens it, where "@@" in the bytes stands for the
    presets folder (which holds Lead and Sub/Pad). The favourites read are blank-free lines,
    each once (paths differing only in case are different files), and the favourites view lists
    existing presets only; opening and closing without a change leaves the file byte-identical;
    a star added afterwards is either stored with every favourite read, or leaves the file
    byte-identical. */
class SettingsFileReader
{
public:
    SettingsFileReader();
    ~SettingsFileReader();

    std::string run (const uint8_t* data, size_t size);

private:
    juce::File presetsFolder, settingsFile, lead;
};

/** The name typed for a new or renamed preset or folder, when it is valid UTF-8 as typed text
    always is: the legal name is empty, or a name without the characters that paths and the
    framework reserve, with no leading dot or blank and no trailing dot or blank, at most 128
    characters long, that names a child of the presets folder and nothing else. */
std::string checkLegalName (const uint8_t* data, size_t size);

/** Lets the messages that timers and async updates posted be delivered, so that a long run
    does not pile them up. Message thread only. */
void drainMessages();
} // namespace fuzzing
