#pragma once
#include <juce_core/juce_core.h>

// A favourite is a copy of a preset file in the favourites folder, under the file's own
// name. A copy may hold the only saved form of some work (a favourite loaded, edited and
// saved), so none of these ever deletes a copy whose bytes are nowhere else.
namespace ZB::Presets::Favourites
{
    /** The largest file a star copies: what the input guard would read as a preset. */
    juce::int64 maxCopyBytes();

    /** Stars a preset file: copies it into the favourites folder under its own name. Only a
        regular file of at most maxCopyBytes is copied (a device, a pipe or a huge file is
        refused, false, without reading it). A different favourite of that name is first
        kept in the user folder. True also when the file is already that favourite. */
    bool add (const juce::File& preset, const juce::File& favouritesFolder, const juce::File& userFolder);

    /** Un-stars: the copy goes from the favourites folder. When `original` (the preset the
        copy stands for, may be empty) does not hold the same bytes, the copy is moved into
        the user folder instead: to `original` when that is a missing file there, else under
        its own name, numbered "(k)" when taken. Returns the file that now holds the work:
        `original`, the moved copy, or an empty file when there was no copy. */
    juce::File remove (const juce::File& copy, const juce::File& original, const juce::File& userFolder);

    /** After a preset file was saved: a favourite of the same name becomes the same file. */
    void follow (const juce::File& saved, const juce::File& favouritesFolder);

    /** The first file of exactly that name in the folder or below it (path order), or none. */
    juce::File findNamed (const juce::File& folder, const juce::String& fileName);
}
