#pragma once
#include <juce_core/juce_core.h>

// A favourite is a copy of a preset file in the favourites folder, under the file's own
// name. A copy may hold the only saved form of some work (a favourite loaded, edited and
// saved), so none of these ever deletes a copy whose bytes are nowhere else.
//
// Presets of the same file name, or of the same stored name, may lie in different folders
// ("Song A/Groove" and "Song B/Groove"), so a copy's name does not tell which one it stands
// for: a small record beside the favourites folder keeps the file each copy was starred
// from, and what that file was (device and inode), so that it is known again once renamed.
namespace ZB::Presets::Favourites
{
    /** The largest file a star copies: what the input guard would read as a preset. */
    juce::int64 maxCopyBytes();

    /** The record of origins: a hidden file beside the favourites folder, named after it. */
    juce::File originsFile (const juce::File& favouritesFolder);

    /** The file name a star gives the copy of a preset file, one no other favourite has: for
        a preset a listing renames after its stored name (not read-only by its header), the
        name a listing of the favourites would give the copy (the stored name; made one safe
        file name and numbered as the listing does when it can be no file name or is taken),
        and the copy's stored name is then that name too; for any other, its file's name
        (numbered when taken). A listing leaves such a copy as it is, so the copy stays where
        the star looks for it. */
    juce::String copyNameFor (const juce::File& preset, const juce::File& favouritesFolder);

    /** The copy in the favourites folder that stands for the preset file: the file itself
        when it lies there; the copy recorded as starred from it, when that is there; a copy
        under the preset's file name that has no record (starred before records were kept);
        else the file a star would make (copyNameFor), there or not. */
    juce::File copyOf (const juce::File& preset, const juce::File& favouritesFolder);

    /** Stars a preset file: copies it into the favourites folder (copyOf; its stored name
        set to the copy's when copyNameFor says so) and records where it came from. Only a
        regular file of at most maxCopyBytes is copied (a device, a pipe or a huge file is
        refused, false, without reading it). A copy that stands for it and holds other work is
        first kept in the user folder. True also when the file is already that favourite. */
    bool add (const juce::File& preset, const juce::File& favouritesFolder, const juce::File& userFolder);

    /** Un-stars: the copy goes from the favourites folder. When `original` (the preset the
        copy stands for, may be empty) does not hold the same work (its bytes, or those its
        star gives the copy), the copy is moved into the user folder instead: to `original`
        when that is a missing file there (not one a link there leads out to, which is
        another's folder) that was not renamed or moved (see below), else under its own name,
        numbered "(k)" when taken. An original renamed or moved outside the program since its
        star (the file it was, in its folder or below the user folder) that holds the same
        work keeps it: nothing is written. Returns the file that now holds the work:
        `original` (or where it went), the moved copy, or an empty file when there was no copy. */
    juce::File remove (const juce::File& copy, const juce::File& original, const juce::File& userFolder);

    /** After a preset file was saved: the favourite that stands for it becomes the same file. */
    void follow (const juce::File& saved, const juce::File& favouritesFolder, const juce::File& userFolder);

    /** The file a copy stands for: the one recorded when it was starred; for a copy without
        a record (starred before records were kept, or renamed since), the only file of its
        name in the user folder or below, the copy itself not counted. None when there is
        no such file or several: then nobody can tell which one it is. */
    juce::File originOf (const juce::File& copy, const juce::File& userFolder);

    /** Whether the favourites folder holds a copy that stands for the preset file (copyOf):
        the file is that copy, or the copy was starred from it, or the copy has no record
        (then its name is all there is to go by). */
    bool isStarred (const juce::File& preset, const juce::File& favouritesFolder);

    /** The files of exactly that name in the folder or below it, in path order, each real
        file once: each real folder is looked in once, however many links lead to it, and
        none that holds the folder. */
    juce::Array<juce::File> findNamed (const juce::File& folder, const juce::String& fileName);
}
