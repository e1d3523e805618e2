#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace PluginScanner
{
    /** The folders a scan searches by default: ~/.vst, /usr/lib/vst, /usr/local/lib/vst and the
        VST_PATH entries for VST; ~/.vst3, /usr/lib/vst3, /usr/local/lib/vst3 and the VST3_PATH
        entries for VST3 (JUCE's own lists drop the defaults when VST_PATH is set and ignore VST3_PATH). */
    juce::FileSearchPath getLinuxSearchFolders (bool vst3);

    /** The files below the folders that the format may read, in the order the folders list
        them. Each folder on disk is walked once, whatever links lead to it again, so links
        back into a folder end the walk instead of repeating it without end. A folder the
        format takes for a plug-in is not entered, nor is a VST3 bundle: the module inside
        one is a VST3 plug-in, not a VST one of its own. */
    juce::StringArray findPluginFiles (juce::AudioPluginFormat& format, const juce::FileSearchPath& folders, bool recursive);

    /** JUCE's VST format with the scanner's default folders and folder walk. */
    class ScannerVSTFormat final : public juce::VSTPluginFormat
    {
    public:
        juce::FileSearchPath getDefaultLocationsToSearch() override { return getLinuxSearchFolders (false); }
        juce::StringArray searchPathsForPlugins (const juce::FileSearchPath& folders, bool recursive, bool) override
        {
            return findPluginFiles (*this, folders, recursive);
        }
    };

    /** JUCE's VST3 format with the scanner's default folders and folder walk. */
    class ScannerVST3Format final : public juce::VST3PluginFormat
    {
    public:
        juce::FileSearchPath getDefaultLocationsToSearch() override { return getLinuxSearchFolders (true); }
        juce::StringArray searchPathsForPlugins (const juce::FileSearchPath& folders, bool recursive, bool) override
        {
            return findPluginFiles (*this, folders, recursive);
        }
    };

    /** VST, then VST3: the formats the scanner's window scans. */
    void addScannerFormats (juce::AudioPluginFormatManager& manager);
}
