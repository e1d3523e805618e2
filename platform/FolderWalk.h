#pragma once
#include "FolderListing.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <optional>
#include <set>
#include <vector>

// A walk down a folder tree that follows links (preset folders, plug-in folders) keeps to
// the folder it began at and enters each real folder once, known by device and inode
// whatever path led there: two links back into a folder (`ln -s . a; ln -s . b`) would
// otherwise make its paths endless (a/b/a/...), a link to a sibling folder would show that
// folder's files twice, and a link to a folder that holds the root ("..", "/") would lead
// the walk out over everything beside it, for "/" the whole machine. The framework's
// recursive directory iterator follows links without such a note.
namespace ZB
{
    /** What the path leads to, links followed; nothing when it leads nowhere. */
    std::optional<FileIdentity> identityOf (const juce::File& file);

    /** Whether what the path leads to, every link and ".." resolved, is what the folder leads
        to or lies below it. A path that is not there yet (a file about to be written) counts
        by the nearest folder above it that is, its own name added; a path that cannot be
        resolved (a loop of links, a folder that may not be looked in) lies nowhere. */
    bool leadsInto (const juce::File& path, const juce::File& folder);

    /** The real folders one walk has entered, and the folders above its roots. */
    class WalkedFolders
    {
    public:
        /** Begins a walk at a root and enters it (false when it was entered before, is no
            folder or cannot be looked at). The folders that hold it, by its path as given and
            as resolved, are never entered after this: a link to one of them is not followed. */
        bool enterRoot (const juce::File& root);

        /** True the first time a path leads to this real folder; false when it was entered
            before, holds a root, is no folder or cannot be looked at. */
        bool enter (const juce::File& folder);
        /** As above, for the folder known by its identity. */
        bool enter (const FileIdentity& folder);

        /** Whether what the path leads to (links resolved) lies outside every root: a file or
            folder reached through a link that leads elsewhere, or nowhere. Such files are
            another's: the walk lists and reads them, never renames or writes them. */
        bool leadsOutside (const juce::File& path) const;

        /** Whether what the descriptor was opened on lies inside a root, wherever its path
            leads by now. */
        bool holdsOpened (int descriptor) const;

    private:
        std::set<FileIdentity> entered, aboveRoots;
        std::vector<juce::String> realRoots;
    };

    /** Calls `visit` with each file below the folder, however deep, entering each real folder
        once and none that holds the folder. Folder by folder nearest first (a sub-folder's
        files come after all those one level up), sub-folders in name order, so that a folder
        that links also lead to is found by its shortest path. Each folder is listed as it was
        entered: one swapped for another since (a link put in its place) is passed by. `visit`
        returns false to end the walk. */
    void forEachFileBelow (const juce::File& folder, const std::function<bool (const juce::File&)>& visit);

    /** As forEachFileBelow, but only what is the folder's own: a link (to a file or a folder)
        that leads out of the folder, or nowhere, is passed by, so that nothing another program
        keeps elsewhere is reached through it. Links that stay inside are followed as above. */
    void forEachOwnFileBelow (const juce::File& folder, const std::function<bool (const juce::File&)>& visit);

    /** A file as a walk found it, kept to be opened later through the folder the walk entered. */
    struct WalkedFile
    {
        /** The path as the walk reached it. */
        juce::File file;
        /** Its names below the walk's folder, joined by "/". */
        juce::String pathBelow;
        /** The folder that holds it, as the walk entered it. */
        FileIdentity folder {};
        /** A link (for a walk of a folder's own files, one that stayed inside as it was listed). */
        bool isLink = false;
    };

    /** As forEachOwnFileBelow, each file as a WalkedFile (pipes and other entries that are no
        regular file are visited too, as there). */
    void forEachOwnWalkedFileBelow (const juce::File& folder, const std::function<bool (const WalkedFile&)>& visit);

    /** Opens files a walk of a folder's own files found, through the folders the walk entered,
        so that no swap of a path since the walk leads a read elsewhere. Holds one folder open
        at a time (the last file's), and nothing once it is gone. */
    class WalkedFileOpener
    {
    public:
        /** For files of the walk that began at this folder. */
        explicit WalkedFileOpener (const juce::File& root);
        ~WalkedFileOpener();

        WalkedFileOpener (const WalkedFileOpener&) = delete;
        WalkedFileOpener& operator= (const WalkedFileOpener&) = delete;

        /** A read-only descriptor as openRegularFile gives one, or -1: the file's folder must
            still be the one the walk entered; the entry is opened in that folder without
            following a link, unless the walk found a link there, which must then still lead
            to a file inside the root. The caller closes it. */
        int open (const WalkedFile& file);

    private:
        WalkedFolders walked;
        int heldFolder = -1;
        FileIdentity heldIdentity {};
    };
}
