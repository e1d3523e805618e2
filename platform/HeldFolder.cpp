#include "HeldFolder.h"
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZB
{
    namespace
    {
        /** A plain entry name: no separator, not "." or "..". */
        bool isEntryName (const juce::String& name)
        {
            return name.isNotEmpty() && name != "." && name != ".." && ! name.containsChar ('/');
        }

        /** Whether the open folder is root or lies below it: its parents, opened one by one
            from the folder itself, reach root before they reach the top of the file system. */
        bool liesInside (int folder, const FileIdentity& root)
        {
            // Deeper than any preset folder; a deeper chain counts as outside.
            constexpr int maxDepth = 256;
            int current = ::dup (folder);
            bool inside = false;
            for (int depth = 0; current >= 0 && depth < maxDepth; ++depth)
            {
                struct stat info {};
                if (::fstat (current, &info) != 0)
                    break;
                if (FileIdentity { info.st_dev, info.st_ino } == root)
                {
                    inside = true;
                    break;
                }
                const int parent = ::openat (current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                struct stat parentInfo {};
                const bool atTop = parent < 0 || ::fstat (parent, &parentInfo) != 0
                                || (parentInfo.st_dev == info.st_dev && parentInfo.st_ino == info.st_ino);
                ::close (current);
                current = parent;
                if (atTop)
                    break;
            }
            if (current >= 0)
                ::close (current);
            return inside;
        }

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
    }

    HeldFolderCalls& heldFolderCalls()
    {
        static HeldFolderCalls calls {
            [] (int folder, const char* from, const char* to) { return ::renameat2 (folder, from, folder, to, RENAME_NOREPLACE); },
            [] (int folder, const char* from, const char* to) { return ::renameat (folder, from, folder, to); },
            [] (int file) { return ::fsync (file); },
        };
        return calls;
    }

    HeldFolder::HeldFolder (const juce::File& folder, std::optional<FileIdentity> expected, const juce::File& root)
    {
        const auto path = folder.getFullPathName();
        const auto rootId = identityOf (root);
        if (path.isEmpty() || ! rootId)
            return;

        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info {};
        const bool same = ::fstat (fd, &info) == 0 && (! expected || *expected == FileIdentity { info.st_dev, info.st_ino });
        if (same && liesInside (fd, *rootId))
            descriptor = fd;
        else
            ::close (fd);
    }

    HeldFolder::~HeldFolder()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    bool HeldFolder::hasEntry (const juce::String& name) const
    {
        struct stat info {};
        return isHeld() && isEntryName (name) && ::fstatat (descriptor, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    }

    bool HeldFolder::renameEntry (const juce::String& from, const juce::String& to)
    {
        if (! isHeld() || ! isEntryName (from) || ! isEntryName (to))
            return false;
        if (from == to)
            return hasEntry (from);
        if (heldFolderCalls().renameNoReplace (descriptor, from.toRawUTF8(), to.toRawUTF8()) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;

        // A file system without the no-replace rename: a second name for the entry (a link
        // as the link, not what it leads to), which is refused when the name is taken, then
        // the first name goes. Never a moment in which another entry could be replaced; a
        // folder cannot be moved this way and stays as it is.
        if (::linkat (descriptor, from.toRawUTF8(), descriptor, to.toRawUTF8(), 0) != 0)
            return false;
        if (::unlinkat (descriptor, from.toRawUTF8(), 0) == 0)
            return true;
        ::unlinkat (descriptor, to.toRawUTF8(), 0);
        return false;
    }

    std::optional<juce::MemoryBlock> HeldFolder::readEntry (const juce::String& name, juce::int64 maxBytes) const
    {
        if (! isHeld() || ! isEntryName (name))
            return std::nullopt;
        // Not a link (another's file it may lead to is not ours to rewrite), and never waiting
        // on a pipe.
        const int fd = ::openat (descriptor, name.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        struct stat info {};
        std::optional<juce::MemoryBlock> result;
        if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (juce::int64) info.st_size <= maxBytes)
        {
            juce::MemoryBlock block;
            char buffer[65536];
            bool failed = false;
            for (;;)
            {
                const auto got = ::read (fd, buffer, sizeof (buffer));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                {
                    failed = true;
                    break;
                }
                if (got == 0)
                    break;
                block.append (buffer, (size_t) got);
                if ((juce::int64) block.getSize() > maxBytes)
                {
                    failed = true;
                    break;
                }
            }
            if (! failed)
                result = std::move (block);
        }
        ::close (fd);
        return result;
    }

    bool HeldFolder::replaceEntry (const juce::String& name, const void* data, size_t size)
    {
        if (! isHeld() || ! isEntryName (name))
            return false;
        struct stat info {};
        if (::fstatat (descriptor, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG (info.st_mode))
            return false;

        const auto temporary = "." + name + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".part";
        const int fd = ::openat (descriptor, temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 info.st_mode & 07777);
        if (fd < 0)
            return false;
        bool written = writeAll (fd, data, size);
        written = ::fchmod (fd, info.st_mode & 07777) == 0 && written;
        // On the disk before it takes the old file's place: a crash right after the move
        // would otherwise leave a file of the new name and no bytes.
        written = written && heldFolderCalls().sync (fd) == 0;
        written = ::close (fd) == 0 && written;
        if (! written || heldFolderCalls().renameOver (descriptor, temporary.toRawUTF8(), name.toRawUTF8()) != 0)
        {
            ::unlinkat (descriptor, temporary.toRawUTF8(), 0);
            return false;
        }
        return true;
    }
}
