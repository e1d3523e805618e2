/*
 * Adds the owner's write permission to one entry or a whole tree, and tells whether a file is
 * read-only. The change looks at the entry itself with lstat, while the read-only question follows
 * links with stat.
 */
#include "FilePermissions.h"
#include <sys/stat.h>
#include <unistd.h>

namespace ZB
{
    namespace
    {
        bool addOwnerWriteBit (const juce::File& file)
        {
            struct stat info {};
            const auto path = file.getFullPathName().toRawUTF8();
            if (lstat (path, &info) != 0)
                return false;
            // chmod would follow the link and change its target, so a link counts as done with
            // nothing changed.
            if (S_ISLNK (info.st_mode))
                return true;
            if ((info.st_mode & S_IWUSR) != 0)
                return true;
            // JUCE's setReadOnly (false) would also open the file to group and others.
            return chmod (path, (info.st_mode & 07777) | S_IWUSR) == 0;
        }
    }

    bool makeWritableByOwner (const juce::File& fileOrFolder, bool recursive)
    {
        bool ok = addOwnerWriteBit (fileOrFolder);
        if (! recursive || ! fileOrFolder.isDirectory())
            return ok;

        for (const auto& entry : juce::RangedDirectoryIterator (fileOrFolder, false, "*",
                                                                juce::File::findFilesAndDirectories))
        {
            const auto& child = entry.getFile();
            // The call stands before ok, so one failure does not keep the remaining entries from
            // being tried.
            ok = addOwnerWriteBit (child) && ok;
            if (entry.isDirectory() && ! child.isSymbolicLink())
                ok = makeWritableByOwner (child, true) && ok;
        }
        return ok;
    }

    bool isReadOnlyFile (const juce::File& file)
    {
        struct stat info {};
        const auto path = file.getFullPathName().toRawUTF8();
        if (stat (path, &info) != 0)
            return false;
        // The mode is tested first because access lets root write even a file of mode 0444.
        return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access (path, W_OK) != 0;
    }
}
