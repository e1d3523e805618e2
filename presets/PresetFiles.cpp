/*
 * Turns preset names into file paths and stored names, and carries out the writes and renames that
 * go with them. The naming functions compute without writing, and all build their paths through
 * one function that appends the extension, so dots in a name survive. Content changes are
 * completed in memory before the file is replaced. The functions at the end work on entries of a
 * held folder by name alone, so they act in that folder even if its path has since come to lead
 * elsewhere.
 */
#include "PresetFiles.h"
#include "PresetTexts.h"
#include "platform/FileNames.h"
#include "platform/HeldFolder.h"
#include "platform/SafeXml.h"
#include <cstdio>
#include <filesystem>

namespace ZB::Presets
{
    juce::String withoutPresetExtension (const juce::String& name)
    {
        // Made once: a listing asks this of every preset file.
        static const juce::String suffixes[] = { juce::String (".") + Texts::patternExtension,
                                                 juce::String (".") + Texts::soundExtension,
                                                 juce::String (".") + Texts::baseExtension };
        for (const auto& suffix : suffixes)
        {
            // The length test keeps a file called just ".SVNPreset" from ending up with no name.
            // One extension is removed at most: "A.SVNPreset.TindralSound" becomes "A.SVNPreset".
            if (name.endsWith (suffix) && name.length() > suffix.length())
                return name.dropLastCharacters (suffix.length());
        }
        return name;
    }

    juce::String presetStem (const juce::File& file)
    {
        return withoutPresetExtension (file.getFileName());
    }

    juce::File presetFileIn (const juce::File& folder, const juce::String& name, const juce::String& extension)
    {
        return ZB::childOf (folder, name + "." + extension);
    }

    juce::File presetTargetFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
    {
        const auto stem = withoutPresetExtension (name);
        // A name without a preset extension is used as it stands, so the caller must pass one that
        // is already safe. Cutting an extension exposes a new end, which is why the stem is made
        // safe again.
        return presetFileIn (folder, stem == name ? name : ZB::safeFileName (stem, name), extension);
    }

    std::optional<juce::File> saveAsTarget (const juce::File& chosen, const juce::File& root, const juce::String& extension,
                                            bool* inChosenFolder)
    {
        if (inChosenFolder != nullptr)
            *inChosenFolder = false;
        auto name = chosen.getFileName();
        // Removes this kind's extension only; another kind's ending is treated as part of the
        // chosen name.
        if (name.endsWith ("." + extension))
            name = name.dropLastCharacters (extension.length() + 1);

        // The empty fallback lets a name with nothing usable in it be recognised and refused,
        // where other callers would put a default.
        const auto safe = ZB::safeFileName (name, {});
        if (safe.isEmpty())
            return std::nullopt;

        // Where the chosen folder really is ("..", links resolved), said again from root, so
        // the file's path reads as the browser's own paths do.
        auto folder = root;
        std::error_code error;
        const auto resolvedRoot = std::filesystem::weakly_canonical (root.getFullPathName().toStdString(), error);
        const auto chosenFolder = chosen.getParentDirectory().getFullPathName();
        if (! error && juce::File::isAbsolutePath (chosenFolder) && ! chosenFolder.startsWithChar ('~'))
        {
            const auto resolved = std::filesystem::weakly_canonical (chosenFolder.toStdString(), error);
            const auto relative = resolved.lexically_relative (resolvedRoot);
            // With root /p/User, a chosen /p/User/A/../B resolves to "B" and is kept as root/B. A
            // chosen /p/Other gives "../Other", so root is used. Choosing root itself gives ".",
            // which adds no part but still counts as kept.
            if (! error && ! relative.empty() && *relative.begin() != "..")
            {
                for (const auto& part : relative)
                    if (part != ".")
                        folder = ZB::childOf (folder, juce::String (part.string()));
                if (inChosenFolder != nullptr)
                    *inChosenFolder = true;
            }
        }
        return presetFileIn (folder, safe, extension);
    }

    juce::String listedStem (const juce::String& storedName, const juce::String& stem,
                             const std::function<bool (const juce::String&)>& taken)
    {
        const auto safe = ZB::safeFileName (storedName, stem);
        // A one-character number in parentheses is dropped ("Song (2)" numbers on from
        // "Song "), a longer one stays part of the name ("Song (12)(1)").
        auto base = safe;
        // In "Song (2)" the parentheses stand at 5 and 7, two apart, so the last three characters
        // go. In "Song (12)" they are three apart and the name stays whole.
        if (safe.endsWithChar (')') && safe.containsChar ('(') && safe.containsAnyOf ("1234567890")
            && safe.lastIndexOfChar (')') == safe.lastIndexOfChar ('(') + 2)
            base = safe.length() <= 3 ? juce::String() : safe.substring (0, safe.length() - 3);
        // A name that is nothing but "(2)" would leave an empty base, so it is kept whole.
        if (base.trim().isEmpty())
            base = safe;

        auto candidate = base;
        // The plain base is tried first and numbers follow only if it is taken. The loop ends when
        // `taken` says no, so it must do so for some number.
        for (int n = 1; taken (candidate); ++n)
            candidate = base + "(" + juce::String (n) + ")";
        return candidate;
    }

    std::optional<juce::MemoryBlock> withStoredName (const juce::MemoryBlock& bytes, const juce::String& name)
    {
        auto xml = ZB::SafeXml::parseFileBytes (bytes);
        if (xml == nullptr || xml->getTagName() != Texts::rootType)
            return std::nullopt;
        auto* info = xml->getChildByName (Texts::headerChild);
        if (info == nullptr)
            return std::nullopt;

        // Adds the attribute or overwrites it; the other elements and attributes are written back
        // as parsed.
        info->setAttribute (Texts::nameKey, name);
        juce::MemoryOutputStream text;
        xml->writeTo (text, juce::XmlElement::TextFormat());
        return text.getMemoryBlock();
    }

    bool writePresetXml (const juce::XmlElement& xml, const juce::File& file)
    {
        // Through our own temporary sibling: the framework's writer names its temporary file
        // after the target, and a name starting with '~' would put it in the working folder.
        juce::MemoryOutputStream text;
        xml.writeTo (text, juce::XmlElement::TextFormat());
        return ZB::replaceFileContent (file, text.getData(), text.getDataSize());
    }
}

bool siblingPresetFileExists (const juce::File& file, const juce::String& name, const juce::String& extension)
{
    return ZB::Presets::presetFileIn (file.getParentDirectory(), name, extension).exists();
}

bool renamePresetFile (ZB::HeldFolder& folder, const juce::File& file, const juce::String& name, const juce::String& extension)
{
    const auto target = ZB::Presets::presetFileIn (file.getParentDirectory(), name, extension);
    // Keeping the same name is no move: renameEntry would find the file itself in the way, so
    // success here means that the entry is still there.
    if (target == file)
        return folder.hasEntry (file.getFileName());
    return folder.renameEntry (file.getFileName(), target.getFileName());
}

bool renamePresetInFile (ZB::HeldFolder& folder, const juce::File& file)
{
    const auto bytes = folder.readEntry (file.getFileName(), ZB::SafeXml::defaultLimits.maxBytes);
    // Each step runs only if the one before gave something, so a file that is unreadable, too
    // large or no preset is left as it was. "Beat.SVNPreset" gets the stored name "Beat".
    const auto renamed = bytes ? ZB::Presets::withStoredName (*bytes, ZB::Presets::presetStem (file)) : std::nullopt;
    return renamed && folder.replaceEntry (file.getFileName(), renamed->getData(), renamed->getSize());
}
