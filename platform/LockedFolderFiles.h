#pragma once
#include "SettingsFiles.h"

// What a program does with the files of a folder it holds a lock on (FolderLock), through the
// lock's own descriptor: the folder the lock was taken on, wherever it has been moved since,
// whatever its old path names now. A link in it is never followed for a write or a removal.
namespace ZB
{
    /** Where the folder the lock holds is now (it may have been moved or renamed); no file
        when the lock holds none or the folder was removed. */
    juce::File currentPathOf (const FolderLock& lock);

    /** What copyMissingFiles could not copy, by name: what it may not carry (no regular file
        nor link, larger than maxBytes, unreadable), and what the folder `to` took no write of
        (read-only, full), which a later try may carry. */
    struct MissingFiles
    {
        juce::StringArray refused, unwritten;
    };

    /** Copies each named entry of the folder `from` holds into the folder `to` holds, where
        that has none of the name (nothing there is replaced, a link of the name included).
        A link is copied as the link, leading where it leads (nothing is read or written
        through it); a file is read as a regular file of at most maxBytes, and written whole
        or not at all. A name `from` lacks is no failure. */
    MissingFiles copyMissingFiles (const FolderLock& from, const FolderLock& to, const juce::StringArray& names,
                                   juce::int64 maxBytes);

    /** Whether a name is one the framework gives the file it writes before it moves it over
        the target (a juce::TemporaryFile of it): the target's name without its extension,
        "_temp", up to eight lowercase hex digits (a number added when that name was taken),
        the target's extension. */
    bool isTemporaryFileNameOf (const juce::String& name, const juce::File& target);

    /** Removes from the folder the lock holds the temporary files of writes of the target
        that were never moved into place (the program was killed while it wrote): regular
        files of that exact name pattern only, never a link or a folder. Only the holder of
        the lock writes the target, so while it holds the lock, no other writer has one
        under way. Returns how many went. */
    int removeTemporaryFilesOf (const FolderLock& lock, const juce::File& target);
}
