#include "LockedFolderFiles.h"
#include "RegularFiles.h"
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZB
{
    namespace
    {
        bool writeAll (int descriptor, const juce::MemoryBlock& bytes)
        {
            const auto* data = static_cast<const char*> (bytes.getData());
            size_t written = 0;
            while (written < bytes.getSize())
            {
                const auto got = ::write (descriptor, data + written, bytes.getSize() - written);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    return false;
                written += (size_t) got;
            }
            return true;
        }

        /** The whole content of a regular file opened in the folder; nothing when it is no
            regular file, is larger than maxBytes or cannot be read. */
        std::optional<juce::MemoryBlock> readFrom (int descriptor, juce::int64 maxBytes, mode_t& mode)
        {
            struct stat info {};
            if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode) || (juce::int64) info.st_size > maxBytes)
                return std::nullopt;
            mode = info.st_mode & 0777;

            juce::MemoryBlock bytes;
            char buffer[65536];
            for (;;)
            {
                const auto got = ::read (descriptor, buffer, sizeof (buffer));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    return std::nullopt;
                if (got == 0)
                    return bytes;
                if ((juce::int64) bytes.getSize() + got > maxBytes)
                    return std::nullopt;
                bytes.append (buffer, (size_t) got);
            }
        }

        enum class Written { yes, alreadyThere, failed };

        /** Writes a new file of the name in the folder, whole or not at all; never over
            anything that has the name. */
        Written writeNew (int folder, const juce::String& name, const juce::MemoryBlock& bytes, mode_t mode)
        {
            // An unnamed file, named only once it is whole: a kill meanwhile leaves nothing.
            const int unnamed = ::openat (folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (unnamed >= 0)
            {
                const auto path = "/proc/self/fd/" + juce::String (unnamed);
                const bool whole = writeAll (unnamed, bytes) && ::fsync (unnamed) == 0;
                const bool linked = whole && ::linkat (AT_FDCWD, path.toRawUTF8(), folder, name.toRawUTF8(), AT_SYMLINK_FOLLOW) == 0;
                const bool taken = whole && ! linked && errno == EEXIST;
                ::close (unnamed);
                if (linked)
                    return Written::yes;
                if (taken)
                    return Written::alreadyThere;
                if (! whole)
                    return Written::failed;
                // Named files below, where the system's view of open files is missing.
            }

            // A file system without unnamed files: the name is made new, and removed again
            // when the write fails.
            const int named = ::openat (folder, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (named < 0)
                return errno == EEXIST ? Written::alreadyThere : Written::failed;
            const bool ok = writeAll (named, bytes) && ::fsync (named) == 0;
            ::close (named);
            if (ok)
                return Written::yes;
            ::unlinkat (folder, name.toRawUTF8(), 0);
            return Written::failed;
        }

        bool isLowerHex (juce::juce_wchar c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
        bool isDigits (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789"); }
    }

    juce::File currentPathOf (const FolderLock& lock)
    {
        if (lock.getDescriptor() < 0)
            return {};
        char buffer[4096];
        const auto link = "/proc/self/fd/" + juce::String (lock.getDescriptor());
        const auto length = ::readlink (link.toRawUTF8(), buffer, sizeof (buffer) - 1);
        if (length <= 0)
            return {};
        const auto path = juce::String::fromUTF8 (buffer, (int) length);
        struct stat held {};
        if (! path.startsWithChar ('/') || ::fstat (lock.getDescriptor(), &held) != 0 || held.st_nlink == 0)
            return {};
        return juce::File (path);
    }

    MissingFiles copyMissingFiles (const FolderLock& from, const FolderLock& to, const juce::StringArray& names,
                                   juce::int64 maxBytes)
    {
        MissingFiles missing;
        if (from.getDescriptor() < 0 || to.getDescriptor() < 0)
            return missing;

        for (const auto& name : names)
        {
            if (name.isEmpty() || name.containsChar ('/'))
                continue;

            struct stat there {};
            if (::fstatat (to.getDescriptor(), name.toRawUTF8(), &there, AT_SYMLINK_NOFOLLOW) == 0)
                continue; // the new folder has its own

            struct stat held {};
            if (::fstatat (from.getDescriptor(), name.toRawUTF8(), &held, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno != ENOENT)
                    missing.refused.add (name);
                continue; // nothing of the name to carry
            }

            if (S_ISLNK (held.st_mode))
            {
                // The link itself, as the user made it: what it leads to is not ours to read.
                std::vector<char> target (4096, 0);
                const auto length = ::readlinkat (from.getDescriptor(), name.toRawUTF8(), target.data(), target.size() - 1);
                if (length <= 0 || (size_t) length >= target.size() - 1)
                    missing.refused.add (name);
                else if (::symlinkat (target.data(), to.getDescriptor(), name.toRawUTF8()) != 0 && errno != EEXIST)
                    missing.unwritten.add (name);
                continue;
            }

            // Opened in the held folder, wherever it is now, as every read of a file that may
            // be odd is opened: a regular file only, never waiting; and the one looked at,
            // not a link put in its place meanwhile.
            const auto inHeldFolder = juce::File ("/proc/self/fd/" + juce::String (from.getDescriptor())).getChildFile (name);
            const int source = openRegularFile (inHeldFolder);
            struct stat opened {};
            const bool same = source >= 0 && ::fstat (source, &opened) == 0
                           && opened.st_dev == held.st_dev && opened.st_ino == held.st_ino;
            mode_t mode = 0644;
            const auto bytes = same ? readFrom (source, maxBytes, mode) : std::nullopt;
            if (source >= 0)
                ::close (source);
            if (! bytes)
                missing.refused.add (name);
            else if (writeNew (to.getDescriptor(), name, *bytes, mode) == Written::failed)
                missing.unwritten.add (name);
        }
        return missing;
    }

    bool isTemporaryFileNameOf (const juce::String& name, const juce::File& target)
    {
        const auto stem = target.getFileNameWithoutExtension() + "_temp";
        const auto extension = target.getFileExtension();
        if (! name.startsWith (stem) || ! name.endsWith (extension) || name.length() <= stem.length() + extension.length())
            return false;

        // The hex digits of a random number, then perhaps the number the framework adds when
        // that name was taken: right after them, or after "_" when they end in a digit.
        const auto middle = name.substring (stem.length(), name.length() - extension.length());
        const auto random = middle.upToFirstOccurrenceOf ("_", false, false);
        const auto added = middle.fromFirstOccurrenceOf ("_", false, false);
        if (middle.containsChar ('_') && ! isDigits (added))
            return false;
        int hexDigits = 0;
        while (hexDigits < random.length() && isLowerHex (random[hexDigits]))
            ++hexDigits;
        return hexDigits == random.length() && hexDigits > 0
               && (hexDigits <= 8 || isDigits (random.substring (8)));
    }

    int removeTemporaryFilesOf (const FolderLock& lock, const juce::File& target)
    {
        if (lock.getDescriptor() < 0)
            return 0;
        const int listing = ::openat (lock.getDescriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listing < 0)
            return 0;
        auto* folder = ::fdopendir (listing);
        if (folder == nullptr)
        {
            ::close (listing);
            return 0;
        }

        std::vector<juce::String> leftovers;
        while (auto* entry = ::readdir (folder))
        {
            const auto name = juce::String::fromUTF8 (entry->d_name);
            struct stat info {};
            if (isTemporaryFileNameOf (name, target)
                && ::fstatat (lock.getDescriptor(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode))
                leftovers.push_back (name);
        }
        ::closedir (folder);

        int removed = 0;
        for (const auto& name : leftovers)
            if (::unlinkat (lock.getDescriptor(), name.toRawUTF8(), 0) == 0)
                ++removed;
        return removed;
    }
}
