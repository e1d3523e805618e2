#include "Favourites.h"
#include "Description.h"
#include "PresetFiles.h"
#include "PresetTexts.h"
#include "platform/FileNames.h"
#include "platform/FolderWalk.h"
#include "platform/RegularFiles.h"
#include "platform/SafeXml.h"
#include "platform/SettingsFiles.h"
#include <set>

namespace ZB::Presets::Favourites
{
    namespace
    {
        constexpr const char* recordTag = "FavouriteOrigins";
        constexpr const char* entryTag = "Copy";
        constexpr const char* copyKey = "file";
        constexpr const char* originKey = "origin";
        /** Far more than anyone stars; a larger record is not ours. */
        constexpr ZB::SafeXml::Limits recordLimits { 4 * 1024 * 1024, 4, 50000 };

        bool sameBytes (const juce::File& a, const juce::File& b)
        {
            // Read as regular files only: a pipe in either place would wait for a writer.
            if (a.getSize() != b.getSize())
                return false;
            const auto first = ZB::readRegularFile (a, maxCopyBytes());
            const auto second = first ? ZB::readRegularFile (b, maxCopyBytes()) : std::nullopt;
            return second && *first == *second;
        }

        juce::File freeNameIn (const juce::File& folder, const juce::String& fileName)
        {
            auto target = ZB::childOf (folder, fileName);
            const auto stem = presetStem (target);
            const auto extension = fileName.substring (stem.length());
            for (int k = 1; target.exists(); ++k)
                target = ZB::childOf (folder, stem + "(" + juce::String (k) + ")" + extension);
            return target;
        }

        /** Makes sure the copy's bytes live outside the favourites folder; returns where. */
        juce::File keepOutside (const juce::File& copy, const juce::File& original, const juce::File& userFolder)
        {
            if (original != juce::File() && sameBytes (copy, original))
                return original;

            // Back where it was only when that is the user folder itself, not another's
            // folder a link there leads to.
            const bool originalMissingInUser = original != juce::File() && ! original.exists()
                                            && ZB::isInsideFolder (original, userFolder)
                                            && ZB::leadsInto (original, userFolder);
            const auto target = originalMissingInUser ? original : freeNameIn (userFolder, copy.getFileName());
            if (! target.getParentDirectory().createDirectory())
                return {};
            return ZB::copyRegularFile (copy, target, maxCopyBytes()) ? target : juce::File();
        }

        // -- The record: copy file name -> absolute path of the file it was starred from.

        struct Record
        {
            std::map<juce::String, juce::String> origins;
            /** A file is there, but the guard refuses it or it is not a record of ours. */
            bool refused = false;
        };

        Record readRecord (const juce::File& favouritesFolder)
        {
            Record record;
            const auto file = originsFile (favouritesFolder);
            if (! file.existsAsFile())
                return record;

            const auto xml = ZB::SafeXml::parseFile (file, recordLimits);
            record.refused = xml == nullptr || ! xml->hasTagName (recordTag);
            if (record.refused)
                return record;
            for (auto* entry : xml->getChildWithTagNameIterator (entryTag))
            {
                const auto copy = entry->getStringAttribute (copyKey);
                const auto origin = entry->getStringAttribute (originKey);
                // Only a plain file name and an absolute path are taken from the record.
                if (copy.isNotEmpty() && ! copy.containsAnyOf ("/\\") && copy != "." && copy != ".."
                    && origin.startsWithChar ('/'))
                    record.origins[copy] = origin;
            }
            return record;
        }

        void writeOrigins (const juce::File& favouritesFolder, const std::map<juce::String, juce::String>& origins)
        {
            const auto file = originsFile (favouritesFolder);
            if (file == juce::File())
                return;
            if (origins.empty())
            {
                file.deleteFile();
                return;
            }
            juce::XmlElement xml (recordTag);
            for (const auto& [copy, origin] : origins)
            {
                auto* entry = xml.createNewChildElement (entryTag);
                entry->setAttribute (copyKey, copy);
                entry->setAttribute (originKey, origin);
            }
            writePresetXml (xml, file);
        }

        void setOrigin (const juce::File& copy, const juce::File& origin)
        {
            const auto folder = copy.getParentDirectory();
            auto [origins, refused] = readRecord (folder);
            // A refused record may still hold origins the user wants back: it is kept beside,
            // as refused settings files are, and never written over.
            if (refused && ZB::keepRefusedFile (originsFile (folder)) == juce::File())
                return;
            if (origin == juce::File())
                origins.erase (copy.getFileName());
            else
                origins[copy.getFileName()] = origin.getFullPathName();
            writeOrigins (folder, origins);
        }

