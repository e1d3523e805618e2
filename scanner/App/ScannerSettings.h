#pragma once
#include "platform/SettingsFiles.h"
#include <cctype>
#include <cstring>

// The scanner's settings file "Plugin Scanner.settings" (~/.config/Quellmark/Tindral), which the
// instrument reads too. Its known-plug-in XML: "KNOWNPLUGINS" with one "PLUGIN" element per
// instrument (written by the shared codec in platform/PluginXml.h) and one "BLACKLISTED" element
// with attribute "id" per blacklisted file.
namespace PluginScanner::ScannerSettings
{
    inline constexpr const char* pluginListKey = "pluginList";
    inline constexpr const char* knownPluginsTag = "KNOWNPLUGINS";
    inline constexpr const char* blacklistedTag = "BLACKLISTED";
    inline constexpr const char* blacklistedIdAttribute = "id";

    /** The list's blacklist gathers the entries of these settings, of the blacklist file and of
        every scan's failures, so it may outgrow what the settings' reader takes in. The list
        saves only its newest entries: at most ZB::maxBlacklistedFiles, taking at most this many
        bytes, which leaves room for the plug-ins and the other keys within the file's limit. */
    inline constexpr juce::int64 blacklistBytesBudget = ZB::scannerSettingsLimits.maxBytes - 4 * 1024 * 1024;

    /** No less than the framework's writer takes for one blacklist entry: about 30 bytes of
        indentation, tag, quotes and line end, and the id, each of whose characters it writes as
        it is or as a character reference of up to 10 bytes. */
    inline juce::int64 blacklistEntryBytes (const juce::String& id)
    {
        juce::int64 bytes = 32;
        for (auto c : id)
            bytes += c > 0 && c < 128 && (std::isalnum ((int) c) || std::strchr (" /._-+()[],:~", (int) c) != nullptr) ? 1 : 10;
        return bytes;
    }

    /** The same options the instrument uses; readOnly sets doNotSave. */
    inline juce::PropertiesFile::Options options (bool readOnly = false)
    {
        auto o = ZB::makeSettingsFileOptions (ZB::scannerSettingsName, "settings", 3000);
        o.doNotSave = readOnly;
        o.commonToAllUsers = false;
        o.ignoreCaseOfKeyNames = false;
        return o;
    }

    /** What the framework's settings reader may open at the start (see ZB::settingsFileToRead),
        under this file's limits, which admit the longest blacklist. */
    inline juce::File fileToRead (juce::File* refusedCopy)
    {
        return ZB::settingsFileToRead (options().getDefaultFile(), refusedCopy, ZB::scannerSettingsLimits);
    }

    /** The known-plug-in list in the settings; null when there is none or the guard refuses it. */
    inline std::unique_ptr<juce::XmlElement> readPluginList (const juce::PropertiesFile& settings)
    {
        return ZB::SafeXml::parse (settings.getValue (pluginListKey), ZB::scannerSettingsLimits);
    }
}
