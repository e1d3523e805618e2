#include "FolderWalk.h"
#include "FolderListing.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <sys/stat.h>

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
    }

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
        juce::Array<juce::File> paths { root };
        if (real.isNotEmpty())
            paths.add (juce::File::createFileWithoutCheckingPath (real));
        for (const auto& path : paths)
        {
            for (auto above = path.getParentDirectory();; above = above.getParentDirectory())
            {
                if (const auto aboveId = folderIdentity (above))
                    aboveRoots.insert (*aboveId);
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
        return id && aboveRoots.count (*id) == 0 && entered.insert (*id).second;
    }

    bool WalkedFolders::leadsOutside (const juce::File& path) const
    {
        const auto real = resolved (path);
        if (real.isEmpty())
            return true;
        for (const auto& root : realRoots)
            if (real == root || root == "/" || real.startsWith (root + "/"))
                return false;
        return true;
    }

    bool leadsInto (const juce::File& path, const juce::File& folder)
    {
        const auto pathName = path.getFullPathName(), folderName = folder.getFullPathName();
        if (! pathName.startsWithChar ('/') || ! folderName.startsWithChar ('/'))
            return false;

        std::error_code error;
        const auto real = std::filesystem::weakly_canonical (pathName.toStdString(), error);
        if (error)
            return false;
        const auto realFolder = std::filesystem::weakly_canonical (folderName.toStdString(), error);
        if (error)
            return false;
        const auto relative = real.lexically_relative (realFolder);
        return ! relative.empty() && *relative.begin() != "..";
    }

    namespace
    {
        void walkBelow (const juce::File& folder, bool ownOnly, const std::function<bool (const juce::File&)>& visit)
        {
            WalkedFolders walked;
            if (! walked.enterRoot (folder))
                return;

            // Nearest first, without recursion: a deep tree costs no stack.
            std::deque<juce::File> pending { folder };
            while (! pending.empty())
            {
                const auto current = pending.front();
                pending.pop_front();

                std::vector<juce::File> subFolders;
                bool goOn = true;
                listFolder (current, [&] (const FolderEntry& entry)
                {
                    // Only a link can lead out: what lies in a folder of the walk is inside it.
                    if (ownOnly && entry.isLink && walked.leadsOutside (entry.file))
                        return true;
                    if (entry.isFolder)
                        subFolders.push_back (entry.file);
                    else
                        goOn = visit (entry.file);
                    return goOn;
                });
                if (! goOn)
                    return;

                std::sort (subFolders.begin(), subFolders.end());
                for (const auto& sub : subFolders)
                    if (walked.enter (sub))
                        pending.push_back (sub);
            }
        }
    }

    void forEachFileBelow (const juce::File& folder, const std::function<bool (const juce::File&)>& visit)
    {
        walkBelow (folder, false, visit);
    }

    void forEachOwnFileBelow (const juce::File& folder, const std::function<bool (const juce::File&)>& visit)
    {
        walkBelow (folder, true, visit);
    }
}
