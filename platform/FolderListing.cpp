#include "FolderListing.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace ZB
{
    namespace
    {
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
        DIR* dir = ::opendir (path.toRawUTF8());
        if (dir == nullptr)
            return false;
        const ClosedAtEnd closer { dir };
        const int fd = ::dirfd (dir);
        const auto prefix = path.endsWithChar ('/') ? path : path + "/";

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
            if (found->d_type == DT_UNKNOWN)
            {
                struct stat own {};
                entry.isLink = ::fstatat (fd, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (own.st_mode);
            }

            // What a link or an entry of unknown type leads to.
            if (found->d_type != DT_DIR && found->d_type != DT_REG)
            {
                struct stat info {};
                entry.isFolder = ::fstatat (fd, name, &info, 0) == 0 && S_ISDIR (info.st_mode);
            }

            if (! visit (entry))
                break;
        }
        return true;
    }
}
