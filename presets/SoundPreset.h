#pragma once
#include "PresetBase.h"
#include <atomic>

class HostManager;

/** The sound-source preset: its body is the host manager's state (which source
    plays, which plug-in, the plug-in's own state and the parameter links). */
class SoundPreset : public ZB::Presets::Base
{
public:
    static constexpr const char* fileExtension = "TindralSound";
    static constexpr const char* bodyChild = "hostManager";
    static constexpr const char* pluginInitKey = "isPluginInit";

    explicit SoundPreset (HostManager& manager);

    juce::String getFileExtension() const override;
    ZB::Presets::RootFolders getRootFolders() const override;
    void reflectBody (ZB::Reflector& reflector, bool asFile) override;

    /** The "TindralSoundPreset" child of the plug-in state. */
    void reflect (ZB::Reflector& reflector);
    using ZB::Presets::Base::reflect;

    HostManager* hostManager;
    /** The current sound is a plug-in chosen from the known list in its initial state. */
    std::atomic<bool> isPluginInit { false };
};
