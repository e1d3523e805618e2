/*
 * Builds the sound browsing menus and turns a chosen id back into a preset to load. A rebuild
 * numbers the sampler's sounds first, then makes one bank per usable plug-in, which scans its
 * folders and adds its own manufacturer entry to the shared menu. A last pass joins the entries of
 * the same manufacturer. Preset ids come from one running counter and Init ids from a separate
 * high range, and lookups search the descriptions held by the trees.
 */
#include "SoundPresetSelection.h"
#include "PresetTexts.h"
#include "SoundPresetFiles.h"
#include "platform/FileNames.h"
#include "sound/HostManager.h"

// Separators are replaced first because createLegalFileName would drop them: "A/B" becomes "A_B"
// here, not "AB".
juce::String makeBankFolderComponent (const juce::String& name)
{
    // Names come from plug-in binaries and the scanner's file. Bank folders also keep to
    // the characters every system allows, as the factory banks are named.
    return ZB::safeFileName (juce::File::createLegalFileName (name.replaceCharacters ("/\\", "__")), "Unknown");
}

namespace
{
    juce::String bankPluginFolder (const juce::PluginDescription& plugin)
    {
        // The inner call makes the plug-in name legal and non-empty before the format is added,
        // and the outer one cleans the joined text, format name included. "Pad/One" in VST3 gives
        // "Pad_One (VST3)".
        return makeBankFolderComponent (makeBankFolderComponent (plugin.name) + " (" + plugin.pluginFormatName + ")");
    }
}

juce::String getBankFolderName (const juce::PluginDescription& plugin)
{
    return makeBankFolderComponent (plugin.manufacturerName) + "/" + bankPluginFolder (plugin);
}

juce::File getBankFolder (const juce::File& root, const juce::PluginDescription& plugin)
{
    return ZB::childOf (ZB::childOf (root, makeBankFolderComponent (plugin.manufacturerName)), bankPluginFolder (plugin));
}

namespace
{
    // For these formats rebuild treats fileOrIdentifier as a path that must exist on disk. An
    // AudioUnit, for one, stores an identifier string there, which would fail that check.
    bool isFileBasedFormat (const juce::String& formatName)
    {
        return formatName == "VST" || formatName == "VST3";
    }

    void copyItems (const juce::PopupMenu& from, juce::PopupMenu& to)
    {
        for (juce::PopupMenu::MenuItemIterator it (from); it.next();)
            to.addItem (juce::PopupMenu::Item (it.getItem()));
    }
}

//==============================================================================
SoundPresetBank::SoundPresetBank (ZB::Presets::PresetInfo& presetInfo, bool isPluginInit, const juce::String& currentIdentifier,
                                  ZB::Presets::RootFolders folders, int& nextId, int& nextInitId, int& selectedId,
                                  SoundPresetSelection& selection, const juce::PluginDescription& description,
                                  const ZB::Presets::StopFunction& stop)
    : info (&presetInfo), plugin (description), preset (&selection.preset)
{
    // The lambda captures this and the trees point to reader, so a bank must stay at one address;
    // rebuild therefore keeps each one behind a unique_ptr. The plugin and preset members are
    // already set here, which matters because the trees call the reader while they are being
    // constructed.
    reader = [this, &selection] (const juce::File& file)
    {
        if (selection.beforeEachRead)
            selection.beforeEachRead (file);
        return readSoundPresetDescription (file);
    };

    juce::PopupMenu local;
    for (auto& folder : folders)
    {
        if (stop && stop())
            break;
        const juce::File dir (folder.folder);
        if (! dir.isDirectory())
            dir.createDirectory(); // a factory root without write access is scanned all the same
        trees.emplace_back (info, folder.folder, &nextId, &selectedId, &local, &reader, stop);
    }

    addFolderItems (local, menu);

    // Init ids have their own counter, so this entry uses up no preset id. It is added even when
    // the scan was stopped early.
    const int initId = nextInitId++;
    menu.addItem (initId, "Init Preset", true, false);

    // Runs after the trees are built, so a match here replaces whatever selectedId held until
    // then.
    if (isPluginInit && currentIdentifier.endsWith (CustomKnownPluginList::pluginDescSuffix (plugin.uniqueId)))
        selectedId = initId;

    // addSubMenu stores a copy, so the order is fixed: menu must be complete before pluginMenu
    // takes it, and pluginMenu before the selection's menu does. Items added to menu later would
    // not show up there.
    pluginMenu.addSubMenu (plugin.name + " (" + plugin.pluginFormatName + ")", menu);
    selection.menu.addSubMenu (plugin.manufacturerName, pluginMenu);
}

std::vector<ZB::Presets::Description> SoundPresetBank::getAllDescriptions() const
{
    return descriptionsOf (trees);
}

