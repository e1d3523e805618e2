/*
 * Keeps an in-memory list of plug-in descriptions, filled from a settings file that is parsed
 * again only when its change stamp differs from the last one seen. The first read is posted to the
 * message loop by the constructor; later ones come through reloadIfChanged. Lookups hand out
 * copies made under typesLock, so callers keep no pointer into the array. A scan adds its finds to
 * the same array and writes the list back to the file. Where scanLock and typesLock are both held,
 * scanLock is taken first.
 */
#include "KnownPluginListReader.h"
#include "platform/AppDataFolder.h"
#include "platform/PluginXml.h"
#include "platform/SafeXml.h"
#include "platform/SettingsFiles.h"

namespace
{
    // With forWriting false, the resulting PropertiesFile never writes to disk, so reading the
    // list cannot alter the settings file.
    juce::PropertiesFile::Options scannerFileOptions (bool forWriting)
    {
        auto options = ZB::makeSettingsFileOptions (ZB::scannerSettingsName, "settings", 3000);
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = ! forWriting;
        return options;
    }

    // Name, version and format are left out, so a plug-in rescanned after an update replaces its
    // old entry, while several plug-ins in one file stay apart by their ids.
    bool sameEntry (const juce::PluginDescription& a, const juce::PluginDescription& b)
    {
        return a.fileOrIdentifier == b.fileOrIdentifier && a.deprecatedUid == b.deprecatedUid && a.uniqueId == b.uniqueId;
    }
}

CustomKnownPluginList::CustomKnownPluginList()
    : settingsPath (scannerFileOptions (false).getDefaultFile())
{
    // loadState stays neverLoaded until the message loop delivers this; a restore that arrives
    // sooner sees that value and calls reloadIfChanged itself.
    triggerAsyncUpdate();
}

CustomKnownPluginList::~CustomKnownPluginList()
{
    // A callback still queued would otherwise reach an object being destroyed.
    cancelPendingUpdate();
}

void CustomKnownPluginList::handleAsyncUpdate()
{
    reloadIfChanged();
}

bool CustomKnownPluginList::reloadIfChanged()
{
    // Held for the whole read: a second caller waits, then finds the stamp already recorded and
    // returns.
    const juce::ScopedLock sl (settingsLock);
    ++fileLooks;

    const auto& file = settingsPath;
    if (file == juce::File() || ! file.existsAsFile())
    {
        // Only the load state changes when the file is gone; types already in memory remain.
        loadState = noSettingsFile;
        return false;
    }

    const auto time = ZB::fileChangeStamp (file);
    if (time == settingsFileTime)
        return false;
    // Each version of the file is read once, whatever it holds.
    settingsFileTime = time;

    // The framework's reader parses the file as it opens it: a file the input guard
    // refuses is never opened. Such a file, or one with another root, holds no list.
    if (! ZB::SafeXml::isAcceptableSettingsFile (file, ZB::scannerSettingsLimits))
        return endWithoutList();

    // The constructor of PropertiesFile reads the file too, so reload is needed only for later
    // versions.
    if (settingsFile == nullptr)
        settingsFile = std::make_unique<juce::PropertiesFile> (file, scannerFileOptions (false));
    else
        settingsFile->reload();

    if (! settingsFile->isValidFile())
        return endWithoutList();

    // Replacing the list takes typesLock in several short steps, so another thread may see it
    // partly filled; loadState tells it so meanwhile.
    loadState = loading;
    loadList (settingsFile->getValue ("pluginList"));
    loadState = loaded;
    return true;
}

bool CustomKnownPluginList::endWithoutList()
{
    // A list read before stays; a first load ends as "no list", which the browser answers
    // with its question about scanning.
    const int state = loadState.load();
    // A state of loaded (2) is kept and gives false; neverLoaded (0) becomes noSettingsFile (3)
    // and gives true.
    if (state != neverLoaded && state != loading)
        return false;
    loadState = noSettingsFile;
    return true;
}

void CustomKnownPluginList::loadList (const juce::String& listText)
{
    // Text that does not parse leaves the earlier types and blacklist as they were.
    auto xml = ZB::SafeXml::parse (listText, ZB::scannerSettingsLimits);
    if (xml == nullptr)
        return;

    {
        const juce::ScopedLock sl (typesLock);
        types.clear();
    }
    // Nothing from the file refills this, so it then holds only files that a later scan here fails
    // on.
    blacklist.clear();

    if (xml->getTagName().equalsIgnoreCase ("KNOWNPLUGINS"))
    {
        for (auto* child : xml->getChildIterator())
        {
            // The scanner's blacklist is its own business: the instrument blocks no file.
            if (child->getTagName().equalsIgnoreCase ("BLACKLISTED"))
                continue;

            juce::PluginDescription description;
            if (pluginDescriptionFromXml (*child, description))
                addType (description);
        }
    }

    sortTypes();
}

void CustomKnownPluginList::sortTypes()
{
    const juce::ScopedLock sl (typesLock);
    // Natural order puts "Synth 2" before "Synth 10" and ignores case. Equal names keep the order
    // addType left them in, which is the reverse of the file's.
    std::stable_sort (types.begin(), types.end(), [] (const juce::PluginDescription& a, const juce::PluginDescription& b)
                      { return a.name.compareNatural (b.name, false) < 0; });
}

juce::Array<juce::PluginDescription> CustomKnownPluginList::getTypes() const
{
    const juce::ScopedLock sl (typesLock);
    return types;
}

int CustomKnownPluginList::getNumTypes() const
{
    const juce::ScopedLock sl (typesLock);
    return types.size();
}

