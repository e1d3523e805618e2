#pragma once
#include "PresetBase.h"
#include "PresetTexts.h"
#include <atomic>

class HostManager;
class SamplerEngine;

/** The sound-source preset: its body is the host manager's state (which source
    plays, which plug-in, the plug-in's own state and the parameter links). */
class SoundPreset : public ZB::Presets::Base
{
public:
    static constexpr const char* fileExtension = ZB::Presets::Texts::soundExtension;
    static constexpr const char* bodyChild = ZB::Presets::Texts::soundBodyChild;
    static constexpr const char* pluginInitKey = "isPluginInit";
    /** The child of a sound file of the internal sampler: its sample, envelope, gain and transpose. */
    static constexpr const char* samplerChild = "sampler";

    explicit SoundPreset (HostManager& manager);

    juce::String getFileExtension() const override;
    ZB::Presets::RootFolders getRootFolders() const override;
    void reflectBody (ZB::Reflector& reflector, bool asFile) override;

    /** The "TindralSoundPreset" child of the plug-in state. */
    void reflect (ZB::Reflector& reflector);
    using ZB::Presets::Base::reflect;

    /** The sampler whose settings a file of the internal sampler carries; without one
        (a model without sound sources) such files load only the host manager's part. */
    void setSampler (SamplerEngine* engine) { sampler = engine; }

    HostManager* hostManager;
    /** The current sound is a plug-in chosen from the known list in its initial state. */
    std::atomic<bool> isPluginInit { false };

private:
    void reflectSamplerSound (ZB::Reflector& reflector);

    SamplerEngine* sampler = nullptr;
};
