#include "FolderWalk.h"
#include <algorithm>
#include <deque>
#include <sys/stat.h>
#include <vector>

namespace ZB
{
    bool WalkedFolders::enter (const juce::File& folder)
    {
        struct stat info {};
        if (folder.getFullPathName().isEmpty() || ::stat (folder.getFullPathName().toRawUTF8(), &info) != 0
            || ! S_ISDIR (info.st_mode))
            return false;
        return entered.insert ({ info.st_dev, info.st_ino }).second;
    }

    void forEachFileBelow (const juce::File& folder, const std::function<bool (const juce::File&)>& visit)
    {
        WalkedFolders walked;
        if (! walked.enter (folder))
            return;

        // Nearest first, without recursion: a deep tree costs no stack.
        std::deque<juce::File> pending { folder };
        while (! pending.empty())
        {
            const auto current = pending.front();
            pending.pop_front();

            std::vector<juce::File> subFolders;
            for (const auto& entry : juce::RangedDirectoryIterator (current, false, "*", juce::File::findFilesAndDirectories))
            {
                if (entry.isDirectory())
                    subFolders.push_back (entry.getFile());
                else if (! visit (entry.getFile()))
                    return;
            }

            std::sort (subFolders.begin(), subFolders.end());
            for (const auto& sub : subFolders)
                if (walked.enter (sub))
                    pending.push_back (sub);
        }
    }
}
