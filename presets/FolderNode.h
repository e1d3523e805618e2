#pragma once
#include "platform/FolderWalk.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

namespace ZB::Presets
{
    /** Asked during a scan; true ends the scan early. */
    using StopFunction = std::function<bool()>;

    /** One scanned file or folder: a folder's children are its matching files and all its
        sub-folders, each scanned in turn, sorted by name (names that differ only in a
        closing time signature, "Short Strings (7-8)", in the time-signature selector's
        order). Each real folder is entered once per walk, however many links lead to it
        (a link loop ends there), and a link to a folder that holds the scanned one is not
        followed (ZB::WalkedFolders). */
    struct FolderNode
    {
        juce::File folder;
        juce::String wildcard;
        std::vector<FolderNode> children;
        /** As the scan found it: a folder (or a link to one) that was scanned. */
        bool isFolder = false;
        /** Reached through a link that leads out of the scanned folder: another's file or
            folder, to be listed and read, never renamed or rewritten. */
        bool outside = false;
        /** A scanned folder as the scan found it (device and inode), so that what is done
            in it later is done in that folder, not in whatever its path leads to by then. */
        std::optional<ZB::FileIdentity> identity;

        FolderNode() = default;
        /** Scans at once. The stop function is asked while the folders are listed, at most
            once a millisecond (it may pause), and a stop keeps what was listed so far. */
        FolderNode (const juce::File& folder, const juce::String& wildcard, const StopFunction& stop = {});

        void rescan (const StopFunction& stop = {});

    private:
        struct Walk;
        FolderNode (const juce::File& folder, const juce::String& wildcard, bool outside, Walk& walk);
        void rescan (Walk& walk);
    };
}
