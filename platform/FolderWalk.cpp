/*
 * Walks a folder tree breadth first and enters each folder at most once, known by device and
 * inode, so links that form a loop cannot keep it going. WalkedFolders remembers the folders
 * entered, those above the roots and the roots' real paths. walkBelow queues folders under the
 * identity they were listed with, and openAsEntered compares it again after opening.
 * WalkedFileOpener repeats such checks when a visited file is opened later, using the folder
 * identity stored in its WalkedFile.
 */
#include "FolderWalk.h"
#include "RegularFiles.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ZB
{
    namespace
    {
        std::optional<FileIdentity> folderIdentity (const juce::File& folder)
        {
            struct stat info {};
            if (folder.getFullPathName().isEmpty() || ::stat (folder.getFullPathName().toRawUTF8(), &info) != 0
                || ! S_ISDIR (info.st_mode))
                return std::nullopt;
            return FileIdentity { info.st_dev, info.st_ino };
        }

        /** The path with every link and ".." resolved; empty when it leads nowhere. */
        juce::String resolved (const juce::File& file)
        {
            char buffer[PATH_MAX];
            const auto path = file.getFullPathName();
            if (path.isEmpty() || ::realpath (path.toRawUTF8(), buffer) == nullptr)
                return {};
            return juce::String::fromUTF8 (buffer);
        }

        /** Where what the descriptor was opened on is now, as the system tells it; empty when
            it cannot tell. */
        juce::String openedPath (int descriptor)
        {
            char buffer[PATH_MAX];
            const auto link = "/proc/self/fd/" + std::to_string (descriptor);
            const auto length = ::readlink (link.c_str(), buffer, sizeof (buffer));
            // A length that fills the buffer may have been cut, and a pipe or socket gives a text
            // without a leading slash; neither is a usable path.
            if (length <= 0 || (size_t) length >= sizeof (buffer) || buffer[0] != '/')
                return {};
            return juce::String::fromUTF8 (buffer, (int) length);
        }

        bool liesIn (const juce::String& real, const std::vector<juce::String>& roots)
        {
            if (real.isEmpty())
                return false;
            for (const auto& root : roots)
                if (real == root || root == "/" || real.startsWith (root + "/"))
                    return true;
            return false;
        }

        std::optional<FileIdentity> identityOfOpened (int descriptor)
        {
            struct stat info {};
            if (descriptor < 0 || ::fstat (descriptor, &info) != 0)
                return std::nullopt;
            return FileIdentity { info.st_dev, info.st_ino };
        }
    }

    // Follows links and, unlike folderIdentity, accepts an entry of any type.
    std::optional<FileIdentity> identityOf (const juce::File& file)
    {
        struct stat info {};
        if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;
        return FileIdentity { info.st_dev, info.st_ino };
    }

    bool WalkedFolders::enterRoot (const juce::File& root)
    {
        const auto id = folderIdentity (root);
        if (! id)
            return false;

        const auto real = resolved (root);
        // A root reached through a link has two chains of parents, and both are recorded: for
        // /home/u/p leading to /data/p these are /home/u, /home and /, then /data and /.
        juce::Array<juce::File> paths { root };
        if (real.isNotEmpty())
            paths.add (juce::File::createFileWithoutCheckingPath (real));
        for (const auto& path : paths)
        {
            for (auto above = path.getParentDirectory();; above = above.getParentDirectory())
            {
                if (const auto aboveId = folderIdentity (above))
                    aboveRoots.insert (*aboveId);
                // The top folder is its own parent, so the loop ends there, after recording it.
                if (above.getParentDirectory() == above)
                    break;
            }
        }
        if (real.isNotEmpty())
            realRoots.push_back (real);

        // A root may hold an earlier one (a search path of /usr/lib after /usr/lib/vst):
        // it is walked all the same, only not again from inside.
        return entered.insert (*id).second;
    }

    bool WalkedFolders::enter (const juce::File& folder)
    {
        const auto id = folderIdentity (folder);
        return id && enter (*id);
    }

    bool WalkedFolders::enter (const FileIdentity& folder)
    {
        // A folder above a root is refused because a link back up to it would pull everything
        // around the root into the walk.
        return aboveRoots.count (folder) == 0 && entered.insert (folder).second;
    }

    bool WalkedFolders::leadsOutside (const juce::File& path) const
    {
        // A path that cannot be resolved, such as a dangling link, counts as outside.
        return ! liesIn (resolved (path), realRoots);
    }

    bool WalkedFolders::holdsOpened (int descriptor) const
    {
        // Asks where the opened object is now instead of resolving its path again, so a link
        // changed in the meantime cannot mislead it. An unknown place counts as not held.
        return liesIn (openedPath (descriptor), realRoots);
    }

    bool leadsInto (const juce::File& path, const juce::File& folder)
    {
        const auto pathName = path.getFullPathName(), folderName = folder.getFullPathName();
        if (! pathName.startsWithChar ('/') || ! folderName.startsWithChar ('/'))
            return false;

        std::error_code error;
        // Resolves the part that exists and tidies the rest as text, so the path need not exist
        // yet.
        const auto real = std::filesystem::weakly_canonical (pathName.toStdString(), error);
        if (error)
            return false;
        const auto realFolder = std::filesystem::weakly_canonical (folderName.toStdString(), error);
        if (error)
            return false;
        const auto relative = real.lexically_relative (realFolder);
        // Compared by whole components: for the folder /a/b, the path /a/b/c gives "c" and lies
        // inside, /a/x gives "../x" and does not. The folder itself gives "." and counts as
        // inside.
        return ! relative.empty() && *relative.begin() != "..";
    }

    namespace
    {
        // A folder waiting to be listed. The identity is the one seen at listing time, and
        // pathBelow is relative to the root of the walk, empty for the root itself.
        struct PendingFolder
        {
            juce::File file;
            juce::String pathBelow;
            FileIdentity identity;
            bool viaLink = false;
        };

        /** The folder opened as the walk entered it, or -1 when its path leads elsewhere by now
            (or, reached through a link on a walk of the folder's own files, outside). */
        int openAsEntered (const PendingFolder& folder, const WalkedFolders& walked, bool ownOnly)
        {
            // The descriptor passes to listOpenFolder, which closes it. A -1 makes that listing
            // return at once, so the walk skips this folder and goes on with the next.
            const int fd = ::open (folder.file.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0 && (identityOfOpened (fd) != folder.identity || (ownOnly && folder.viaLink && ! walked.holdsOpened (fd))))
            {
                ::close (fd);
                return -1;
            }
            return fd;
        }

        void walkBelow (const juce::File& folder, bool ownOnly, const std::function<bool (const WalkedFile&)>& visit)
        {
            WalkedFolders walked;
            const auto rootIdentity = folderIdentity (folder);
            if (! rootIdentity || ! walked.enterRoot (folder))
                return;

            // Nearest first, without recursion: a deep tree costs no stack.
            std::deque<PendingFolder> pending { { folder, {}, *rootIdentity } };
            while (! pending.empty())
            {
                const auto current = pending.front();
                pending.pop_front();

                // Gathered first and entered after the listing, in sorted order, so the system's
                // listing order does not decide which of two paths to one folder is walked.
                std::vector<PendingFolder> subFolders;
                bool goOn = true;
                const auto prefix = current.pathBelow.isEmpty() ? juce::String() : current.pathBelow + "/";
                listOpenFolder (openAsEntered (current, walked, ownOnly), current.file, [&] (const FolderEntry& entry)
                {
                    // Only a link can lead out: what lies in a folder of the walk is inside it.
                    if (ownOnly && entry.isLink && walked.leadsOutside (entry.file))
                        return true;
                    if (entry.isFolder)
                        subFolders.push_back ({ entry.file, prefix + entry.name, entry.identity, entry.isLink });
                    else
                        goOn = visit ({ entry.file, prefix + entry.name, current.identity, entry.isLink });
                    return goOn;
                });
                // A visitor's false ends the whole walk, not just this folder.
                if (! goOn)
                    return;

                std::sort (subFolders.begin(), subFolders.end(), [] (const PendingFolder& a, const PendingFolder& b) { return a.file < b.file; });
                for (auto& sub : subFolders)
                    if (walked.enter (sub.identity))
                        pending.push_back (std::move (sub));
            }
        }

        std::function<bool (const WalkedFile&)> byPath (const std::function<bool (const juce::File&)>& visit)
        {
            // Holds only a reference to visit, so the wrapper must not outlive it; the callers
            // here use it up within their own call.
            return [&visit] (const WalkedFile& file) { return visit (file.file); };
        }
    }

    void forEachFileBelow (const juce::File& folder, const std::function<bool (const juce::File&)>& visit)
    {
        walkBelow (folder, false, byPath (visit));
    }

    void forEachOwnFileBelow (const juce::File& folder, const std::function<bool (const juce::File&)>& visit)
    {
        walkBelow (folder, true, byPath (visit));
    }

    void forEachOwnWalkedFileBelow (const juce::File& folder, const std::function<bool (const WalkedFile&)>& visit)
    {
        walkBelow (folder, true, visit);
    }

    WalkedFileOpener::WalkedFileOpener (const juce::File& root)
    {
        // Sets the real root that holdsOpened compares with. If the root cannot be entered the
        // list stays empty, and open then refuses every link.
        walked.enterRoot (root);
    }

    WalkedFileOpener::~WalkedFileOpener()
    {
        if (heldFolder >= 0)
            ::close (heldFolder);
    }

    int WalkedFileOpener::open (const WalkedFile& file)
    {
        // The last folder stays open, so consecutive files of one folder share a single opening.
        // Files in mixed order still work but reopen folders each time.
        if (heldFolder < 0 || heldIdentity != file.folder)
        {
            if (heldFolder >= 0)
                ::close (heldFolder);
            heldFolder = ::open (file.file.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            heldIdentity = file.folder;
            // The path may lead to a different folder since the walk, so the opened one must match
            // the recorded identity. After a mismatch nothing is held, and the next call tries
            // again.
            if (heldFolder >= 0 && identityOfOpened (heldFolder) != file.folder)
            {
                ::close (heldFolder);
                heldFolder = -1;
            }
        }
        if (heldFolder < 0)
            return -1;

        const int fd = openRegularFileIn (heldFolder, file.file.getFileName(), file.isLink);
        // A link in the right folder can still point out of the root, so its target is checked
        // once it is open. The descriptor returned is not kept here: closing it is up to the
        // caller.
        if (fd >= 0 && file.isLink && ! walked.holdsOpened (fd))
        {
            ::close (fd);
            return -1;
        }
        return fd;
    }
}
