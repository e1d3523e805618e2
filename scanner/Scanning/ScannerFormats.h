#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace PluginScanner
{
    /** The folders a scan searches by default: ~/.vst, /usr/lib/vst, /usr/local/lib/vst and the
        VST_PATH entries for VST; ~/.vst3, /usr/lib/vst3, /usr/local/lib/vst3 and the VST3_PATH
        entries for VST3 (JUCE's own lists drop the defaults when VST_PATH is set and ignore VST3_PATH). */
    juce::FileSearchPath getLinuxSearchFolders (bool vst3);

    /** JUCE's VST format with the scanner's default folders. */
    class ScannerVSTFormat final : public juce::VSTPluginFormat
    {
    public:
        juce::FileSearchPath getDefaultLocationsToSearch() override { return getLinuxSearchFolders (false); }
    };

    /** JUCE's VST3 format with the scanner's default folders. */
    class ScannerVST3Format final : public juce::VST3PluginFormat
    {
    public:
        juce::FileSearchPath getDefaultLocationsToSearch() override { return getLinuxSearchFolders (true); }
    };

    /** VST, then VST3: the formats the scanner's window scans. */
    void addScannerFormats (juce::AudioPluginFormatManager& manager);
}
