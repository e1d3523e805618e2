#include "SettingsFiles.h"
#include "AppDataFolder.h"

namespace ZB
{
    juce::PropertiesFile::Options makeSettingsFileOptions (const juce::String& applicationName,
                                                           const juce::String& filenameSuffix,
                                                           int millisecondsBeforeSaving)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = applicationName;
        options.filenameSuffix = filenameSuffix;
        // JUCE puts "~/" + folderName on Linux; an absolute folder name inside
        // the XDG config folder keeps every program on the same file.
        options.folderName = getAppDataFolder().getFullPathName();
        options.osxLibrarySubFolder = "Application Support";
        options.millisecondsBeforeSaving = millisecondsBeforeSaving;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.processLock = nullptr;
        return options;
    }

    juce::File getSettingsFile (const juce::String& applicationName, const juce::String& filenameSuffix)
    {
        return makeSettingsFileOptions (applicationName, filenameSuffix).getDefaultFile();
    }

    juce::File getScannerSettingsFile()
    {
        return getSettingsFile (scannerSettingsName);
    }
}
