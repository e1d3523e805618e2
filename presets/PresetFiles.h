#pragma once
#include <juce_core/juce_core.h>

// File-name and file-content helpers shared by the preset objects and the tree scans.
namespace ZB::Presets
{
    /** The file's name without folder and extension; a leading dot is part of the name. */
    juce::String presetStem (const juce::File& file);

    /** A preset name reduced to one legal file-name component: no separators, no control
        characters, not "." or "..", at most 200 bytes; fallback when nothing usable remains. */
    juce::String legalPresetFileName (const juce::String& name, const juce::String& fallback);

    /** The file name + "." + extension in the folder; the name keeps any dots it has. */
    juce::File presetFileIn (const juce::File& folder, const juce::String& name, const juce::String& extension);

    /** The file a name is first saved as: the name's own extension (after its last dot)
        replaced by the extension, as a file chooser does, or the extension appended when the
        name has no dot or nothing but dots before its last one ("..x" keeps its whole name). */
    juce::File presetTargetFile (const juce::File& folder, const juce::String& name, const juce::String& extension);

    /** Writes XML the way every preset file is written (declaration, CR LF, wrap at 60),
        creating missing parent folders; replaces the file only once the new text is complete. */
    bool writePresetXml (const juce::XmlElement& xml, const juce::File& file);
}

/** Whether name + "." + extension exists (file or folder) next to the file. */
bool siblingPresetFileExists (const juce::File& file, const juce::String& name, const juce::String& extension);

/** Moves the file to name + "." + extension in its folder; never replaces an existing entry. */
bool renamePresetFile (const juce::File& file, const juce::String& name, const juce::String& extension);

/** Sets the "Info" name of a preset file to the file's stem; does nothing to a file that is no preset. */
void renamePresetInFile (const juce::File& file);
