#pragma once
#include <juce_core/juce_core.h>

// File permission changes that touch only what the caller means to change.
namespace ZB
{
    /** Adds the owner's write bit (and nothing else) to the file or folder and, when
        recursive, to everything below it. Symbolic links are not followed below the top.
        Returns false when any change failed. */
    bool makeWritableByOwner (const juce::File& fileOrFolder, bool recursive);
}
