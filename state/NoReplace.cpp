/*
 * Carries out file changes that never overwrite an existing entry, leaving the check for a taken
 * target to the system call that creates the entry (renameat2 with RENAME_NOREPLACE, open with
 * O_EXCL, mkdir, link, symlink). move tries the atomic no-replace rename first. Depending on the
 * error it gets, it falls back to a hard link plus unlink for files, a placeholder folder plus
 * rename for folders, or a full copy followed by removal across devices. Writes first go to a
 * hidden temporary file in the target's folder, flushed with fsync, which is then moved or renamed
 * into place before the folder itself is synced. ScopedFd closes each descriptor on every return
 * path.
 */
#include "NoReplace.h"

#include "ProductPaths.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NoReplace
{
namespace
{
std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

// Gives the folder where a temporary file is placed beside the target: "a/b" gives "a", "/b" gives
// "/", and a bare name gives "." so the temporary lands in the working directory.
std::string parentOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr (0, slash));
}

// Owns one descriptor, -1 meaning none, and closes it on destruction. reset() lets a caller close
// early and learn whether close succeeded, which matters after writing because close can report a
// delayed write error.
class ScopedFd
{
public:
    explicit ScopedFd (int fileDescriptor) : fd (fileDescriptor) {}
    ~ScopedFd() { reset(); }
    ScopedFd (const ScopedFd&) = delete;
    ScopedFd& operator= (const ScopedFd&) = delete;

    bool ok() const { return fd >= 0; }

    bool reset()
    {
        // An empty holder counts as closed, and the descriptor is marked -1 even when close fails,
        // so it is never closed twice.
        const bool closed = fd < 0 || ::close (fd) == 0;
        fd = -1;
        return closed;
    }

    int fd;
};

// Loops because write may store fewer bytes than asked. An interrupted call is retried, and a
// failed or zero-byte write returns false, leaving what was already written.
bool writeAll (int fd, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        bytes += written;
        size -= (size_t) written;
    }

    return true;
}

// Streams in 64 KiB chunks (1 << 16) until end of file. The running total is checked before each
// chunk is written, so at most maxBytes bytes ever reach the target, even when the source is
// larger than it reported.
bool copyContent (int in, int out, size_t maxBytes)
{
    std::vector<char> buffer (1 << 16);
    size_t copied = 0;

    for (;;)
    {
        const auto got = ::read (in, buffer.data(), buffer.size());

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return false;

        if (got == 0)
            return true;

        // A file that grew past the limit while it was copied.
        copied += (size_t) got;
        if (copied > maxBytes)
            return false;

        if (! writeAll (out, buffer.data(), (size_t) got))
            return false;
    }
}

