#pragma once

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Files named like a preset that are none: a pipe, a link to an endless device, a preset
// padded past any preset's size. A reader must refuse each without blocking on it.
namespace specialfiles
{
enum class Kind
{
    pipe,
    endlessDevice,
    oversized
};

inline const char* nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::pipe: return "a named pipe";
        case Kind::endlessDevice: return "a link to /dev/zero";
        case Kind::oversized: return "a preset padded to 2 MB";
    }

    return "";
}

/** Puts the special file at the path; the oversized one starts with the given preset, which
    the state reader would take on its own. */
inline void make (Kind kind, const juce::File& at, const juce::MemoryBlock& preset)
{
    at.getParentDirectory().createDirectory();
    const auto path = at.getFullPathName().toStdString();
    ::unlink (path.c_str());

    switch (kind)
    {
        case Kind::pipe: ASSERT_EQ (::mkfifo (path.c_str(), 0644), 0); break;
        case Kind::endlessDevice: ASSERT_EQ (::symlink ("/dev/zero", path.c_str()), 0); break;
        case Kind::oversized:
        {
            juce::MemoryBlock padded (preset);
            padded.setSize (2 * 1024 * 1024, true);
            ASSERT_TRUE (at.replaceWithData (padded.getData(), padded.getSize()));
            break;
        }
    }
}

/** Frees a reader that blocks on the pipe (by opening and closing its writing end) if it has
    not finished within a few seconds, so that such a fault fails the test instead of hanging it.
    Only a named pipe that a reader holds open counts: a non-blocking open for writing of one
    succeeds only then, and nothing else at the path (a link, a plain file, which an open as root
    would always reach) is opened at all, so a case slower than the wait counts nothing. */
class PipeUnblocker
{
public:
    explicit PipeUnblocker (const juce::File& pipe)
        : path (pipe.getFullPathName().toStdString()),
          watchdog ([this] {
              std::unique_lock<std::mutex> lock (mutex);

              while (! finished.wait_for (lock, std::chrono::seconds (5), [this] { return done; }))
              {
                  struct stat info;

                  if (::lstat (path.c_str(), &info) != 0 || ! S_ISFIFO (info.st_mode))
                      continue;

                  // Not following a link put there since, and counted only if it is still the pipe.
                  const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);

                  if (fd < 0)
                      continue;

                  if (::fstat (fd, &info) == 0 && S_ISFIFO (info.st_mode))
                      unblocked = true;

                  ::close (fd);
              }
          })
    {
    }

    ~PipeUnblocker()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        finished.notify_all();
        watchdog.join();
    }

    /** Whether a reader had to be freed. */
    bool hadToUnblock() const { return unblocked; }

private:
    std::string path;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> unblocked { false };
    std::thread watchdog;
};
} // namespace specialfiles
