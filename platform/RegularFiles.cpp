/*
 * Opens and reads regular files without getting stuck on a pipe or device, and refuses entries of
 * kernel-made file systems. A file is opened first in non-blocking mode and then checked through
 * its descriptor, so what was checked is what gets read, even if the path changes meanwhile. Plain
 * descriptors are switched back to blocking before they are handed out, while the stream class
 * switches on demand. The whole-file and file-start readers share one bounded loop on top of that
 * stream.
 */
#include "RegularFiles.h"
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace ZB
{
    namespace
    {
        /** The kernel's own views (processes, devices, control groups, tracing) show their
            "files" as regular ones, but make them as they are read: their sizes say nothing
            (/proc/self/maps has none) and what they hold is no file anybody saved. */
        bool storesFiles (const struct statfs& fs)
        {
            // Some of these magic numbers have the top bit set, so a signed 32-bit f_type would be
            // negative; the unsigned cast makes them comparable.
            switch ((unsigned long) fs.f_type)
            {
                case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEBUGFS_MAGIC: case TRACEFS_MAGIC:
                case SECURITYFS_MAGIC: case CGROUP_SUPER_MAGIC: case CGROUP2_SUPER_MAGIC:
                case EFIVARFS_MAGIC: case BPF_FS_MAGIC:
                    return false;
                // Whatever is not listed counts as storing files, tmpfs and network file systems
                // included.
                default:
                    return true;
            }
        }

        bool isOnAFileSystemThatStoresFiles (int fd)
        {
            struct statfs fs {};
            // A failed query counts as a refusal.
            return ::fstatfs (fd, &fs) == 0 && storesFiles (fs);
        }

        /** A descriptor of the entry when it is a regular file, still in non-blocking mode
            (which reads of a regular file do not heed), with the look at what was opened;
            -1 for anything else. */
        int openRegularAt (int folder, const char* path, int extraFlags, struct stat& info)
        {
            int fd = -1;
            // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before its
            // type could be checked.
            do
                fd = ::openat (folder, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags);
            while (fd < 0 && errno == EINTR);
            if (fd < 0)
                return -1;

            // Asks the descriptor, not the path, so a swap of the path after the open cannot alter
            // the answer.
            if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || ! isOnAFileSystemThatStoresFiles (fd))
            {
                ::close (fd);
                return -1;
            }
            return fd;
        }

        int openRegular (const juce::File& file, struct stat& info)
        {
            const auto path = file.getFullPathName();
            return path.isEmpty() ? -1 : openRegularAt (AT_FDCWD, path.toRawUTF8(), 0, info);
        }

        bool makeBlocking (int fd)
        {
            // Clears the one flag and writes the others back as they were.
            const int flags = ::fcntl (fd, F_GETFL);
            return flags >= 0 && ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
        }

        // Takes over the descriptor: it is returned in blocking mode or closed, and -1 passes
        // straight through.
        int blockingOrClosed (int fd)
        {
            if (fd >= 0 && ! makeBlocking (fd))
            {
                ::close (fd);
                return -1;
            }
            return fd;
        }
    }

    int openRegularFile (const juce::File& file)
    {
        struct stat info {};
        // The caller owns the returned descriptor and must close it.
        return blockingOrClosed (openRegular (file, info));
    }

    int openRegularFileIn (int folderDescriptor, const juce::String& name, bool followLink)
    {
        // The name must be a single entry of the folder; a slash or ".." could lead out of it. The
        // test for a negative descriptor also turns away AT_FDCWD, which would mean the current
        // directory.
        if (folderDescriptor < 0 || name.isEmpty() || name == "." || name == ".." || name.containsChar ('/'))
            return -1;
        struct stat info {};
        // With O_NOFOLLOW the open fails on a link. When links are followed, the target may lie
        // outside the folder.
        return blockingOrClosed (openRegularAt (folderDescriptor, name.toRawUTF8(), followLink ? 0 : O_NOFOLLOW, info));
    }

    bool isRegularFile (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        struct stat info {};
        struct statfs fs {};
        // Follows links and opens nothing, so a file without read permission still counts. The
        // answer holds for that moment only; code that goes on to read should rely on the check
        // made at opening.
        return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
               && ::statfs (path.toRawUTF8(), &fs) == 0 && storesFiles (fs);
    }

    // Opened as openRegularFile opens, but left non-blocking until a read is told to wait: a
    // listing of thousands of files pays for no mode change per file.
    RegularFileInputStream::RegularFileInputStream (const juce::File& file)
        : RegularFileInputStream ([&] { struct stat info {}; return openRegular (file, info); }())
    {
    }

    // Takes ownership of the descriptor, also when fstat fails. It does not check the file type;
    // that is up to whoever opened it.
    RegularFileInputStream::RegularFileInputStream (int openedDescriptor)
    {
        struct stat info {};
        if (openedDescriptor < 0)
            return;
        if (::fstat (openedDescriptor, &info) != 0)
        {
            ::close (openedDescriptor);
            return;
        }
        descriptor = openedDescriptor;
        lengthWhenOpened = (juce::int64) info.st_size;
        // Whole seconds turned into milliseconds, so the fraction is dropped: 5.7 s gives 5000.
        // The cast comes first so that the product is computed in 64 bits.
        modificationTimeWhenOpened = (juce::int64) info.st_mtime * 1000;
    }

    RegularFileInputStream::~RegularFileInputStream()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    juce::int64 RegularFileInputStream::getTotalLength()
    {
        // Asked afresh on each call, so a file that grows or shrinks shows its present size.
        struct stat info {};
        return descriptor >= 0 && ::fstat (descriptor, &info) == 0 ? (juce::int64) info.st_size : -1;
    }

    bool RegularFileInputStream::isExhausted()
    {
        // A stream that is not open has length -1 and therefore counts as exhausted.
        return position >= getTotalLength();
    }

    int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
    {
        if (descriptor < 0 || destBuffer == nullptr || maxBytesToRead <= 0)
            return 0;

        // Whole requests, as the framework's file stream gives them: a read may return less
        // than asked before the end.
        int total = 0;
        while (total < maxBytesToRead)
        {
            const auto got = ::read (descriptor, static_cast<char*> (destBuffer) + total, (size_t) (maxBytesToRead - total));
            if (got < 0 && errno == EINTR)
                continue;
            // A file system that does heed non-blocking mode lands here: the descriptor is made
            // blocking and the read repeated. If the switch fails, this becomes a read error.
            if (got < 0 && errno == EAGAIN && makeBlocking (descriptor))
                continue;
            if (got < 0)
                readError = true;
            // Zero is the end of the file. Bytes gathered before an error are still returned, so a
            // caller must check the error flag as well as the count.
            if (got <= 0)
                break;
            total += (int) got;
        }
        position += total;
        return total;
    }

    bool RegularFileInputStream::setPosition (juce::int64 newPosition)
    {
        // Seeking past the end succeeds, and a read there returns 0. On failure the old position
        // stays.
        if (descriptor < 0 || newPosition < 0 || ::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

    namespace
    {
        juce::InputStream* openedOrNull (const juce::File& file)
        {
            // Gives the caller ownership of the stream, or null when the file could not be opened.
            auto stream = std::make_unique<RegularFileInputStream> (file);
            return stream->openedOk() ? stream.release() : nullptr;
        }
    }

    juce::InputStream* RegularFileInputSource::createInputStream()
    {
        return openedOrNull (file);
    }

    juce::InputStream* RegularFileInputSource::createInputStreamFor (const juce::String& relatedItemPath)
    {
        // A relative path is resolved against the folder of the file; an absolute one is taken as
        // it is.
        return openedOrNull (file.getSiblingFile (relatedItemPath));
    }

    namespace
    {
        // Up to maxBytes + 1 bytes: the one more tells that the file holds more.
        std::optional<FileStart> readStart (RegularFileInputStream& in, juce::int64 size, juce::int64 maxBytes)
        {
            const auto cap = (size_t) maxBytes + 1;
            // One byte beyond the expected size lets the end be noticed without growing the
            // buffer. With size 4 and maxBytes 10 it holds 5 bytes: the first read gives 4, the
            // next 0.
            juce::MemoryBlock data ((size_t) juce::jmin (size, maxBytes) + 1);
            size_t got = 0;
            while (got < cap)
            {
                // Reached when the file holds more than its size at opening said. In the same
                // example, a full buffer of 5 grows to 11, the cap, not to 4101.
                if (got == data.getSize())
                    data.setSize (juce::jmin (got + 4096, cap));
                // Pieces of at most 1 MiB keep the count within an int.
                const auto n = in.read (static_cast<char*> (data.getData()) + got, (int) juce::jmin ((size_t) 1 << 20, data.getSize() - got));
                // Tested before the count, since a read that failed midway can still return bytes.
                if (in.hasReadError())
                    return std::nullopt;
                if (n <= 0)
                    break;
                got += (size_t) n;
            }

            FileStart start;
            // With maxBytes 10, reading 11 bytes means there is more; the extra byte is cut off
            // below.
            start.whole = (juce::int64) got <= maxBytes;
            data.setSize (juce::jmin (got, (size_t) maxBytes));
            start.bytes = std::move (data);
            return start;
        }
    }

    std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
    {
        RegularFileInputStream in (file);
        const auto size = in.getLengthWhenOpened();
        // A file already too large is turned away before any buffer is allocated; one of exactly
        // maxBytes is accepted.
        if (! in.openedOk() || size < 0 || size > maxBytes)
            return std::nullopt;

        // Sized to the file; a file that grew beyond the limit while it was read is refused.
        auto start = readStart (in, size, maxBytes);
        if (! start || ! start->whole)
            return std::nullopt;
        return std::move (start->bytes);
    }

    std::optional<FileStart> readRegularFileStart (const juce::File& file, juce::int64 maxBytes)
    {
        RegularFileInputStream in (file);
        const auto size = in.getLengthWhenOpened();
        if (! in.openedOk() || size < 0)
            return std::nullopt;
        // Unlike readRegularFile, a larger file is no failure: its first maxBytes bytes are
        // returned with whole set to false.
        auto start = readStart (in, size, maxBytes);
        if (start)
        {
            // Size and time date from the opening, so they may not fit the bytes if the file was
            // written to during the read.
            start->sizeWhenOpened = size;
            start->modificationTime = in.getModificationTimeWhenOpened();
        }
        return start;
    }
}
