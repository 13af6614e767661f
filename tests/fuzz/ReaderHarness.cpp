/*
 * Holds the checks behind each reader target: each reader puts a known processor, folder or file
 * in place, hands the input bytes to the product's own code, and returns an empty string when
 * every rule held, or a sentence naming the first rule broken. holdsAcceptableState decides from
 * the bytes alone whether they should be accepted, so each reader checks the accepted and refused
 * paths separately, and checkAcceptedState then checks parameter ranges and a byte-for-byte round
 * trip. Readers that touch disk work under ProductPaths folders, build their fixtures and delete
 * them when destroyed. drainMessages runs queued messages so deferred work is checked within the
 * same input.
 */
#include "ReaderHarness.h"

#include "editor/DefaultPresetSize.h"
#include "presets/MTreeView.h"
#include "state/ProductPaths.h"
#include "state/StateBlob.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace juce
{
// The framework's own single step of the message loop (juce_events), which answers false when
// no message is waiting; its public loop only runs for a given time.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace fuzzing
{
namespace
{
/** An undo step that changes nothing: its presence shows whether a read cleared the history. */
struct UndoMarker : juce::UndoableAction
{
    // Both report success so the marker is kept by the undo manager and shows up in canUndo.
    bool perform() override { return true; }
    bool undo() override { return true; }
};

juce::MemoryBlock stateOf (PluginProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** Byte for byte; the framework's own comparison hands a null pointer to memcmp for empty blocks. */
bool same (const juce::MemoryBlock& a, const void* b, size_t size)
{
    // Sizes must match; for size 0 memcmp is skipped, so two empty blocks compare equal whatever
    // their data pointers.
    return a.getSize() == size && (size == 0 || std::memcmp (a.getData(), b, size) == 0);
}

bool same (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return same (a, b.getData(), b.getSize());
}

/** The rule broken, and where the two blobs part, with some text of each from there. */
std::string differenceText (const char* what, const juce::MemoryBlock& before, const juce::MemoryBlock& after)
{
    // The header holds the text's length: show where the texts part.
    size_t at = before.getSize() > 8 && after.getSize() > 8 ? 8 : 0;
    const auto* a = static_cast<const char*> (before.getData());
    const auto* b = static_cast<const char*> (after.getData());

    // Scans from the start offset to the first differing byte; when one blob is a prefix of the
    // other, at stops at the shorter size, e.g. blobs of 20 and 30 bytes matching through byte 19
    // give at = 20. If either blob has 8 bytes or fewer, the scan starts at 0.
    while (at < before.getSize() && at < after.getSize() && a[at] == b[at])
        ++at;

    auto excerpt = [at] (const char* text, size_t size) {
        // Each excerpt starts up to 120 bytes before the split and runs up to 240 bytes, clipped
        // at the blob's end: at = 300 in a 350-byte blob shows bytes 180 to 349, 170 bytes.
        const auto from = at > 120 ? at - 120 : 0;
        return std::string (text + from, std::min<size_t> (size - from, 240));
    };

    return std::string (what) + " at byte " + std::to_string (at) + ": before \""
        + excerpt (a, before.getSize()) + "\", after \"" + excerpt (b, after.getSize()) + "\"";
}
} // namespace

bool holdsAcceptableState (const void* data, size_t size)
{
    // readXml takes an int length, so larger inputs count as unacceptable rather than being cut
    // short.
    if (size > (size_t) std::numeric_limits<int>::max())
        return false;

    auto xml = StateBlob::readXml (data, (int) size);
    // Acceptable means the bytes give XML whose root tag equals the plugin's preset name, ignoring
    // case; this is judged before and apart from setStateInformation so the readers can tell
    // whether the processor's answer matches.
    return xml != nullptr && xml->getTagName().equalsIgnoreCase (Globals::PluginNameInPresetFile);
}

std::string checkAcceptedState (PluginProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto normalised = parameter->getValue();
        const auto name = parameter->getName (64).toStdString();

        // A NaN fails isfinite before the range tests; each normalised value must lie within 0 to
        // 1.
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            return "parameter " + name + " holds " + std::to_string (normalised) + " after an accepted state";

        // Ranged parameters are also checked in plain units, read from the value tree state's raw
        // value, against their range's start and end.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto plain = processor.apvts.getRawParameterValue (ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();

            if (! std::isfinite (plain) || plain < range.start || plain > range.end)
                return "parameter " + name + " reads " + std::to_string (plain) + " after an accepted state";
        }
    }

    // Round trip: write the state, read it back in, write again; the second write must equal the
    // first byte for byte, so a second pass neither loses nor alters anything.
    const auto written = stateOf (processor);
    processor.setStateInformation (written.getData(), (int) written.getSize());

    const auto readBack = stateOf (processor);

    if (! same (readBack, written))
        return differenceText ("a written state does not read back to the same bytes", written, readBack);

    return {};
}

//==============================================================================
StateReader::StateReader()
    : processor (std::make_unique<PluginProcessor>()),
      startState (stateOf (*processor))
{
}

StateReader::~StateReader() = default;

std::string StateReader::run (const uint8_t* data, size_t size)
{
    auto& p = *processor;
    // Every run starts from the state captured at construction so earlier inputs cannot leak into
    // this one; the restore itself must round-trip, or the comparisons against startState below
    // would mean nothing.
    p.setStateInformation (startState.getData(), (int) startState.getSize());

    if (const auto restored = stateOf (p); ! same (restored, startState))
        return differenceText ("the start state does not read back to the same bytes", startState, restored);

    // A fresh transaction holding one marker step, so canUndo afterwards shows whether the read
    // cleared the history.
    p.undoManager.beginNewTransaction();
    p.undoManager.perform (new UndoMarker());

    // Judged before the read, from the input bytes alone.
    const bool acceptable = holdsAcceptableState (data, size);
    p.setStateInformation (data, (int) size);
    const auto after = stateOf (p);

    // A refused blob must leave the state byte-identical to the start and keep the marker in the
    // undo history.
    if (! acceptable)
    {
        if (! same (after, startState))
            return differenceText ("a rejected blob changed the state", startState, after);

        if (! p.undoManager.canUndo())
            return "a rejected blob cleared the undo history";

        return {};
    }

    // An accepted blob must have cleared the history, so the marker may no longer be undoable.
    if (p.undoManager.canUndo())
        return "an accepted blob left the undo history";

    return checkAcceptedState (p);
}

//==============================================================================
DefaultPresetReader::DefaultPresetReader()
    : presetsFolder (ProductPaths::presetsFolder()),
      defaultFile (presetsFolder.getChildFile ("Default" + Globals::PresetExtention))
{
    // An empty Default is read and refused: the processor keeps the parameters' defaults.
    construct ("", 0, rejectedState);
}

DefaultPresetReader::~DefaultPresetReader()
{
    // Removes the whole presets folder, the Default file written by the runs included.
    presetsFolder.deleteRecursively();
}

std::string DefaultPresetReader::construct (const void* data, size_t size, juce::MemoryBlock& state)
{
    // Each call starts from an empty presets folder, so the count check below expects exactly one
    // entry: the Default file.
    presetsFolder.deleteRecursively();

    if (! presetsFolder.createDirectory())
        return "cannot create " + presetsFolder.getFullPathName().toStdString();

    // replaceWithData deletes the file when handed no bytes; an empty Default must exist.
    const bool written = size == 0 ? defaultFile.create().wasOk() : defaultFile.replaceWithData (data, size);

    if (! written)
        return "cannot write the Default preset under " + presetsFolder.getFullPathName().toStdString();

    std::string problem;
    {
        // The processor is built while the Default file is in place; its state straight after
        // construction is handed back for the caller to compare, and the full checks run only for
        // acceptable bytes.
        PluginProcessor processor;
        state = stateOf (processor);

        if (holdsAcceptableState (data, size))
            problem = checkAcceptedState (processor);
    }
    // Queued messages run before disk is examined, so deferred writes show up in the checks below.
    drainMessages();

    juce::MemoryBlock onDisk;

    // Whatever the processor did, the Default file must still hold exactly the input bytes.
    if (problem.empty() && (! defaultFile.loadFileAsData (onDisk) || ! same (onDisk, data, size)))
        problem = "the Default preset was changed on disk";

    // Recursive count of files and folders: nothing but the Default file may be present.
    if (problem.empty() && presetsFolder.findChildFiles (juce::File::findFilesAndDirectories, true).size() != 1)
        problem = "loading the Default preset left other files in the presets folder";

    return problem;
}

std::string DefaultPresetReader::run (const uint8_t* data, size_t size)
{
    juce::MemoryBlock state;

    if (auto problem = construct (data, size, state); ! problem.empty())
        return problem;

    const bool acceptable = holdsAcceptableState (data, size);

    // rejectedState, captured in the constructor from an empty Default, is the state any refused
    // Default must produce.
    if (! acceptable && ! same (state, rejectedState))
        return differenceText ("a rejected Default preset changed the start state", rejectedState, state);

    // "Set Default Size" reads the same file to rewrite it.
    if (DefaultPresetSize::store (presetsFolder, 1100, 688) != acceptable)
        return acceptable ? "the window size was not stored into an accepted Default preset"
                          : "the window size was stored into a rejected Default preset";

    // store must succeed exactly when the bytes are acceptable; afterwards a refused file must be
    // untouched and an accepted one must still read as an acceptable state.
    juce::MemoryBlock onDisk;
    defaultFile.loadFileAsData (onDisk);

    if (! acceptable && ! same (onDisk, data, size))
        return "storing the window size changed a rejected Default preset";

    if (acceptable && ! holdsAcceptableState (onDisk.getData(), onDisk.getSize()))
        return "storing the window size left a Default preset that cannot be read";

    return {};
}

//==============================================================================
namespace
{
juce::StringArray entriesBelow (const juce::File& folder)
{
    // Every file and folder below, recursively, as path plus size, sorted, so two listings compare
    // equal only if nothing was added, removed or resized.
    juce::StringArray paths;

    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        paths.add (entry.getFullPathName() + ":" + juce::String (entry.getSize()));

    paths.sort (false);
    return paths;
}

bool mayBeDropped (const juce::File& file)
{
    // Only an existing preset file may be dropped, matched by extension ignoring case, and never
    // one named Default in any case.
    return file.exists() && ! file.isDirectory() && file.getFileName().endsWithIgnoreCase (Globals::PresetExtention)
        && ! file.getFileNameWithoutExtension().equalsIgnoreCase ("Default");
}
} // namespace

DragDescriptionReader::DragDescriptionReader()
    : presetsFolder (ProductPaths::presetsFolder())
{
    // Fixture of five preset files, one named Default, some in nested folders and one under FAV,
    // plus one file that is not a preset; its listing is kept to compare after each run.
    presetsFolder.deleteRecursively();

    for (const auto* name : { "Lead", "Default", "Sub/Pad", "Sub/Deeper/Keys", "FAV/Bass" })
        presetsFolder.getChildFile (juce::String (name) + Globals::PresetExtention).create();

    presetsFolder.getChildFile ("Notes.txt").create();
    fixture = entriesBelow (presetsFolder);
}

DragDescriptionReader::~DragDescriptionReader()
{
    presetsFolder.deleteRecursively();
}

std::string DragDescriptionReader::run (const uint8_t* data, size_t size)
{
    // An input needs a first byte to choose the description's shape.
    if (size == 0)
        return {};

    // Texts as another program hands them over, not checked for valid UTF-8: made from bytes
    // only, since the framework's string operations step past the end of a broken sequence.
    juce::StringArray texts;
    const std::string presetsPath = presetsFolder.getFullPathName().toStdString();
    // Byte 0 chooses the shape; the rest is split on newlines into texts, and a text starting with
    // @ has the @ replaced by the presets folder path, so "@/Notes.txt" becomes the full path of
    // the fixture's text file.
    const std::string rest (reinterpret_cast<const char*> (data) + 1, size - 1);

    // start may equal rest.size(), so a trailing newline or an empty rest still adds one empty
    // text: rest "a\n" gives texts "a" and "".
    for (size_t start = 0; start <= rest.size();)
    {
        const auto end = std::min (rest.find ('\n', start), rest.size());
        auto piece = rest.substr (start, end - start);

        if (! piece.empty() && piece[0] == '@')
            piece = presetsPath + piece.substr (1);

        texts.add (juce::String::fromUTF8 (piece.data(), (int) piece.size()));
        start = end + 1;
    }

    // The loop always adds at least one text, so texts[0] exists and is the kind.
    const auto kind = texts[0];
    juce::var description;

    // Byte 0 mod 4: 0 builds a single path property, 1 a paths array of the remaining texts, 2 a
    // paths property holding one text instead of an array, and 3 leaves the description void so
    // the texts are tried as dropped file paths.
    if (data[0] % 4 != 3)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("kind", kind);

        if (data[0] % 4 == 0)
        {
            object->setProperty ("path", texts[1]);
        }
        else if (data[0] % 4 == 1)
        {
            juce::Array<juce::var> paths;

            for (int i = 1; i < texts.size(); ++i)
                paths.add (texts[i]);

            object->setProperty ("paths", paths);
        }
        else
        {
            object->setProperty ("paths", texts[1]);
        }

        description = juce::var (object);
    }

    juce::File folder;
    // The parsers are checked against the shape built above: a folder drag must be recognised
    // exactly for an object of kind "dir", and a files drag only for kind "files" with at least
    // one file, never for shape 2.
    const bool dirDrag = MTreeViewItem::parseDirDrag (description, folder);

    if (dirDrag != (description.isObject() && kind == "dir"))
        return "a folder description was read wrongly";

    juce::Array<juce::File> files;
    const bool filesDrag = MTreeViewItem::parseFilesDrag (description, files);

    if (filesDrag && (kind != "files" || files.isEmpty()))
        return "a presets description was read wrongly";

    if (filesDrag && data[0] % 4 == 2)
        return "a presets description took a text for its list of paths";

    // Asks each fixture folder, the presets root (empty name) and one preset file as drop targets.
    // Whatever a target takes must be legal: a dragged folder must exist and be neither the target
    // nor an ancestor of it, and every file of a files drag must be a droppable preset.
    for (const auto* target : { "", "Sub", "Sub/Deeper", "FAV", "Lead.K480Preset" })
    {
        MTreeViewItem item (presetsFolder.getChildFile (target), nullptr);
        const juce::DragAndDropTarget::SourceDetails details (description, nullptr, {});

        if (item.isInterestedInDragSource (details))
        {
            if (dirDrag && (! folder.isDirectory() || folder == item.folder || item.folder.isAChildOf (folder)))
                return "a folder drag was taken onto " + item.folder.getFullPathName().toStdString();

            for (const auto& file : files)
                if (! filesDrag || ! mayBeDropped (file))
                    return "a presets drag of " + file.getFullPathName().toStdString() + " was taken";
        }

        // Shape 3 tests plain file drags: any accepted text must be an absolute path to a
        // droppable preset.
        if (data[0] % 4 == 3 && item.isInterestedInFileDrag (texts))
            for (const auto& path : texts)
                if (! juce::File::isAbsolutePath (path) || ! mayBeDropped (juce::File (path)))
                    return "a dropped path " + path.toStdString() + " was taken";
    }

    // Parsing and asking about drags must never change the fixture on disk.
    if (entriesBelow (presetsFolder) != fixture)
        return "asking about a drag changed the presets folder";

    return {};
}

