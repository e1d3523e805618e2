#pragma once
#include "FolderWalk.h"
#include <juce_core/juce_core.h>
#include <optional>

// A rename or rewrite inside a folder that a walk listed a while ago. By then the path may
// lead elsewhere: a folder replaced by a link to another's folder would have the rename act
// there. The folder is opened once, checked for what it is (the folder the walk entered,
// lying inside the walk's root, both told by device and inode, not by name), and every
// change is made relative to that open folder, so a swap of a path afterwards cannot lead
// the change out.
namespace ZB
{
    /** The system calls through which every held folder moves and syncs its entries. A test
        puts others in their place (a file system that refuses the no-replace rename, one that
        records what was synced before it was moved) while no folder is held elsewhere, and
        puts these back. */
    struct HeldFolderCalls
    {
        /** renameat2 with RENAME_NOREPLACE, both names in the folder. */
        int (*renameNoReplace) (int folder, const char* from, const char* to);
        /** renameat, both names in the folder: replaces what has the new name. */
        int (*renameOver) (int folder, const char* from, const char* to);
        /** fsync of an open file. */
        int (*sync) (int file);
    };

    /** The calls in use: the system's own unless a test has put others in place. */
    HeldFolderCalls& heldFolderCalls();

    class HeldFolder
    {
    public:
        /** Opens the folder at the path (links on the way followed) and holds it when what was
            opened is the expected folder (when one is given) and lies inside root or is root,
            found by going up from the opened folder itself. */
        HeldFolder (const juce::File& folder, std::optional<FileIdentity> expected, const juce::File& root);
        ~HeldFolder();

        HeldFolder (const HeldFolder&) = delete;
        HeldFolder& operator= (const HeldFolder&) = delete;

        bool isHeld() const noexcept { return descriptor >= 0; }

        /** Whether an entry of that name is there (a link counts as itself). */
        bool hasEntry (const juce::String& name) const;

        /** Moves the entry (a link as a link) to the new name in the same folder; never
            replaces an entry that is there. */
        bool renameEntry (const juce::String& from, const juce::String& to);

        /** The whole content of the entry when it is a regular file (not a link) of at most
            maxBytes. */
        std::optional<juce::MemoryBlock> readEntry (const juce::String& name, juce::int64 maxBytes) const;

        /** Replaces the whole content of the entry, a regular file that is no link: the bytes
            go to a hidden entry of the folder first, which is then moved over it, so a reader
            sees the old bytes or the new. Its permissions stay. */
        bool replaceEntry (const juce::String& name, const void* data, size_t size);

    private:
        int descriptor = -1;
    };
}
