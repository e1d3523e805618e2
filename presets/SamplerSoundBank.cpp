/*
 * Scans one folder below the factory root and one below the user root, then copies the items of
 * both folder menus into one flat menu. The trees take their ids from the caller's counter, so
 * whatever is numbered next continues after these sounds.
 */
#include "SamplerSoundBank.h"
#include "PresetTexts.h"
#include "SoundPresetFiles.h"
#include "sound/HostManager.h"

SamplerSoundBank::SamplerSoundBank (SoundPreset& preset, int& nextId, int& selectedId, const ZB::Presets::StopFunction& stop)
{
    // Must be set before the first tree is made, because each tree is given a pointer to this
    // member and scans inside its constructor.
    reader = [&preset] (const juce::File& file) { return readSoundPresetFile (file, preset, isSamplerSound); };

    juce::PopupMenu local;
    for (auto* label : { ZB::Presets::Texts::factoryLabel, ZB::Presets::Texts::userLabel })
    {
        // Stopping here keeps the trees already built, and their items are still listed below.
        if (stop && stop())
            break;
        const auto folder = preset.getRootFolder (label);
        if (folder != juce::File())
            trees.emplace_back (&preset.getInfo(), folder.getChildFile (folderName).getFullPathName(),
                                &nextId, &selectedId, &local, &reader, stop);
    }

    // One flat list: the factory's sounds, then the user's.
    addFolderItems (local, menu);
}

bool SamplerSoundBank::isSamplerSound (const juce::XmlElement& root, const juce::XmlElement& body)
{
    return root.getChildByName (SoundPreset::samplerChild) != nullptr
        && body.getIntAttribute (HostManager::hostTypeKey) == HostManager::hostSampler;
}

std::vector<ZB::Presets::Description> SamplerSoundBank::getAllDescriptions() const
{
    return descriptionsOf (trees);
}
