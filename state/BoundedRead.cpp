#include "BoundedRead.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedRead
{
namespace
{
Result openFailure (int error)
{
    switch (error)
    {
        case ENOENT:
        case ENOTDIR: return Result::missing;
        case ELOOP:
        case ENXIO:
        case ENODEV:
        case EISDIR: return Result::notAFile;
        default: return Result::unreadable;
    }
}

Result kindOf (const struct stat& info, size_t maxBytes)
{
    if (! S_ISREG (info.st_mode))
        return Result::notAFile;

    return (unsigned long long) info.st_size > maxBytes ? Result::tooLarge : Result::done;
}
} // namespace

Result read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content)
{
    content.reset();
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return Result::missing;

    // Looked at before opening, so that no device is ever opened (some act on being opened);
    // and again on the open file, which is the one that counts.
    struct stat info;

    if (::stat (path.toRawUTF8(), &info) != 0)
        return openFailure (errno);

    if (const auto kind = kindOf (info, maxBytes); kind != Result::done)
        return kind;

    // Non-blocking: a pipe put there meanwhile opens at once instead of waiting for a writer.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return openFailure (errno);

    auto result = ::fstat (fd, &info) == 0 ? kindOf (info, maxBytes) : Result::unreadable;

    if (result == Result::done)
    {
        // Room for the reported size and one byte more, which shows a file that grew; it grows
        // for a file that reports no size (as in /proc), never beyond one byte past the limit.
        const auto limit = maxBytes + 1;
        juce::MemoryBlock bytes (juce::jmin ((size_t) info.st_size + 1, limit));
        size_t total = 0;

        while (total < limit)
        {
            if (total == bytes.getSize())
                bytes.setSize (juce::jmin (2 * bytes.getSize(), limit));

            const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
            {
                result = Result::unreadable;
                break;
            }

            if (got == 0)
                break;

            total += (size_t) got;
        }

        if (result == Result::done && total > maxBytes)
            result = Result::tooLarge;

        if (result == Result::done)
        {
            bytes.setSize (total);
            content = std::move (bytes);
        }
    }

    ::close (fd);
    return result;
}
} // namespace BoundedRead