//==============================================================================
PresetFileReader::PresetFileReader()
    : processor (std::make_unique<PluginProcessor>()),
      alertSink (std::make_unique<Alerts::ScopedSink> ([this] (const juce::String&, const juce::String&) {
          // Counts each alert this sink receives, so a run can check that a refusal is reported
          // exactly once.
          ++alerts;
      })),
      preset (ProductPaths::presetsFolder().getChildFile ("Sub/Fuzzed" + Globals::PresetExtention))
{
    // The browser is built on the processor and, in the destructor, reset before it.
    browser = std::make_unique<MPresetManager> (*processor);
    preset.getParentDirectory().createDirectory();
    startState = stateOf (*processor);
}

PresetFileReader::~PresetFileReader()
{
    // Browser first, then processor, then their queued messages run before the Sub folder holding
    // the preset is removed.
    browser.reset();
    processor.reset();
    drainMessages();
    preset.getParentDirectory().deleteRecursively();
}

std::string PresetFileReader::run (const uint8_t* data, size_t size)
{
    // Back to the start state, with queued work run, before each input.
    processor->setStateInformation (startState.getData(), (int) startState.getSize());
    drainMessages();

    preset.deleteFile();

    // An empty input is written as an empty file, since replaceWithData with no bytes would delete
    // it.
    if (! (size == 0 ? preset.create().wasOk() : preset.replaceWithData (data, size)))
        return "cannot write " + preset.getFullPathName().toStdString();

    // Snapshots of state, current preset, shown name and alert count, compared after the load.
    const auto before = stateOf (*processor);
    const auto currentBefore = browser->currentPresetFile;
    const auto nameBefore = browser->presetNameButton.getButtonText();
    const int alertsBefore = alerts;
    const bool acceptable = holdsAcceptableState (data, size);

    browser->loadPresetIntoProcessor (preset);
    drainMessages();

    juce::MemoryBlock onDisk;

    // Loading must never rewrite the preset file.
    if (! preset.loadFileAsData (onDisk) || ! same (onDisk, data, size))
        return "loading a preset changed its file";

    // A refused preset leaves state, current preset and shown name unchanged and raises exactly
    // one alert.
    if (! acceptable)
    {
        if (const auto after = stateOf (*processor); ! same (after, before))
            return differenceText ("a rejected preset changed the state", before, after);

        if (browser->currentPresetFile != currentBefore || browser->presetNameButton.getButtonText() != nameBefore)
            return "a rejected preset became the current one";

        return alerts == alertsBefore + 1 ? std::string() : "a rejected preset was not reported once";
    }

    // An accepted preset raises no alert, becomes the current file and stores its name relative to
    // the presets folder, here "Sub/Fuzzed".
    if (alerts != alertsBefore)
        return "an accepted preset was reported";

    if (browser->currentPresetFile != preset || processor->getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString() != "Sub/Fuzzed")
        return "an accepted preset did not become the current one";

    return checkAcceptedState (*processor);
}

