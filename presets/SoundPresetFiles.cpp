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
    if (header == nullptr || body == nullptr || ! belongs (*xml, *body))
        return nullptr;

    auto description = std::make_unique<ZB::Presets::Description> (ZB::Presets::Description::bare());
    ZB::Serializing::TreeLoader loader (juce::ValueTree::fromXml (*header));
    description->reflect (loader);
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
