/*
 * Moves a preset between memory and two stored forms, a preset file with a plain header and a
 * fuller state element, through one reflect path that ends in the kind's own body. Loading checks
 * the version before it applies anything, so a refused preset leaves the current one as it was.
 * Saving takes the header from the shared info object, which is why saveAs changes info first,
 * writes, and puts the old info back if the change is not to stay. Every write that goes through
 * saveAs first passes the write-protection tests, which compare resolved paths with the kind's
 * root folders. Importing chains these steps: check, load, then save under a free name.
 */
#include "PresetBase.h"
#include "PresetFiles.h"
#include "PresetFolders.h"
#include "PresetTexts.h"
#include "platform/FileNames.h"
#include "platform/FolderWalk.h"
#include "platform/SafeXml.h"
#include <filesystem>

namespace ZB::Presets
{
    Base::Base()
    {
        Header header;
        header.readOnly = false;
        header.stamp();
        header.name = Texts::defaultName;
        header.category = Texts::defaultCategory;
        info.setHeader (header);
    }

    bool Base::setModified (bool modified)
    {
        return info.setModified (modified);
    }

    juce::String Base::getFileExtension() const
    {
        return Texts::baseExtension;
    }

    bool Base::accepts (const Description& description) const
    {
        // The program's own strings: a loaded foreign file must not change what is accepted.
        return description.idB.equalsIgnoreCase (Texts::idB)
            && description.idA.equalsIgnoreCase (Texts::idA)
            && description.version >= getMinimumVersion();
    }

    // Built anew on each call, so callers may alter the list they get without touching the preset.
    RootFolders Base::getRootFolders() const
    {
        RootFolders folders;
        folders.push_back ({ Texts::factoryLabel, getFactoryPresetsFolder().getFullPathName() });
        folders.push_back ({ Texts::userLabel, getUserPresetsFolder().getFullPathName() });
        return folders;
    }

    // A kind that does not override this stores its header or state and no body.
    void Base::reflectBody (Reflector&, bool) {}

    Version Base::getMinimumVersion() const
    {
        return getBaseMinimumVersion();
    }

    void Base::reflect (Reflector& reflector, bool asFile)
    {
        if (reflector.isLoading())
            load (reflector, asFile);
        else
            save (reflector, asFile);
    }

    bool Base::load (Reflector& reflector, bool asFile)
    {
        if (asFile)
        {
            // Without a header child the record stays bare, and the version test below decides on
            // that.
            auto record = Description::bare();
            if (auto child = reflector.getChild (Texts::headerChild))
                record.reflect (*child);

            if (record.version < getMinimumVersion())
                return false;

            {
                // Both changes are made under one lock, so another thread that takes it sees
                // either the old header or the new one with the flag cleared.
                const juce::ScopedLock sl (info.getLock());
                info.setModified (false);
                info.setHeader (record);
            }
            reflectBody (reflector, true);
            return true;
        }

        // The state is read into a separate object first: a missing element or a version below the
        // minimum returns before info is touched.
        PresetInfo fresh;
        fresh.setFolders (getRootFolders(), getFileExtension());
        auto child = reflector.getChild (Texts::stateChild);
        if (child == nullptr)
            return false;

        fresh.reflectState (*child);
        if (fresh.getHeader().version < getMinimumVersion())
            return false;

        // The body comes after the version has been accepted, since a kind's reflectBody may
        // overwrite its data as it reads.
        info.restoreFrom (fresh);
        reflectBody (reflector, false);
        return true;
    }

    void Base::save (Reflector& reflector, bool asFile)
    {
        if (asFile)
        {
            // Starts from a bare record and takes over the current header, so the file gets the
            // header without the folders and current file that info also holds.
            auto record = Description::bare();
            record.copyHeaderFrom (info.getHeader());
            if (auto child = reflector.getChild (Texts::headerChild))
                record.reflect (*child);
        }
        else if (auto child = reflector.getChild (Texts::stateChild))
        {
            info.reflectState (*child);
        }

        reflectBody (reflector, asFile);
    }

    bool Base::saveToFile (const juce::File& file, const juce::String& rootType)
    {
        Serializing::TreeSaver saver (rootType);
        reflect (saver, true);
        auto xml = saver.tree.createXml();
        return xml != nullptr && writePresetXml (*xml, file);
    }

    bool Base::loadFromFile (const juce::File& file)
    {
        if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
            return false;

        auto xml = ZB::SafeXml::parseFile (file);
        return xml != nullptr && loadFromXml (*xml);
    }

    // Does not compare the identification strings; a caller that must refuse foreign files asks
    // accepts first, as importPresetFile does.
    bool Base::loadFromXml (const juce::XmlElement& xml)
    {
        // Its header would rename this preset, and its body hold nothing this kind reads.
        if (otherKindIn (xml).isNotEmpty())
            return false;
        Serializing::TreeLoader loader (juce::ValueTree::fromXml (xml));
        return load (loader, true);
    }

    juce::String Base::otherKindIn (const juce::XmlElement& xml) const
    {
        const auto extension = getFileExtension();
        // The kind's own body settles it: a document holding both its own body and another kind's
        // counts as its own. One holding no known body also gives an empty result, so it is not
        // refused here.
        for (const auto& own : Texts::kindsOfFile)
            if (extension == own.extension && xml.getChildByName (own.bodyChild) != nullptr)
                return {};

        for (const auto& kind : Texts::kindsOfFile)
            if (extension != kind.extension && xml.getChildByName (kind.bodyChild) != nullptr)
                return kind.name;
        return {};
    }