//==============================================================================
SettingsFileReader::SettingsFileReader()
    : presetsFolder (ProductPaths::presetsFolder()),
      settingsFile (ProductPaths::settingsFile()),
      lead (presetsFolder.getChildFile ("Lead" + Globals::PresetExtention))
{
    // Fixture of two preset files, one nested, so favourites in the settings can point at real
    // files; the settings file's folder is created so it can be written.
    presetsFolder.deleteRecursively();
    lead.create();
    presetsFolder.getChildFile ("Sub/Pad" + Globals::PresetExtention).create();
    settingsFile.getParentDirectory().createDirectory();
}

SettingsFileReader::~SettingsFileReader()
{
    settingsFile.deleteFile();
    presetsFolder.deleteRecursively();
}

std::string SettingsFileReader::run (const uint8_t* data, size_t size)
{
    juce::MemoryBlock input;
    {
        juce::MemoryOutputStream out (input, false);
        const auto presetsPath = presetsFolder.getFullPathName();

        // Each pair "@@" is replaced by the presets folder path so inputs can name fixture files,
        // and any other byte is copied: "x@@y" becomes x, the folder path, then y.
        for (size_t i = 0; i < size; ++i)
        {
            if (i + 1 < size && data[i] == '@' && data[i + 1] == '@')
            {
                out << presetsPath;
                ++i;
            }
            else
            {
                out.writeByte ((char) data[i]);
            }
        }
    }

    settingsFile.deleteFile();

    // Same empty-file rule as for preset files.
    if (! (input.isEmpty() ? settingsFile.create().wasOk() : settingsFile.replaceWithData (input.getData(), input.getSize())))
        return "cannot write " + settingsFile.getFullPathName().toStdString();

    // True while the settings file still holds exactly the bytes written above.
    auto unchangedOnDisk = [this, &input] {
        juce::MemoryBlock onDisk;
        return settingsFile.existsAsFile() && settingsFile.loadFileAsData (onDisk) && same (onDisk, input);
    };

    juce::StringArray read;
    {
        // First pass only reads: each favourite must be non-blank, fit on one line when joined,
        // appear once, and the favourites view may list only existing preset files.
        PresetSettingsFile settings;
        MListBoxModel model;
        model.loadFavoritesFromSettings (&settings);
        read = model.favourites;

        for (int i = 0; i < read.size(); ++i)
        {
            if (read[i].trim().isEmpty() || PresetSettingsFile::joinFavourites (juce::StringArray (read[i])).containsAnyOf ("\r\n"))
                return "the favourite \"" + read[i].toStdString() + "\" is blank or would not be stored on one line";

            for (int j = 0; j < i; ++j)
                if (read[i] == read[j])
                    return "the favourite \"" + read[i].toStdString() + "\" was read twice";
        }

        model.setFavoritesMode (true);

        for (const auto& file : model.files)
            if (! file.existsAsFile() || ! file.getFileName().endsWithIgnoreCase (Globals::PresetExtention))
                return "the favourites view lists " + file.getFullPathName().toStdString();
    }
    // The settings objects were destroyed with the scope above; their queued work runs before the
    // file is compared.
    drainMessages();

    // Reading alone must leave the file as written.
    if (! unchangedOnDisk())
        return "opening the settings file without a change changed it";

    {
        // Second pass stars the Lead preset.
        PresetSettingsFile settings;
        MListBoxModel model;
        model.loadFavoritesFromSettings (&settings);
        model.setFavorite (lead);
    }
    drainMessages();

    // If starring left the file as written, the run ends with no error.
    if (unchangedOnDisk())
        return {};

    PresetSettingsFile settings;
    const auto stored = settings.readFavourites();

    // Otherwise the stored list must hold Lead's path, compared ignoring case, and every favourite
    // read in the first pass.
    if (! stored.contains (lead.getFullPathName(), true))
        return "an added star was not stored";

    for (const auto& path : read)
        if (! stored.contains (path))
            return "adding a star lost the favourite \"" + path.toStdString() + "\"";

    return {};
}

