#pragma once
#include <juce_core/juce_core.h>
#include <functional>
#include <optional>

namespace ZB { class HeldFolder; }

// File-name and file-content helpers shared by the preset objects and the tree scans.
namespace ZB::Presets
{
    /** The name without a preset kind's own extension at its end (".SVNPreset",
        ".TindralSound", ".TindralPreset"); any other dot is part of the name, and so is a
        leading one. */
    juce::String withoutPresetExtension (const juce::String& name);

    /** The file's name without folder and preset extension (withoutPresetExtension). */
    juce::String presetStem (const juce::File& file);

    /** The file name + "." + extension in the folder; the name keeps any dots it has. */
    juce::File presetFileIn (const juce::File& folder, const juce::String& name, const juce::String& extension);

    /** The file a name is first saved as: the name without a preset extension at its end
        (withoutPresetExtension), made one safe name again, + "." + extension. Other dots
        stay: "Groove 1.5" is saved as "Groove 1.5." + extension. */
    juce::File presetTargetFile (const juce::File& folder, const juce::String& name, const juce::String& extension);

    /** The file a save-as writes for the file a chooser gave: the chosen name without the
        kind's extension, made one safe name (ZB::safeFileName), with the extension, in the
        chosen folder when that lies in root (or is root), else in root itself, where the
        browser lists it. Nothing when the name has no readable character (only spaces,
        dots or nothing). With inChosenFolder, tells there whether the chosen folder was
        kept (it lies in root, or is root) or root was taken in its place. */
    std::optional<juce::File> saveAsTarget (const juce::File& chosen, const juce::File& root, const juce::String& extension,
                                            bool* inChosenFolder = nullptr);

    /** The stem a listing gives a preset file whose stored name it takes for the file's
        name: the stored name made one safe file name (the file's own stem when nothing is
        left of it), less a one-character "(n)" at its end, then numbered "(1)", "(2)" ...
        while `taken` says the stem is taken. */
    juce::String listedStem (const juce::String& storedName, const juce::String& stem,
                             const std::function<bool (const juce::String&)>& taken);

    /** The bytes of a preset file with its stored ("Info") name set, written as a listing
        writes it; nothing when the bytes are no preset file. */
    std::optional<juce::MemoryBlock> withStoredName (const juce::MemoryBlock& bytes, const juce::String& name);

    /** Writes XML the way every preset file is written (declaration, CR LF, wrap at 60),
        creating missing parent folders; replaces the file only once the new text is complete. */
    bool writePresetXml (const juce::XmlElement& xml, const juce::File& file);
}

/** Whether name + "." + extension exists (file or folder) next to the file. */
bool siblingPresetFileExists (const juce::File& file, const juce::String& name, const juce::String& extension);

/** Moves the file, an entry of the held folder (its folder as a walk saw it), to name + "." +
    extension there, relative to the held folder; never replaces an existing entry. */
bool renamePresetFile (ZB::HeldFolder& folder, const juce::File& file, const juce::String& name, const juce::String& extension);

/** Sets the "Info" name of a preset file, an entry of the held folder, to the file's stem,
    read and written relative to the held folder; false, and nothing done, for a file that is
    no preset, is a link (what it leads to is another's) or could not be written. */
bool renamePresetInFile (ZB::HeldFolder& folder, const juce::File& file);
