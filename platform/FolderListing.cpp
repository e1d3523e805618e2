/*
 * Lists a folder through an open descriptor and hands each entry to a visitor. listFolder opens
 * the path and passes the descriptor to listOpenFolder, which does the work and owns the
 * descriptor from then on. Further looks at an entry go through that same descriptor, so they stay
 * in the folder that was opened even if its path changes.
 */
#include "FolderListing.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZB
{
    namespace
    {
        // closedir also closes the descriptor that fdopendir took over, on every way out of the
        // listing.
        struct ClosedAtEnd
        {
            DIR* dir;
            ~ClosedAtEnd() { ::closedir (dir); }
        };
    }

    bool listFolder (const juce::File& folder, const std::function<bool (const FolderEntry&)>& visit)
    {
        const auto path = folder.getFullPathName();
        if (path.isEmpty())
            return false;
        return listOpenFolder (::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), folder, visit);
    }

    bool listOpenFolder (int descriptor, const juce::File& folder, const std::function<bool (const FolderEntry&)>& visit)
    {
        if (descriptor < 0)
            return false;
        DIR* dir = ::fdopendir (descriptor);
        if (dir == nullptr)
        {
            ::close (descriptor);
            return false;
        }
        const ClosedAtEnd closer { dir };
        const auto path = folder.getFullPathName();
        const auto prefix = path.endsWithChar ('/') ? path : path + "/";

        // One entry is reused for the whole listing, so each field must be set anew in every
        // round, and a visitor that wants to keep one must copy it.
        FolderEntry entry;
        while (const auto* found = ::readdir (dir))
        {
            const char* name = found->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;

            entry.name = juce::String::fromUTF8 (name);
            entry.file = juce::File::createFileWithoutCheckingPath (prefix + entry.name);
            entry.isFolder = found->d_type == DT_DIR;
            entry.isLink = found->d_type == DT_LNK;
            entry.identity = {};
            struct stat own {};
            // A known regular file needs no stat at all; a folder needs one for its identity, and
            // an unknown type for finding out what it is.
            const bool ownKnown = (found->d_type == DT_UNKNOWN || found->d_type == DT_DIR)
                                  && ::fstatat (descriptor, name, &own, AT_SYMLINK_NOFOLLOW) == 0;
            if (found->d_type == DT_UNKNOWN)
                entry.isLink = ownKnown && S_ISLNK (own.st_mode);
            if (ownKnown && S_ISDIR (own.st_mode))
                entry.identity = { own.st_dev, own.st_ino };

            // What a link or an entry of unknown type leads to.
            if (found->d_type != DT_DIR && found->d_type != DT_REG)
            {
                struct stat info {};
                // Flags of 0 follow the link. When it leads nowhere the call fails, and the entry
                // is still visited, as something that is no folder.
                entry.isFolder = ::fstatat (descriptor, name, &info, 0) == 0 && S_ISDIR (info.st_mode);
                if (entry.isFolder)
                    entry.identity = { info.st_dev, info.st_ino };
            }
            else if (entry.isFolder && ! ownKnown)
                continue; // gone since it was listed

            // Ending early is no failure: the result is still true.
            if (! visit (entry))
                break;
        }
        return true;
    }
}