std::unique_ptr<ZB::Presets::Description> SoundPresetBank::readSoundPresetDescription (const juce::File& file) const
{
    const auto suffix = CustomKnownPluginList::pluginDescSuffix (plugin.uniqueId);
    // Sampler files are turned away first, even if their identifier would match. For the rest only
    // the suffix made from the unique id counts, so a difference earlier in the stored identifier
    // does not exclude a file.
    return readSoundPresetFile (file, *preset, [&suffix] (const juce::XmlElement& root, const juce::XmlElement& body)
    {
        return ! SamplerSoundBank::isSamplerSound (root, body)
            && body.getStringAttribute ("identifierString").endsWith (suffix);
    });
}

//==============================================================================
SoundPresetSelection::SoundPresetSelection (SoundPreset& p, CustomKnownPluginList& list)
    : preset (p), knownPlugins (list)
{
}

// Ids are handed out afresh on each call, so an id kept from before may name a different preset
// afterwards. A stop ends the loop early but still reaches the merge, which leaves a usable menu
// of the banks built so far.
void SoundPresetSelection::rebuild (const ZB::Presets::StopFunction& stop)
{
    selectedId = -4;
    banks.clear();
    menu.clear();
    nextId = 0;
    nextInitId = firstInitId;

    samplerSounds = std::make_unique<SamplerSoundBank> (preset, nextId, selectedId, stop);

    currentIdentifier = preset.hostManager->getIdentifierString();
    const auto types = knownPlugins.getTypes();

    for (int i = 0; i < types.size(); ++i)
    {
        if (stop && stop())
            break;

        const auto& plugin = types.getReference (i);
        // The absolute-path test precedes the juce::File construction, which expects such a path.
        // A plug-in skipped here gets no bank but still uses up its list index.
        if (isFileBasedFormat (plugin.pluginFormatName))
            if (plugin.fileOrIdentifier.isEmpty() || ! juce::File::isAbsolutePath (plugin.fileOrIdentifier)
                || ! juce::File (plugin.fileOrIdentifier).exists())
                continue;

        ZB::Presets::RootFolders folders;
        folders.push_back ({ ZB::Presets::Texts::factoryLabel,
                             getBankFolder (preset.getRootFolder (ZB::Presets::Texts::factoryLabel), plugin).getFullPathName() });
        folders.push_back ({ ZB::Presets::Texts::userLabel,
                             getBankFolder (preset.getRootFolder (ZB::Presets::Texts::userLabel), plugin).getFullPathName() });

        // Taken from the list index, not from the number of banks, so skipped plug-ins leave gaps:
        // if index 1 is skipped, index 2 still gets 2000000002. Subtracting firstInitId therefore
        // gives the index back.
        nextInitId = firstInitId + i;
        banks.push_back (std::make_unique<SoundPresetBank> (preset.getInfo(), preset.isPluginInit.load(), currentIdentifier,
                                                            std::move (folders), nextId, nextInitId, selectedId, *this, plugin, stop));
    }

    mergeManufacturers();
}

void SoundPresetSelection::mergeManufacturers()
{
    // The old entries are read from a copy while menu is refilled. Entries X with A, Y with B and
    // X with C become X with A and C, then Y with B, in order of first appearance. Names must
    // match exactly, including case.
    juce::PopupMenu working (menu);
    menu.clear();
    juce::StringArray done;

    for (juce::PopupMenu::MenuItemIterator it (working); it.next();)
    {
        const auto& item = it.getItem();
        if (done.contains (item.text))
            continue;
        done.add (item.text);

        juce::PopupMenu merged;
        for (juce::PopupMenu::MenuItemIterator other (working); other.next();)
        {
            const auto& candidate = other.getItem();
            if (candidate.text == item.text && candidate.subMenu != nullptr)
                copyItems (*candidate.subMenu, merged);
        }
        menu.addSubMenu (item.text, merged);
    }
}

// Returns a copy because the searched vector is a temporary that ends with the loop.
std::optional<ZB::Presets::Description> SoundPresetSelection::findSamplerSound (int id) const
{
    if (samplerSounds != nullptr)
        for (auto& d : samplerSounds->getAllDescriptions())
            if (d.id == id)
                return d;
    return std::nullopt;
}

bool SoundPresetSelection::isSamplerSound (int id) const
{
    return findSamplerSound (id).has_value();
}

// An Init id belongs to no tree, so it gives nullopt.
std::optional<ZB::Presets::Description> SoundPresetSelection::findDescription (int id) const
{
    if (auto sound = findSamplerSound (id))
        return sound;
    for (auto& bank : banks)
        for (auto& d : bank->getAllDescriptions())
            if (d.id == id)
                return d;
    return std::nullopt;
}

// An id without a description is still stored as the selection; nothing is loaded, and
// setCurrentFile gets the bare description's file.
void SoundPresetSelection::selectPreset (int id)
{
    selectedId = id;
    const auto found = findDescription (id);
    const auto description = found.value_or (ZB::Presets::Description::bare());
    if (found && description.isComplete())
        preset.loadPresetFile (juce::File (description.file));
    preset.setCurrentFile (description.file);
}
