#include "Favourites.h"
#include "PresetFiles.h"
#include "platform/FileNames.h"
#include "platform/SafeXml.h"

namespace ZB::Presets::Favourites
{
    namespace
    {
        bool sameBytes (const juce::File& a, const juce::File& b)
        {
            return a.existsAsFile() && b.existsAsFile() && a.getSize() == b.getSize()
                && a.getSize() <= maxCopyBytes() && a.hasIdenticalContentTo (b);
        }

        juce::File freeNameIn (const juce::File& folder, const juce::String& fileName)
        {
            auto target = ZB::childOf (folder, fileName);
            const auto stem = presetStem (target);
            const auto extension = target.getFileExtension();
            for (int k = 1; target.exists(); ++k)
                target = ZB::childOf (folder, stem + "(" + juce::String (k) + ")" + extension);
            return target;
        }

        /** Makes sure the copy's bytes live outside the favourites folder; returns where. */
        juce::File keepOutside (const juce::File& copy, const juce::File& original, const juce::File& userFolder)
        {
            if (original != juce::File() && sameBytes (copy, original))
                return original;

            const bool originalMissingInUser = original != juce::File() && ! original.exists()
                                            && ZB::isInsideFolder (original, userFolder);
            const auto target = originalMissingInUser ? original : freeNameIn (userFolder, copy.getFileName());
            if (! target.getParentDirectory().createDirectory())
                return {};
            return ZB::copyRegularFile (copy, target, maxCopyBytes()) ? target : juce::File();
        }
    }

    juce::int64 maxCopyBytes()
    {
        return ZB::SafeXml::defaultLimits.maxBytes;
    }

    bool add (const juce::File& preset, const juce::File& favouritesFolder, const juce::File& userFolder)
    {
        if (preset == juce::File() || favouritesFolder == juce::File())
            return false;

        const auto target = ZB::childOf (favouritesFolder, preset.getFileName());
        if (target == preset)
            return preset.existsAsFile();

        if (target.existsAsFile() && ! sameBytes (target, preset)
            && keepOutside (target, findNamed (userFolder, target.getFileName()), userFolder) == juce::File())
            return false;

        return ZB::copyRegularFile (preset, target, maxCopyBytes());
    }

    juce::File remove (const juce::File& copy, const juce::File& original, const juce::File& userFolder)
    {
        if (copy == juce::File() || ! copy.existsAsFile())
            return original;

        const auto kept = keepOutside (copy, original, userFolder);
        if (kept == juce::File())
            return copy;   // nowhere else to keep it: the copy stays
        copy.deleteFile();
        return kept;
    }

    void follow (const juce::File& saved, const juce::File& favouritesFolder)
    {
        const auto copy = ZB::childOf (favouritesFolder, saved.getFileName());
        if (copy != saved && copy.existsAsFile())
            ZB::copyRegularFile (saved, copy, maxCopyBytes());
    }

    juce::File findNamed (const juce::File& folder, const juce::String& fileName)
    {
        if (fileName.isEmpty() || ! folder.isDirectory())
            return {};

        const auto direct = ZB::childOf (folder, fileName);
        if (direct.existsAsFile())
            return direct;

        juce::Array<juce::File> found;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            if (entry.getFile().getFileName() == fileName)
                found.add (entry.getFile());
        found.sort();
        return found.isEmpty() ? juce::File() : found.getFirst();
    }
}
