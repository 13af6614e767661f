#pragma once

// Points HOME at a fresh temporary folder for the whole process, before JUCE reads it, and
// removes the folder again at exit. Test and benchmark runners use it so that nothing they
// construct (the processor writes its Default preset) lands in the real home.

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <ftw.h>
#include <unistd.h>

namespace testsupport
{
inline std::string& tempHomePath()
{
    static std::string path;
    return path;
}

inline int removeEntry (const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove (path);
}

inline void removeTempHome()
{
    if (! tempHomePath().empty())
        ::nftw (tempHomePath().c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

/** Creates the folder and sets HOME (and clears XDG overrides, and keeps desktop settings in
    memory). Returns false on failure. */
inline bool enterTempHome()
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/quillmoor-home-XXXXXX";

    if (::mkdtemp (pattern.data()) == nullptr)
        return false;

    tempHomePath() = pattern;
    ::setenv ("HOME", pattern.c_str(), 1);
    ::unsetenv ("XDG_DOCUMENTS_DIR");
    ::unsetenv ("XDG_CONFIG_HOME");
    ::unsetenv ("XDG_DATA_HOME");
    // Desktop settings from memory, for this process and every child: when the framework
    // connects to the display it asks /usr/bin/gsettings for the theme, and leaves it running if
    // it has not answered within 200 ms. With the default backend that child writes
    // .cache/dconf/user into this home, and a late one, after the folder was removed at exit,
    // leaves it behind.
    ::setenv ("GSETTINGS_BACKEND", "memory", 1);
    std::atexit (removeTempHome);
    return true;
}

/** True when path lies inside the temporary home. */
inline bool isInsideTempHome (const std::string& path)
{
    const auto& home = tempHomePath();
    return ! home.empty() && path.rfind (home + "/", 0) == 0;
}

/** Enters a temporary home and checks that the documents folder, as the given function
    resolves it, lies inside it. Says why on stderr and returns false otherwise. */
template <typename DocumentsFolderFn>
bool enterCheckedTempHome (DocumentsFolderFn&& documentsFolder)
{
    if (! enterTempHome())
    {
        std::fprintf (stderr, "cannot create a temporary HOME\n");
        return false;
    }

    const std::string documents = documentsFolder();

    if (! isInsideTempHome (documents))
    {
        std::fprintf (stderr, "refusing to run: documents folder %s lies outside the temporary HOME\n", documents.c_str());
        return false;
    }

    return true;
}
/** The runners' entry: a checked temporary home in which JUCE's documents folder lies. */
inline bool enterRunnerTempHome()
{
    return enterCheckedTempHome ([] {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName().toStdString();
    });
}
} // namespace testsupport
