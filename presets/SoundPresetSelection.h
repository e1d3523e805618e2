#pragma once
#include "PresetTree.h"
#include "SamplerSoundBank.h"
#include "SoundPreset.h"
#include <juce_audio_processors/juce_audio_processors.h>

class CustomKnownPluginList;
class SoundPresetSelection;

/** Reduces a manufacturer, plug-in or format name to one legal file-name component
    (no separators, not "." or "..", never empty). */
juce::String makeBankFolderComponent (const juce::String& name);

/** The folder, relative to a sound-preset root, that holds one plug-in's presets:
    "<manufacturer>/<plug-in> (<format>)". */
juce::String getBankFolderName (const juce::PluginDescription& plugin);

/** That folder below a sound-preset root, each name taken literally (ZB::childOf). */
juce::File getBankFolder (const juce::File& root, const juce::PluginDescription& plugin);

/** The sound presets of one known plug-in (factory, then user), then its "Init Preset" item. */
class SoundPresetBank
{
public:
    SoundPresetBank (ZB::Presets::PresetInfo& info, bool isPluginInit, const juce::String& currentIdentifier,
                     ZB::Presets::RootFolders folders, int& nextId, int& nextInitId, int& selectedId,
                     SoundPresetSelection& selection, const juce::PluginDescription& plugin,
                     const ZB::Presets::StopFunction& stop);

    std::vector<ZB::Presets::Description> getAllDescriptions() const;

    /** A description of the file when it is a sound preset of this bank's plug-in that the
        sound preset can load; nothing otherwise. */
    std::unique_ptr<ZB::Presets::Description> readSoundPresetDescription (const juce::File& file) const;

    ZB::Presets::PresetInfo* info;
    juce::PluginDescription plugin;
    ZB::Presets::Reader reader;
    juce::PopupMenu menu, pluginMenu;
    std::vector<ZB::Presets::Tree> trees;

private:
    SoundPreset* preset;

    JUCE_DECLARE_NON_COPYABLE (SoundPresetBank)
};

/** The sound kind's browsing state: the internal sampler's sounds, and one bank per usable
    known plug-in, grouped by manufacturer into one menu. The model keeps two, like the pattern kind. */
class SoundPresetSelection
{
public:
    static constexpr int firstInitId = 2000000000;

    SoundPresetSelection (SoundPreset& preset, CustomKnownPluginList& knownPlugins);

    void rebuild (const ZB::Presets::StopFunction& stop);
    void selectPreset (int id);
    std::optional<ZB::Presets::Description> findDescription (int id) const;
    /** Whether the id is one of the internal sampler's sounds. */
    bool isSamplerSound (int id) const;

    /** The plug-ins' sound presets, by manufacturer. */
    juce::PopupMenu menu;
    /** The internal sampler's sounds (their ids come first); none before the first rebuild. */
    std::unique_ptr<SamplerSoundBank> samplerSounds;
    juce::String currentIdentifier;
    SoundPreset& preset;
    int selectedId = -4;
    CustomKnownPluginList& knownPlugins;
    std::vector<std::unique_ptr<SoundPresetBank>> banks;
    int nextId = 0;
    int nextInitId = firstInitId;
    /** Refresh thread: called before each plug-in sound preset is read, when set. Tests hold a
        scan there; set it only while no scan runs. */
    std::function<void (const juce::File&)> beforeEachRead;

private:
    void mergeManufacturers();
    std::optional<ZB::Presets::Description> findSamplerSound (int id) const;

    JUCE_DECLARE_NON_COPYABLE (SoundPresetSelection)
};
