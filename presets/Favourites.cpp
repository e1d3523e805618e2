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
        constexpr const char* identityKey = "id";
        /** Far more than anyone stars; a larger record is not ours. */
        constexpr ZB::SafeXml::Limits recordLimits { 4 * 1024 * 1024, 4, 50000 };

        /** The bytes a favourite of the preset holds under this stem: the preset's own, with
            the stored name set to the stem where the listing would otherwise rename the copy
            after it (a name that can be no file name, or one another favourite has), so the
            listing leaves the copy as it is. Nothing for what is no regular file of at most
            maxCopyBytes (read as such: a pipe would wait for a writer). */
        std::optional<juce::MemoryBlock> copyBytesFor (const juce::File& preset, const juce::String& copyStem)
        {
            auto bytes = ZB::readRegularFile (preset, maxCopyBytes());
            if (! bytes)
                return std::nullopt;
            const auto xml = ZB::SafeXml::parseFileBytes (*bytes);
            const auto description = xml != nullptr ? Description::fromXml (*xml, preset) : std::nullopt;
            if (! description || description->readOnly || description->name == copyStem)
                return bytes;
            if (auto renamed = withStoredName (*bytes, copyStem))
                return renamed;
            return bytes;
        }

        /** Whether the copy holds nothing but what the preset holds: the same bytes, or those a
            star of the preset gives a copy of its name. */
        bool sameWork (const juce::File& copy, const juce::File& preset)
        {
            const auto held = ZB::readRegularFile (copy, maxCopyBytes());
            const auto expected = held ? copyBytesFor (preset, presetStem (copy)) : std::nullopt;
            if (! expected)
                return false;
            if (*held == *expected)
                return true;
            const auto own = ZB::readRegularFile (preset, maxCopyBytes());
            return own && *held == *own;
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

        /** Where a preset that is no longer at its path went, when it was renamed or moved
            outside the program: the file of that identity in its own folder or below the user
            folder, or (without an identity) a file in its own folder that holds the copy's
            work. None when it is nowhere to be found. */
        juce::File whereItWent (const juce::File& original, std::optional<ZB::FileIdentity> identity,
                                const juce::File& copy, const juce::File& userFolder)
        {
            juce::File found;
            const auto folder = original.getParentDirectory();
            if (folder.isDirectory())
                for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
                    if (identity ? ZB::identityOf (f) == identity : f.hasFileExtension (original.getFileExtension()) && sameWork (copy, f))
                        return f;
            if (identity)
                ZB::forEachFileBelow (userFolder, [&] (const juce::File& f)
                {
                    if (ZB::identityOf (f) != identity)
                        return true;
                    found = f;
                    return false;
                });
            return found;
        }

        /** Makes sure the copy's bytes live outside the favourites folder; returns where. */
        juce::File keepOutside (const juce::File& copy, const juce::File& original, std::optional<ZB::FileIdentity> identity,
                                const juce::File& userFolder)
        {
            if (original != juce::File() && sameWork (copy, original))
                return original;

            // Renamed or moved outside the program: what the copy holds is still there, or it
            // holds other work, which is kept beside under a name of its own, never under the
            // old name beside the renamed preset.
            const auto moved = original != juce::File() && ! original.exists() ? whereItWent (original, identity, copy, userFolder)
                                                                                : juce::File();
            if (moved != juce::File() && sameWork (copy, moved))
                return moved;

            // Back where it was only when that is the user folder itself, not another's
            // folder a link there leads to.
            const bool originalMissingInUser = moved == juce::File() && original != juce::File() && ! original.exists()
                                            && ZB::isInsideFolder (original, userFolder)
                                            && ZB::leadsInto (original, userFolder);
            const auto target = originalMissingInUser ? original : freeNameIn (userFolder, copy.getFileName());
            if (! target.getParentDirectory().createDirectory())
                return {};
            return ZB::copyRegularFile (copy, target, maxCopyBytes()) ? target : juce::File();
        }

        // -- The record: copy file name -> absolute path of the file it was starred from, and
        // that file's identity (device and inode) then, by which it is found once renamed.

        struct Origin
        {
            juce::String path;
            std::optional<ZB::FileIdentity> identity;
        };

        juce::String identityText (const std::optional<ZB::FileIdentity>& identity)
        {
            return identity ? juce::String ((juce::uint64) identity->first) + ":" + juce::String ((juce::uint64) identity->second)
                            : juce::String();
        }

        std::optional<ZB::FileIdentity> identityFromText (const juce::String& text)
        {
            const auto device = text.upToFirstOccurrenceOf (":", false, false);
            const auto inode = text.fromFirstOccurrenceOf (":", false, false);
            if (! device.containsOnly ("0123456789") || ! inode.containsOnly ("0123456789") || device.isEmpty() || inode.isEmpty()
                || device.length() > 20 || inode.length() > 20)
                return std::nullopt;
            return ZB::FileIdentity { (dev_t) device.getLargeIntValue(), (ino_t) inode.getLargeIntValue() };
        }

        struct Record
        {
            std::map<juce::String, Origin> origins;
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
                    record.origins[copy] = { origin, identityFromText (entry->getStringAttribute (identityKey)) };
            }
            return record;
        }

        void writeOrigins (const juce::File& favouritesFolder, const std::map<juce::String, Origin>& origins)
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
                entry->setAttribute (originKey, origin.path);
                if (origin.identity)
                    entry->setAttribute (identityKey, identityText (origin.identity));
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
                origins[copy.getFileName()] = { origin.getFullPathName(), ZB::identityOf (origin) };
            writeOrigins (folder, origins);
        }

        Origin recordOf (const juce::File& copy)
        {
            const auto origins = readRecord (copy.getParentDirectory()).origins;
            const auto found = origins.find (copy.getFileName());
            return found != origins.end() ? found->second : Origin {};
        }

        juce::File recordedOrigin (const juce::File& copy)
        {
            const auto path = recordOf (copy).path;
            return path.isNotEmpty() ? juce::File (path) : juce::File();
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

    juce::String copyNameFor (const juce::File& preset, const juce::File& favouritesFolder)
    {
        const auto fileName = preset.getFileName();
        const auto stem = presetStem (preset);
        // The file's own extension, whatever its stem.
        const auto extension = fileName.substring (stem.length());
        const auto description = Description::fromFile (preset);
        // Another favourite's name is taken, and so is the name a listing renames any preset from.
        const bool renamedByListing = description && ! description->readOnly;
        auto taken = [&] (const juce::String& candidate)
        {
            return ZB::childOf (favouritesFolder, candidate + extension).existsAsFile()
                || ZB::childOf (favouritesFolder, candidate + extension).isDirectory()
                || (renamedByListing && candidate == Texts::defaultName);
        };

        // A preset the listing never renames (read-only by its header), or one that is no
        // preset it reads, keeps its file's name.
        if (! renamedByListing)
            return taken (stem) ? listedStem (stem, stem, taken) + extension : fileName;
        // Else the name stored in it, as a listing of the favourites would name the copy (and
        // then leaves it): one safe file name, one of its own.
        if (ZB::safeFileName (description->name, {}) == description->name && ! taken (description->name))
            return description->name + extension;
        return listedStem (description->name, stem, taken) + extension;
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
            if (origin.path == preset.getFullPathName())
                if (const auto copy = ZB::childOf (favouritesFolder, copyName); copy.existsAsFile())
                    return copy;

        if (byFileName.existsAsFile() && origins.count (byFileName.getFileName()) == 0)
            return byFileName;
        return ZB::childOf (favouritesFolder, copyNameFor (preset, favouritesFolder));
    }

    bool add (const juce::File& preset, const juce::File& favouritesFolder, const juce::File& userFolder)
    {
        if (preset == juce::File() || favouritesFolder == juce::File())
            return false;

        const auto target = copyOf (preset, favouritesFolder);
        if (target == preset)
            return preset.existsAsFile();

        if (target.existsAsFile() && ! sameWork (target, preset)
            && keepOutside (target, originOf (target, userFolder), recordOf (target).identity, userFolder) == juce::File())
            return false;

        const auto bytes = copyBytesFor (preset, presetStem (target));
        if (! bytes || ! ZB::replaceFileContent (target, bytes->getData(), bytes->getSize()))
            return false;
        setOrigin (target, preset);
        return true;
    }

    juce::File remove (const juce::File& copy, const juce::File& original, const juce::File& userFolder)
    {
        if (copy == juce::File() || ! copy.existsAsFile())
            return original;

        const auto kept = keepOutside (copy, original, recordOf (copy).identity, userFolder);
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
            if (const auto bytes = copyBytesFor (saved, presetStem (copy)))
                ZB::replaceFileContent (copy, bytes->getData(), bytes->getSize());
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
