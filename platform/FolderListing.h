#pragma once
#include <juce_core/juce_core.h>
#include <functional>
#include <sys/types.h>
#include <utility>

// A folder's entries as a listing of thousands needs them, read straight from the system:
// the framework's directory iterator looks at each entry several times (type, hidden flag,
// size, times, access) and parses a full path for each, which in a large preset folder costs
// more than reading the files' headers.
namespace ZB
{
    /** A file or folder as the system knows it: device and inode. */
    using FileIdentity = std::pair<dev_t, ino_t>;

    /** One entry of a folder. */
    struct FolderEntry
    {
        juce::String name;
        /** The folder's path joined with the name, taken literally. */
        juce::File file;
        /** A folder, or a link that leads to one. */
        bool isFolder = false;
        /** A symbolic link (to a folder, a file or nowhere). */
        bool isLink = false;
        /** For a folder, the one it is (for a link, the one it led to as it was listed). */
        FileIdentity identity {};
    };

    /** Calls visit with each entry of the folder but "." and "..", hidden ones included, in
        the order the system lists them; visit returns false to end the listing. The type of
        a folder, a regular file or a link comes from the listing itself; a link is looked at
        once, following it, and an entry of unknown type once more without. False when the
        folder cannot be listed. */
    bool listFolder (const juce::File& folder, const std::function<bool (const FolderEntry&)>& visit);

    /** As listFolder, for a folder already open (the descriptor is taken and closed at the
        end): what is listed is what was opened, whatever its path leads to by then. */
    bool listOpenFolder (int descriptor, const juce::File& folder, const std::function<bool (const FolderEntry&)>& visit);
}
