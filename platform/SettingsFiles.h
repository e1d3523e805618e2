#pragma once
#include <juce_data_structures/juce_data_structures.h>

// One place that decides where the programs' settings files live, so that the
// instrument, the standalone program and the scanner all find the same files
// in ~/.config/Quellmark/Tindral (JUCE alone would use ~/Quellmark/Tindral on Linux).
namespace ZB
{
    /** Options for a settings file called "<applicationName>.<suffix>" in the app-data folder. */
    juce::PropertiesFile::Options makeSettingsFileOptions (const juce::String& applicationName,
                                                           const juce::String& filenameSuffix = "settings",
                                                           int millisecondsBeforeSaving = 3000);

    /** The file those options point at. */
    juce::File getSettingsFile (const juce::String& applicationName,
                                const juce::String& filenameSuffix = "settings");

    /** The scanner's settings file, "Plugin Scanner.settings", which holds the known-plug-in list. */
    inline const char* scannerSettingsName = "Plugin Scanner";
    juce::File getScannerSettingsFile();

    /** What tells one version of a file from the next, 0 when it cannot be read. The
        framework gives modification times in whole seconds here, so two saves within one
        second would look like one: the stamp takes the nanoseconds, the file's inode (a save
        that replaces the file changes it) and its size. */
    juce::int64 fileChangeStamp (const juce::File& file);

    /** Makes a settings file safe for the framework's properties reader, which parses the
        file as it opens it: a file the input guard refuses is moved aside (beside it, with
        ".refused" added to its name, replacing an older one) and kept for the user, so the
        program starts from empty settings. False when the file was moved aside. */
    bool setAsideRefusedSettingsFile (const juce::File& file);
}
