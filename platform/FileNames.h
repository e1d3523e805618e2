#pragma once
#include <juce_core/juce_core.h>

// File and folder names made from text that came from outside the program: a typed or saved
// preset name, a preset's file name in a plug-in state, a plug-in maker's or product's name.
namespace ZB
{
    /** The longest name safeFileName gives, in UTF-8 bytes: room for "(n)" and an extension
        within the usual 255-byte limit of one path component. */
    inline constexpr int maxFileNameBytes = 200;

    /** One readable file or folder name from any text: separators ('/', '\') and control
        characters become '_'; spaces and dots are dropped at both ends (a leading dot hides a
        file, and "." or ".." would name a folder we did not mean); the result is cut to
        maxFileNameBytes at a character boundary. Gives fallback when nothing is left.
        A leading '~' stays an ordinary character: join the name with childOf. */
    juce::String safeFileName (const juce::String& text, const juce::String& fallback);

    /** The entry of that name in the folder, the name taken literally. The framework's
        getChildFile, getSiblingFile and withFileExtension read a name that starts with '~'
        as a home folder, so names from outside never go through them. An empty folder gives
        an empty file. */
    juce::File childOf (const juce::File& folder, const juce::String& name);

    /** Copies a regular file of at most maxBytes (a symbolic link to one counts) over the
        target, which is replaced only once the whole copy is written. Devices, pipes,
        folders and larger files are refused (false) without reading them. */
    bool copyRegularFile (const juce::File& source, const juce::File& target, juce::int64 maxBytes);

    /** Writes the bytes to a hidden sibling and then moves it over the target, so the target
        is either the old file or the whole new one. The sibling is named literally (the
        framework's temporary files go through getChildFile). False when anything failed. */
    bool replaceFileContent (const juce::File& target, const void* data, size_t size);

    /** Whether the file lies in the folder or below it, by path (".." already resolved). */
    bool isInsideFolder (const juce::File& file, const juce::File& folder);
}
