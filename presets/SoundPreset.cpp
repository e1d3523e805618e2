#include "SoundPreset.h"
#include "PresetFolders.h"
#include "sound/HostManager.h"
#include "sound/SamplerEngine.h"

SoundPreset::SoundPreset (HostManager& manager)
    : hostManager (&manager)
{
    setFolders (getRootFolders(), getFileExtension());
    setName ("Init Sound");
}

juce::String SoundPreset::getFileExtension() const
{
    return fileExtension;
}

ZB::Presets::RootFolders SoundPreset::getRootFolders() const
{
    return ZB::kindRootFolders ("Sounds");
}

void SoundPreset::reflectBody (ZB::Reflector& reflector, bool asFile)
{
    // The file/state choice goes with this one call, so a host saving the state on
    // its own thread while the message thread writes a preset file keeps its own.
    hostManager->reflectingForFile = asFile;
    (void) reflector.getNumChildren();
    if (auto child = reflector.getChild (bodyChild))
        hostManager->reflect (*child, asFile);

    // In the plug-in state the sampler keeps its own child; only files carry it here.
    if (asFile && sampler != nullptr)
        reflectSamplerSound (reflector);
}

void SoundPreset::reflectSamplerSound (ZB::Reflector& reflector)
{
    if (reflector.isSaving())
    {
        if (hostManager->getHostType() == HostManager::hostSampler)
            if (auto child = reflector.getChild (samplerChild))
                sampler->reflect (*child);
        return;
    }

    (void) reflector.getNumChildren();
    if (auto child = reflector.getChild (samplerChild))
    {
        // The host manager's part names no plug-in, which leaves its source as it was.
        if (hostManager->getHostType() != HostManager::hostSampler)
            hostManager->setHostType (HostManager::hostSampler);
        sampler->loadSound (*child);
    }
}

void SoundPreset::reflect (ZB::Reflector& reflector)
{
    bool pluginInit = isPluginInit.load();
    reflector.reflect (pluginInitKey, pluginInit);
    if (reflector.isLoading())
        isPluginInit.exchange (pluginInit);

    if (reflector.isLoading())
        load (reflector, false);
    else
        save (reflector, false);
}
