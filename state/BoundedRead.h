#pragma once

#include <juce_core/juce_core.h>

// Reading a file that comes from outside (a preset, the Default preset, the settings file):
// a pipe, a device or a socket under the file's name is never opened for reading nor waited
// on, and no more than the caller's limit is ever read, whatever size the file reports.
namespace BoundedRead
{
enum class Result
{
    done,
    missing,    // nothing at the path (or a link to nothing)
    notAFile,   // a folder, pipe, device, socket or link loop
    tooLarge,   // more than the limit
    unreadable  // there, but the system refuses to open or read it (permissions, I/O error)
};

/** Reads the whole of a regular file of at most maxBytes into content; on any other result
    content is left empty. Never blocks on the file. */
Result read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content);
} // namespace BoundedRead