        juce::File recordedOrigin (const juce::File& copy)
        {
            const auto origins = readRecord (copy.getParentDirectory()).origins;
            const auto found = origins.find (copy.getFileName());
            return found != origins.end() ? juce::File (found->second) : juce::File();
        }
    }

    juce::int64 maxCopyBytes()
    {
        return ZB::SafeXml::defaultLimits.maxBytes;
    }

    juce::File originsFile (const juce::File& favouritesFolder)
    {
        if (favouritesFolder == juce::File())
            return {};
        return ZB::childOf (favouritesFolder.getParentDirectory(), "." + favouritesFolder.getFileName() + ".origins.xml");
    }

    juce::String copyNameFor (const juce::File& preset)
    {
        const auto fileName = preset.getFileName();
        const auto stem = presetStem (preset);
        const auto description = Description::fromFile (preset);
        if (! description || description->readOnly || description->name == stem
            || description->name == Texts::defaultName || ZB::safeFileName (description->name, {}) != description->name)
            return fileName;
        // The file's own extension, whatever its stem.
        return description->name + fileName.substring (stem.length());
    }

    juce::File copyOf (const juce::File& preset, const juce::File& favouritesFolder)
    {
        if (preset == juce::File() || favouritesFolder == juce::File())
            return {};
        const auto byFileName = ZB::childOf (favouritesFolder, preset.getFileName());
        if (byFileName == preset)
            return preset;

        const auto origins = readRecord (favouritesFolder).origins;
        for (const auto& [copyName, origin] : origins)
            if (origin == preset.getFullPathName())
                if (const auto copy = ZB::childOf (favouritesFolder, copyName); copy.existsAsFile())
                    return copy;

        if (byFileName.existsAsFile() && origins.count (byFileName.getFileName()) == 0)
            return byFileName;
        return ZB::childOf (favouritesFolder, copyNameFor (preset));
    }

    bool add (const juce::File& preset, const juce::File& favouritesFolder, const juce::File& userFolder)
    {
        if (preset == juce::File() || favouritesFolder == juce::File())
            return false;

        const auto target = copyOf (preset, favouritesFolder);
        if (target == preset)
            return preset.existsAsFile();

        if (target.existsAsFile() && ! sameBytes (target, preset)
            && keepOutside (target, originOf (target, userFolder), userFolder) == juce::File())
            return false;

        if (! ZB::copyRegularFile (preset, target, maxCopyBytes()))
            return false;
        setOrigin (target, preset);
        return true;
    }

    juce::File remove (const juce::File& copy, const juce::File& original, const juce::File& userFolder)
    {
        if (copy == juce::File() || ! copy.existsAsFile())
            return original;

        const auto kept = keepOutside (copy, original, userFolder);
        if (kept == juce::File())
            return copy;   // nowhere else to keep it: the copy stays
        copy.deleteFile();
        setOrigin (copy, {});
        return kept;
    }

    void follow (const juce::File& saved, const juce::File& favouritesFolder, const juce::File& userFolder)
    {
        const auto copy = copyOf (saved, favouritesFolder);
        if (copy != saved && copy.existsAsFile() && originOf (copy, userFolder) == saved)
            ZB::copyRegularFile (saved, copy, maxCopyBytes());
    }

    juce::File originOf (const juce::File& copy, const juce::File& userFolder)
    {
        if (copy == juce::File())
            return {};
        if (const auto recorded = recordedOrigin (copy); recorded != juce::File())
            return recorded;

        // The copy itself is not what it stands for, should a link lead the search to it.
        auto named = findNamed (userFolder, copy.getFileName());
        const auto copyId = ZB::identityOf (copy);
        named.removeIf ([&copyId] (const juce::File& f) { return copyId && ZB::identityOf (f) == copyId; });
        return named.size() == 1 ? named.getFirst() : juce::File();
    }

    bool isStarred (const juce::File& preset, const juce::File& favouritesFolder)
    {
        if (preset == juce::File() || favouritesFolder == juce::File())
            return false;
        const auto copy = copyOf (preset, favouritesFolder);
        if (! copy.existsAsFile())
            return false;
        const auto recorded = recordedOrigin (copy);
        return preset == copy || recorded == juce::File() || recorded == preset;
    }

    juce::Array<juce::File> findNamed (const juce::File& folder, const juce::String& fileName)
    {
        juce::Array<juce::File> found;
        if (fileName.isEmpty() || ! folder.isDirectory())
            return found;

        // Each file once, however many names lead to it (a link to a file beside it).
        std::set<ZB::FileIdentity> seen;
        ZB::forEachFileBelow (folder, [&] (const juce::File& file)
        {
            if (file.getFileName() != fileName)
                return true;
            const auto id = ZB::identityOf (file);
            if (! id || seen.insert (*id).second)
                found.add (file);
            return true;
        });
        found.sort();
        return found;
    }
}