//==============================================================================
std::string checkLegalName (const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);

    // Inputs larger than an int, holding a zero byte or not valid UTF-8 are not checked and pass.
    if (size > (size_t) std::numeric_limits<int>::max() || std::memchr (text, 0, size) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return {};

    const auto name = MPresetManager::makeLegalName (juce::String::fromUTF8 (text, (int) size));

    // An empty result from makeLegalName passes.
    if (name.isEmpty())
        return {};

    // A non-empty name must hold none of these characters, must not start or end with a dot, start
    // with whitespace or end with a space, and must be at most 128 characters.
    if (name.containsAnyOf ("\"#@,;:<>*^|?\\/"))
        return "the legal name \"" + name.toStdString() + "\" keeps a reserved character";

    if (name.startsWithChar ('.') || juce::CharacterFunctions::isWhitespace (name[0]) || name.endsWithChar ('.') || name.endsWithChar (' '))
        return "the legal name \"" + name.toStdString() + "\" starts or ends with a dot or a blank";

    if (name.length() > 128)
        return "the legal name is " + std::to_string (name.length()) + " characters long";

    const auto folder = ProductPaths::presetsFolder();
    const auto child = folder.getChildFile (name);

    // The name must resolve to a direct child of the presets folder under exactly the same file
    // name.
    if (child.getParentDirectory() != folder || child.getFileName() != name)
        return "the legal name \"" + name.toStdString() + "\" names " + child.getFullPathName().toStdString();

    return {};
}

void drainMessages()
{
    // Passing true makes the call answer false once no message waits, so the loop ends only with
    // the queue empty, including messages posted by those it dispatched.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace fuzzing
