#pragma once
#include <juce_core/juce_core.h>
#include <optional>

// Replacing the whole content of a small settings file that may be a symbolic link: a user
// who keeps the file elsewhere (in a synced folder, say) and links it in expects the link to
// stay and what it leads to to change.
namespace ZB
{
    /** The file a write of this one reaches: the file itself, or where its symbolic links lead,
        followed to the end (also to a target that does not exist yet). Nothing when the links
        go round in a loop. */
    std::optional<juce::File> followLinks (const juce::File& file);

    enum class Replacement
    {
        written,
        notRegular,  // what the path leads to is there but is no regular file (see isRegularFile): left as it is
        notWritable  // the file may not be written (read-only), or its folder is missing or takes no new file
    };

    /** Replaces the whole content of the file with the bytes (as replaceFileContent does, so a
        reader sees the old bytes or the new, never a part), written through its links: a link
        stays, and what it leads to gets the bytes and keeps its permissions. No folder is
        made for a link's target. */
    Replacement replaceThroughLinks (const juce::File& file, const void* data, size_t size);
}
