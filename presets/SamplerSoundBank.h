#pragma once
#include "PresetTree.h"
#include "SoundPreset.h"

/** The internal sampler's sounds: the sound presets in the sampler's folder of the factory
    and of the user sound-preset root (factory first), listed in one flat menu. Their ids
    run on from the selection's, like a plug-in bank's; the sampler has no "Init Preset"
    entry of its own (the sound menu's sampler entry is that). */
class SamplerSoundBank
{
public:
    /** The folder below each sound-preset root that holds the sampler's sounds. */
    static constexpr const char* folderName = "Internal Sampler";

    SamplerSoundBank (SoundPreset& preset, int& nextId, int& selectedId, const ZB::Presets::StopFunction& stop);

    /** A sound file of the internal sampler: a "sampler" child beside a "hostManager"
        that names the sampler as the source. */
    static bool isSamplerSound (const juce::XmlElement& root, const juce::XmlElement& body);

    std::vector<ZB::Presets::Description> getAllDescriptions() const;

    juce::PopupMenu menu;

private:
    ZB::Presets::Reader reader;
    std::vector<ZB::Presets::Tree> trees;

    JUCE_DECLARE_NON_COPYABLE (SamplerSoundBank)
};
