#pragma once
#include <juce_core/juce_core.h>

// File permission changes that touch only what the caller means to change.
namespace ZB
{
    /** Adds the owner's write bit (and nothing else) to the file or folder and, when
        recursive, to everything below it. Symbolic links are not followed below the top.
        Returns false when any change failed. */
    bool makeWritableByOwner (const juce::File& fileOrFolder, bool recursive);

    /** Whether the file (or what a link leads to) was made read-only: no one may write it by
        its mode, which holds for every user including root, or this process may not. */
    bool isReadOnlyFile (const juce::File& file);
}
