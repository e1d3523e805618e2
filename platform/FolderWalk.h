#pragma once
#include <juce_core/juce_core.h>
#include <functional>
#include <set>
#include <sys/types.h>
#include <utility>

// A walk down a folder tree that follows links (preset folders, plug-in folders) enters each
// real folder once, known by device and inode whatever path led there: two links back into a
// folder (`ln -s . a; ln -s . b`) would otherwise make its paths endless (a/b/a/...), and a
// link to a sibling folder would show that folder's files twice. The framework's recursive
// directory iterator follows links without such a note.
namespace ZB
{
    /** The real folders one walk has entered. */
    class WalkedFolders
    {
    public:
        /** True the first time a path leads to this real folder; false when it was entered
            before, is no folder or cannot be looked at. */
        bool enter (const juce::File& folder);

    private:
        std::set<std::pair<dev_t, ino_t>> entered;
    };

    /** Calls `visit` with each file below the folder, however deep, entering each real folder
        once. Folder by folder nearest first (a sub-folder's files come after all those one
        level up), sub-folders in name order, so that a folder that links also lead to is
        found by its shortest path. `visit` returns false to end the walk. */
    void forEachFileBelow (const juce::File& folder, const std::function<bool (const juce::File&)>& visit);
}