    bool Base::isInFactoryFolder (const juce::File& file) const
    {
        const auto factory = getRootFolder (Texts::factoryLabel);
        const auto path = file.getFullPathName();
        if (factory == juce::File() || ! path.startsWithChar ('/'))
            return false;

        // Resolved, so that neither a link nor a ".." leads past the test.
        std::error_code error;
        // weakly_canonical also takes paths whose last parts do not exist yet, so the target of a
        // first save can be tested.
        const auto root = std::filesystem::weakly_canonical (factory.getFullPathName().toStdString(), error);
        if (error)
            return file.isAChildOf (factory);
        const auto resolved = std::filesystem::weakly_canonical (path.toStdString(), error);
        if (error)
            return true;   // unreadable path: not written
        // With root /p/Factory, /p/Factory/A/x gives "A/x" and is inside; /p/Factory2/x gives
        // "../Factory2/x" and is not, although the names begin alike. The root itself gives "."
        // and does not count.
        const auto relative = resolved.lexically_relative (root);
        return ! relative.empty() && *relative.begin() != ".." && relative != ".";
    }

    bool Base::isReachedThroughLink (const juce::File& file) const
    {
        if (! file.getFullPathName().startsWithChar ('/'))
            return false;

        bool listedThere = false;
        for (const auto& root : getRootFolders())
        {
            if (! root.folder.startsWithChar ('/'))
                continue;
            const juce::File folder (root.folder);
            // One root that the file really leads into is enough to clear it, even if its path is
            // listed under a different root.
            if (ZB::leadsInto (file, folder))
                return false;
            listedThere = listedThere || file.isAChildOf (folder);
        }
        // True only for a file that some root lists by path while no root really holds it; a file
        // outside all the roots by path is not called linked.
        return listedThere;
    }

    bool Base::isWriteProtectedFile (const juce::File& file) const
    {
        return isInFactoryFolder (file) || isReachedThroughLink (file);
    }

    bool Base::isWriteProtected() const
    {
        // A current file without an absolute path becomes an empty File, for which both path tests
        // say no, so the header's flag alone decides.
        return isReadOnly() || isWriteProtectedFile (juce::File (getCurrentFile().startsWithChar ('/') ? getCurrentFile() : juce::String()));
    }

    bool Base::saveAs (const juce::File& file)
    {
        if (isWriteProtectedFile (file))
            return false;

        // Taken before anything changes, so that the old name, current file and flags can be put
        // back below.
        PresetInfo snapshot;
        snapshot.setFolders (getRootFolders(), getFileExtension());
        snapshot.restoreFrom (info);

        {
            // Must come before the write, because saveToFile takes the header from info: saving to
            // "Beat" has to store the name "Beat".
            const juce::ScopedLock sl (info.getLock());
            info.setName (presetStem (file));
            info.setCurrentFile (file.getFullPathName());
            info.setModified (false);
            info.setReadOnly (false);
        }

        const bool written = saveToFile (file, Texts::rootType);

        const auto userFolder = getRootFolder (Texts::userLabel);
        const bool outsideUserFolder = userFolder != juce::File() && ! file.isAChildOf (userFolder);
        // A copy written outside the user folder keeps its new name in the file, while this object
        // returns to its earlier state. The result still reports the write as done. With no user
        // folder known, the new state stays.
        if (! written || outsideUserFolder)
            info.restoreFrom (snapshot);
        return written;
    }

    bool Base::loadPresetFile (const juce::File& file)
    {
        // Read and parsed once, for its header and then for the whole preset.
        const auto xml = ZB::SafeXml::parseFile (file);
        if (xml == nullptr)
            return false;

        // Completeness is tested before loadFromXml, as that call already replaces the header and
        // body.
        const auto description = Description::fromXml (*xml, file);
        if (! description || ! description->isComplete() || ! loadFromXml (*xml))
            return false;
        setModified (false);
        return true;
    }

    std::optional<juce::File> Base::saveIntoFolder (const juce::File& folder)
    {
        const auto extension = getFileExtension();
        const auto base = ZB::safeFileName (getName(), Texts::defaultName);

        // The first try replaces the name's own extension, as a file chooser would; numbered
        // tries append "(k)" and then the extension, so names with a dot still move on.
        auto target = presetTargetFile (folder, base, extension);
        // If "Groove 1.5" is taken, the next tries are "Groove 1.5(1)" and "Groove 1.5(2)". A
        // folder of that name counts as taken too.
        for (int k = 1; target.exists(); ++k)
            target = presetFileIn (folder, base + "(" + juce::String (k) + ")", extension);

        if (! saveAs (target))
            return std::nullopt;
        return target;
    }

    bool Base::importPresetFile (const juce::File& file, const juce::File& folder)
    {
        const auto description = Description::fromFile (file);
        if (! description || ! accepts (*description))
            return false;
        // The file is loaded into this object, which from here on holds the imported preset; the
        // save below uses the name stored in it, not the name of the source file.
        if (! loadPresetFile (file))
            return false;
        return saveIntoFolder (folder).has_value();
    }

    juce::File Base::getRootFolder (const juce::String& label) const
    {
        auto folders = getRootFolders();
        // An absent label may be added by this call, but only to the local copy. A path that is
        // not absolute gives an empty File, which callers test for.
        const auto path = findOrAddRootFolder (folders, label);
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
}
