#pragma once
#include <juce_core/juce_core.h>
#include <optional>

// The two folders below which preset files (and the factory content) live.
namespace ZB
{
    /** Name of the one-line file, in an XDG config folder's Quellmark/Tindral, that the
        install step writes with the absolute path of the installed factory content. */
    inline constexpr const char* installLocationFileName = "InstallLocation";

    /** The first absolute path in the one-line file of this name that the install step writes
        into an XDG config folder's Quellmark/Tindral ($XDG_CONFIG_HOME, then each of
        $XDG_CONFIG_DIRS, default /etc/xdg); nothing when no such file holds one. */
    std::optional<juce::File> readInstalledPath (const juce::String& fileName);

    /** The installed content's folder: the first absolute path read from the install-location
        file ($XDG_CONFIG_HOME, then each of $XDG_CONFIG_DIRS, default /etc/xdg), else the
        shared documents folder (/opt) + "Quellmark" + "Tindral". Never created or tested. */
    juce::File getFactoryRootFolder();

    /** The user's Documents folder + "Quellmark" + "Tindral". Never created here. */
    juce::File getUserRootFolder();

    /** Points both roots somewhere else while it lives (tests); restores the previous roots. */
    class ScopedPresetRoots
    {
    public:
        ScopedPresetRoots (const juce::File& factoryRoot, const juce::File& userRoot);
        ~ScopedPresetRoots();

        ScopedPresetRoots (const ScopedPresetRoots&) = delete;
        ScopedPresetRoots& operator= (const ScopedPresetRoots&) = delete;

    private:
        std::optional<juce::File> previousFactory, previousUser;
    };
}