juce::PluginDescription CustomKnownPluginList::getType (int index) const
{
    const juce::ScopedLock sl (typesLock);
    // The list may shrink between getNumTypes and this call, so an index out of range gives a
    // blank description.
    return juce::isPositiveAndBelow (index, types.size()) ? types.getReference (index) : juce::PluginDescription();
}

std::unique_ptr<juce::PluginDescription> CustomKnownPluginList::getTypeForFile (const juce::String& fileOrIdentifier) const
{
    const juce::ScopedLock sl (typesLock);
    // A file holding several plug-ins yields just the first in list order.
    for (auto& d : types)
        if (d.fileOrIdentifier == fileOrIdentifier)
            return std::make_unique<juce::PluginDescription> (d);
    return nullptr;
}

// Null tells HostManager that the plug-in is unknown, which leads it to keep the restored sound
// for later saves.
std::unique_ptr<juce::PluginDescription> CustomKnownPluginList::getTypeForIdentifierString (const juce::String& identifier) const
{
    const juce::ScopedLock sl (typesLock);
    for (auto& d : types)
        if (matchesIdentifierString (d, identifier))
            return std::make_unique<juce::PluginDescription> (d);
    return nullptr;
}

void CustomKnownPluginList::clear()
{
    const juce::ScopedLock sl (typesLock);
    types.clear();
}

bool CustomKnownPluginList::addType (const juce::PluginDescription& description)
{
    const juce::ScopedLock sl (typesLock);
    for (auto& d : types)
    {
        if (sameEntry (d, description))
        {
            // Overwritten in place, so the entry keeps its position.
            d = description;
            return false;
        }
    }
    types.insert (0, description);
    return true;
}

std::unique_ptr<juce::XmlElement> CustomKnownPluginList::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> ("KNOWNPLUGINS");
    {
        const juce::ScopedLock sl (typesLock);
        // The parent element takes ownership of each child, hence the release.
        for (auto& d : types)
            e->addChildElement (pluginDescriptionToXml (d).release());
    }
    for (auto& file : blacklist)
        e->createNewChildElement ("BLACKLISTED")->setAttribute ("id", file);
    return e;
}

// True means a scan ran and found something. False can still come with typesFound filled, when the
// known entries are up to date.
bool CustomKnownPluginList::scanAndAddFile (const juce::String& fileOrIdentifier,
                                            juce::OwnedArray<juce::PluginDescription>& typesFound,
                                            juce::AudioPluginFormat& format)
{
    const juce::ScopedLock sl (scanLock);

    if (getTypeForFile (fileOrIdentifier) != nullptr)
    {
        bool needsRescan = false;
        {
            const juce::ScopedLock tl (typesLock);
            for (auto& d : types)
            {
                if (d.fileOrIdentifier == fileOrIdentifier && d.pluginFormatName == format.getName())
                {
                    if (format.pluginNeedsRescanning (d))
                        needsRescan = true;
                    else
                        typesFound.add (new juce::PluginDescription (d));
                }
            }
        }
        // A file known only under another format also ends here, with typesFound empty.
        if (! needsRescan)
            return false;
    }

    if (blacklist.contains (fileOrIdentifier))
        return false;

    juce::OwnedArray<juce::PluginDescription> found;
    {
        // A scan can be slow, so other callers are not held up meanwhile; its results go to a
        // local array.
        const juce::ScopedUnlock su (scanLock);
        if (scanner != nullptr)
        {
            // Only a failure reported by the delegate blacklists the file; the direct scan below
            // never does.
            if (! scanner->findPluginTypesFor (format, found, fileOrIdentifier))
                blacklist.addIfNotAlreadyThere (fileOrIdentifier);
        }
        else
        {
            format.findAllTypesForFile (found, fileOrIdentifier);
        }
    }

    for (auto* d : found)
    {
        addType (*d);
        // Copied because found deletes its own objects on return.
        typesFound.add (new juce::PluginDescription (*d));
        // Runs once per type: three finds give three saves, the last holding them all.
        saveToSettingsFile();
    }

    return ! found.isEmpty();
}

void CustomKnownPluginList::saveToSettingsFile()
{
    // Opening the file reads it first; a file the input guard refuses is left alone. So is the
    // file of a copy of the program that may not write in its folder: the list it found stays
    // in memory.
    if (! ZB::mayWriteAppDataFolder() || ! ZB::SafeXml::isAcceptableSettingsFile (settingsPath, ZB::scannerSettingsLimits))
        return;

    // Built afresh so that the keys now on disk are carried over and only "pluginList" is
    // replaced.
    juce::PropertiesFile file (settingsPath, scannerFileOptions (true));
    auto xml = createXml();
    file.setValue ("pluginList", xml.get());
    file.saveIfNeeded();
}

juce::StringArray CustomKnownPluginList::getBlacklist() const
{
    return blacklist;
}

std::unique_ptr<juce::XmlElement> CustomKnownPluginList::pluginDescriptionToXml (const juce::PluginDescription& d)
{
    return ZB::PluginXml::toXml (d);
}

bool CustomKnownPluginList::pluginDescriptionFromXml (const juce::XmlElement& e, juce::PluginDescription& d)
{
    return ZB::PluginXml::fromXml (e, d);
}

// Saved sounds store this string, and HostManager takes the name from between its first and last
// hyphen, so a changed format would break restores.
juce::String CustomKnownPluginList::createIdentifierString (const juce::PluginDescription& d)
{
    return ZB::PluginXml::createIdentifierString (d);
}

juce::String CustomKnownPluginList::pluginDescSuffix (int uniqueId)
{
    return ZB::PluginXml::suffix (uniqueId);
}

bool CustomKnownPluginList::matchesIdentifierString (const juce::PluginDescription& d, const juce::String& identifier)
{
    return ZB::PluginXml::matchesIdentifierString (d, identifier);
}