// Flushes the folder's own entry list so that a newly created or renamed name survives a crash. A
// folder that cannot be opened is skipped, and the result of fsync is not used.
void syncFolder (const std::string& folder)
{
    ScopedFd dir (::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (dir.ok())
        ::fsync (dir.fd);
}

// The source must be a regular file once opened (a link is followed). Its reported size is checked
// here, and copyContent checks again while reading. On any copy, flush or close failure the file
// this call created is unlinked, so only a complete copy remains.
Result copyFileContent (const std::string& source, const std::string& target, size_t maxBytes = std::numeric_limits<size_t>::max())
{
    // Non-blocking, so that a pipe or device at the source cannot hang the message thread.
    ScopedFd in (::open (source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info;

    if (! in.ok() || ::fstat (in.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return Result::failed;

    if ((uintmax_t) info.st_size > maxBytes)
        return Result::refused;

    // O_EXCL makes an existing entry fail with EEXIST instead of being truncated. Mode 0666 is
    // narrowed by the process umask, so the copy gets default permissions rather than the
    // source's.
    ScopedFd out (::open (target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));

    if (! out.ok())
        return errno == EEXIST ? Result::targetExists : Result::failed;

    // The data is flushed before close so that done means it is on disk. Close runs before the
    // check at the next step so its error counts too.
    const bool copied = copyContent (in.fd, out.fd, maxBytes) && ::fsync (out.fd) == 0;

    if (out.reset() && copied)
        return Result::done;

    ::unlink (target.c_str());
    return Result::failed;
}

// readlink neither NUL-terminates nor reports truncation, so a result that fills the buffer may be
// cut short. The buffer doubles from 256 until the length comes back smaller: a 300-byte target
// fills 256 bytes, then fits in 512.
bool readLink (const std::string& path, std::string& linkTarget)
{
    std::vector<char> buffer (256);

    for (;;)
    {
        const auto length = ::readlink (path.c_str(), buffer.data(), buffer.size());

        if (length < 0)
            return false;

        if ((size_t) length < buffer.size())
        {
            linkTarget.assign (buffer.data(), (size_t) length);
            return true;
        }

        buffer.resize (buffer.size() * 2);
    }
}

// Recreates the link with the same target text rather than copying what it points to. symlink
// fails with EEXIST on any existing target, including a dangling link.
Result copyLink (const std::string& source, const std::string& target)
{
    std::string linkTarget;

    if (! readLink (source, linkTarget))
        return Result::failed;

    if (::symlink (linkTarget.c_str(), target.c_str()) == 0)
        return Result::done;

    return errno == EEXIST ? Result::targetExists : Result::failed;
}

// The copy is removed again when the source cannot be, so a move never leaves two of a file.
Result moveFileByCopy (const std::string& source, const std::string& target)
{
    // lstat, so that a link is copied as a link and not followed.
    struct stat info;

    if (::lstat (source.c_str(), &info) != 0)
        return Result::failed;

    const auto copied = S_ISLNK (info.st_mode) ? copyLink (source, target) : copyFileContent (source, target);

    // A targetExists or refused result from the copy is passed up unchanged, with the source
    // untouched.
    if (copied != Result::done)
        return copied;

    if (::unlink (source.c_str()) == 0)
        return Result::done;

    ::unlink (target.c_str());
    return Result::failed;
}

// Collects every name except "." and "..", in whatever order readdir yields them.
bool listNames (const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = ::opendir (folder.c_str());

    if (dir == nullptr)
        return false;

    while (auto* item = ::readdir (dir))
    {
        const std::string name (item->d_name);

        if (name != "." && name != "..")
            names.push_back (name);
    }

    ::closedir (dir);
    return true;
}

// One item of a listed tree: its path relative to the root, its kind, and for a link the text it
// holds, taken at listing time so that copying never reads the source link again.
struct Entry
{
    std::string relative;
    char kind; // 'd' folder, 'f' file, 'l' link
    std::string linkTarget;
};

// Walks depth-first and records each folder before its contents, so that replaying the entries in
// order creates every parent before anything inside it. lstat keeps links unfollowed. The first
// failure or unsupported kind stops the whole listing.
Result listTree (const std::string& root, const std::string& relative, std::vector<Entry>& entries)
{
    std::vector<std::string> names;

    if (! listNames (relative.empty() ? root : root + "/" + relative, names))
        return Result::failed;

    for (const auto& name : names)
    {
        const auto rel = relative.empty() ? name : relative + "/" + name;
        const auto full = root + "/" + rel;
        struct stat info;

        if (::lstat (full.c_str(), &info) != 0)
            return Result::failed;

        if (S_ISDIR (info.st_mode))
        {
            entries.push_back ({ rel, 'd', {} });

            if (const auto below = listTree (root, rel, entries); below != Result::done)
                return below;
        }
        else if (S_ISREG (info.st_mode))
        {
            entries.push_back ({ rel, 'f', {} });
        }
        else if (S_ISLNK (info.st_mode))
        {
            std::string linkTarget;

            if (! readLink (full, linkTarget))
                return Result::failed;

            entries.push_back ({ rel, 'l', linkTarget });
        }
        else
        {
            return Result::refused; // pipes, sockets and devices have no place in a preset folder
        }
    }

    return Result::done;
}

// Lists the entire source before creating anything, then makes the target folder and replays the
// entries in order. createdTarget tells the caller whether a partial tree now exists that it may
// need to remove; it stays false whenever the target folder was never made.
Result copyFolderTree (const juce::File& source, const juce::File& target, bool& createdTarget)
{
    createdTarget = false;

    const auto sourcePath = ProductPaths::canonicalPath (source);
    const auto targetPath = ProductPaths::canonicalLocation (target);
    struct stat info;

    // The source must be a folder right now; stat follows a link to one.
    if (sourcePath.isEmpty() || targetPath.isEmpty() || ::stat (sourcePath.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return Result::failed;

    // Canonical forms from ProductPaths are compared, so another spelling of the same place is
    // caught. The appended slash means a target of "/a/b" is refused for source "/a", while "/a-b"
    // is not.
    if (targetPath == sourcePath || targetPath.startsWith (sourcePath.trimCharactersAtEnd ("/") + "/"))
        return Result::refused;

    std::vector<Entry> entries;
    const auto root = sourcePath.toStdString();

    if (const auto listed = listTree (root, {}, entries); listed != Result::done)
        return listed;

    const auto destination = pathOf (target);

    // mkdir fails on any existing entry, which is how a taken target is detected without a
    // separate check.
    if (::mkdir (destination.c_str(), 0777) != 0)
        return errno == EEXIST ? Result::targetExists : Result::failed;

    createdTarget = true;

    for (const auto& entry : entries)
    {
        const auto from = root + "/" + entry.relative;
        const auto to = destination + "/" + entry.relative;
        bool copied = false;

        switch (entry.kind)
        {
            // Each mkdir, O_EXCL open and symlink also refuses to overwrite, so an entry that
            // appears in the new tree meanwhile makes the copy fail rather than be replaced.
            case 'd': copied = ::mkdir (to.c_str(), 0777) == 0; break;
            case 'f': copied = copyFileContent (from, to) == Result::done; break;
            case 'l': copied = ::symlink (entry.linkTarget.c_str(), to.c_str()) == 0; break;
            default: break;
        }

        if (! copied)
            return Result::failed;
    }

    return Result::done;
}

// Removes depth-first without following links, because lstat reports a link as a non-folder, which
// is then unlinked. A path that is already gone counts as success. Failures below are not checked
// one by one; the final rmdir fails if anything remains, so true means the top entry is gone.
bool deletePath (const std::string& path)
{
    struct stat info;

    if (::lstat (path.c_str(), &info) != 0)
        return errno == ENOENT;

    if (! S_ISDIR (info.st_mode))
        return ::unlink (path.c_str()) == 0;

    std::vector<std::string> names;
    listNames (path, names);

    for (const auto& name : names)
        deletePath (path + "/" + name);

    return ::rmdir (path.c_str()) == 0;
}

// Removes a partial copy only when this call made the target folder, so an entry that was already
// at the target is never deleted.
Result moveFolderByCopy (const juce::File& source, const juce::File& target)
{
    bool created = false;
    const auto copied = copyFolderTree (source, target, created);

    if (copied != Result::done)
    {
        if (created)
            deleteEntry (target);

        return copied;
    }

    // Both copies stay where the source cannot be removed entirely: nothing is lost, but the
    // move did not happen as asked.
    return deleteEntry (source) ? Result::done : Result::failed;
}

// True only when both names exist (links not followed), share device and inode, and differ only in
// case. That is one entry seen under two spellings on a case-insensitive file system, which a
// no-replace rename would report as taken.
bool sameEntryInOtherCase (const std::string& source, const std::string& target)
{
    struct stat a, b;

    return ::lstat (source.c_str(), &a) == 0 && ::lstat (target.c_str(), &b) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino
        && juce::String (source).equalsIgnoreCase (juce::String (target));
}

// Tries up to 16 random 64-bit hex names after ".saving-", each created with O_EXCL so no existing
// file is reused. Only EEXIST leads to another try; any other error returns -1 at once, leaving
// errno set.
int makeTempFile (const std::string& folder, std::string& tempPath)
{
    std::random_device random; // a local one, as saves may run on any thread

    for (int attempt = 0; attempt < 16; ++attempt)
    {
        tempPath = folder + "/.saving-" + juce::String::toHexString ((juce::int64) random() << 32 | random()).toStdString();
        const int fd = ::open (tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    return -1;
}

// Writes the bytes into a new hidden file in the folder, flushed to disk.
bool writeTempFile (const std::string& folder, const void* data, size_t size, std::string& tempPath)
{
    ScopedFd out (makeTempFile (folder, tempPath));

    if (! out.ok())
        return false;

    // Flushed before close so that the later rename never exposes a name whose content is not yet
    // on disk.
    const bool written = writeAll (out.fd, data, size) && ::fsync (out.fd) == 0;

    if (out.reset() && written)
        return true;

    ::unlink (tempPath.c_str());
    return false;
}
} // namespace

// link fails with EEXIST on a taken target, giving the same no-replace check as renameat2. When
// the file system cannot make the hard link (another device, no permission or support, link-count
// limit), the file is copied instead. Once linked, both names share one file, so unlinking the
// source completes the move; if that fails, the new name is unlinked and the source stays as it
// was.
Result moveFileByLink (const juce::File& source, const juce::File& target)
{
    const auto from = pathOf (source);
    const auto to = pathOf (target);

    if (::link (from.c_str(), to.c_str()) != 0)
    {
        switch (errno)
        {
            case EEXIST: return Result::targetExists;
            case EXDEV:
            case EPERM:
            case ENOTSUP:
            case EMLINK: return moveFileByCopy (from, to);
            default: return Result::failed;
        }
    }

    if (::unlink (from.c_str()) == 0)
        return Result::done;

    ::unlink (to.c_str());
    return Result::failed;
}

Result moveFolderOverPlaceholder (const juce::File& source, const juce::File& target)
{
    const auto from = pathOf (source);
    const auto to = pathOf (target);

    // mkdir claims the name atomically. A rename may replace an empty folder, which is why the
    // placeholder has to exist first.
    if (::mkdir (to.c_str(), 0700) != 0)
        return errno == EEXIST ? Result::targetExists : Result::failed;

    // Replaces only the empty folder made just above; should anything have been put into it
    // meanwhile, the rename fails instead.
    if (::rename (from.c_str(), to.c_str()) == 0)
        return Result::done;

    // errno is saved because rmdir may change it. Across devices the placeholder is removed first,
    // so that the copy can create the target folder itself.
    const int error = errno;
    ::rmdir (to.c_str());

    return error == EXDEV ? moveFolderByCopy (source, target) : Result::failed;
}

Result move (const juce::File& source, const juce::File& target)
{
    const auto from = pathOf (source);
    const auto to = pathOf (target);
    struct stat info;

    // An empty path means a File with no name. The lstat here follows no link, so a dangling link
    // can still be moved.
    if (from.empty() || to.empty() || ::lstat (from.c_str(), &info) != 0)
        return Result::failed;

    // On a file system that ignores case, a new spelling of the same name is the entry itself.
    if (sameEntryInOtherCase (from, to))
        return ::rename (from.c_str(), to.c_str()) == 0 ? Result::done : Result::failed;

    // RENAME_NOREPLACE makes the kernel refuse any existing target. EINVAL, ENOSYS or ENOTSUP
    // below mean the flag itself is not supported there, so the non-atomic fallbacks run; EXDEV
    // means different devices, where only a copy can work.
    if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Result::done;

    const bool folder = S_ISDIR (info.st_mode);

    switch (errno)
    {
        case EEXIST: return Result::targetExists;
        case EINVAL:
        case ENOSYS:
        case ENOTSUP: return folder ? moveFolderOverPlaceholder (source, target) : moveFileByLink (source, target);
        case EXDEV: return folder ? moveFolderByCopy (source, target) : moveFileByCopy (from, to);
        default: return Result::failed;
    }
}

// The limit applies both to the source's reported size and to the bytes actually read.
Result copyFile (const juce::File& source, const juce::File& target, size_t maxBytes)
{
    return copyFileContent (pathOf (source), pathOf (target), maxBytes);
}

// Unlike a folder move, a failed copy leaves its partial tree in place.
Result copyFolder (const juce::File& source, const juce::File& target)
{
    bool created = false;
    return copyFolderTree (source, target, created);
}

// The temporary file sits in the target's own folder, so that the final move stays on one device.
// move refuses a taken target, and the temporary file is then removed; on success the folder is
// synced so that the new name lasts.
Result writeNewFile (const juce::File& target, const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return Result::refused;

    const auto to = pathOf (target);
    std::string temp;

    if (! writeTempFile (parentOf (to), data, size, temp))
        return Result::failed;

    const auto placed = move (juce::File (temp), target);

    if (placed != Result::done)
        ::unlink (temp.c_str());
    else
        syncFolder (parentOf (to));

    return placed;
}

// Unlike writeNewFile, this rename overwrites: plain rename replaces any non-folder at the target
// in one step.
Result replaceContent (const juce::File& target, const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return Result::refused;

    const auto to = pathOf (target);
    struct stat entry;

    // A missing target is no obstacle, because the rename then simply creates it; only a folder is
    // rejected.
    if (::lstat (to.c_str(), &entry) == 0 && S_ISDIR (entry.st_mode))
        return Result::failed;

    // A link is replaced by the new file; what it pointed to stays untouched.
    std::string temp;

    if (! writeTempFile (parentOf (to), data, size, temp))
        return Result::failed;

    if (::rename (temp.c_str(), to.c_str()) != 0)
    {
        ::unlink (temp.c_str());
        return Result::failed;
    }

    syncFolder (parentOf (to));
    return Result::done;
}

// Only the last path component is created; a missing parent makes mkdir fail, which is reported as
// failed.
Result createFolder (const juce::File& folder)
{
    const auto path = pathOf (folder);

    if (path.empty())
        return Result::failed;

    if (::mkdir (path.c_str(), 0777) == 0)
        return Result::done;

    return errno == EEXIST ? Result::targetExists : Result::failed;
}

// An empty path is reported as a failure, so nothing is deleted for a File with no name.
bool deleteEntry (const juce::File& entry)
{
    const auto path = pathOf (entry);
    return ! path.empty() && deletePath (path);
}
} // namespace NoReplace
