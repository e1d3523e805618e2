/*
 * Turns a sound preset file into a description through a chain of checks, each of which ends in
 * nullptr on failure, and joins the results of several trees into one list or one menu. Bank
 * readers call the file check while their trees scan, passing a filter that decides which list a
 * file belongs to.
 */
#include "SoundPresetFiles.h"
#include "PresetTexts.h"
#include "SoundPreset.h"
#include "platform/SafeXml.h"

std::unique_ptr<ZB::Presets::Description> readSoundPresetFile (const juce::File& file, const SoundPreset& preset,
                                                               const SoundFileFilter& belongs)
{
    auto xml = ZB::SafeXml::parseFile (file);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (ZB::Presets::Texts::rootType))
        return nullptr;

    auto* header = xml->getChildByName (ZB::Presets::Texts::headerChild);
    auto* body = xml->getChildByName (SoundPreset::bodyChild);
    // The filter comes last in this test because it takes references, so both elements must exist
    // by then.
    if (header == nullptr || body == nullptr || ! belongs (*xml, *body))
        return nullptr;

    auto description = std::make_unique<ZB::Presets::Description> (ZB::Presets::Description::bare());
    ZB::Serializing::TreeLoader loader (juce::ValueTree::fromXml (*header));
    description->reflect (loader);
    // Set after the header is reflected, so the path is that of the scanned file whatever the
    // header held.
    description->file = file.getFullPathName();

    const auto own = preset.getHeader();
    if (description->idA != own.idA || description->idB != own.idB)
        return nullptr;

    // A preset the sound preset would refuse must not be listed: choosing it would load
    // nothing and still show it as chosen.
    if (description->version < preset.getMinimumVersion())
        return nullptr;

    return description;
}

std::vector<ZB::Presets::Description> descriptionsOf (const std::vector<ZB::Presets::Tree>& trees)
{
    std::vector<ZB::Presets::Description> all;
    for (auto& tree : trees)
        for (auto& d : tree.getAllDescriptions())
            all.push_back (d);
    return all;
}

void addFolderItems (const juce::PopupMenu& folders, juce::PopupMenu& into)
{
    // Opens one level only: a folder menu holding presets A and B and a sub-menu C adds three
    // entries, and C stays nested.
    for (juce::PopupMenu::MenuItemIterator it (folders); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu == nullptr)
            into.addItem (juce::PopupMenu::Item (item));
        else
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                into.addItem (juce::PopupMenu::Item (sub.getItem()));
    }
}
