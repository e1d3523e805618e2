#pragma once
#include "platform/SettingsFiles.h"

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
