#include "SettingsFiles.h"
#include "AppDataFolder.h"
#include "SafeXml.h"
#include <sys/stat.h>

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

    juce::int64 fileChangeStamp (const juce::File& file)
    {
        struct stat info {};
        if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return 0;
        auto stamp = (juce::uint64) info.st_mtim.tv_sec * 1000000000ull + (juce::uint64) info.st_mtim.tv_nsec;
        stamp = stamp * 1000003ull + (juce::uint64) info.st_ino;
        stamp = stamp * 1000003ull + (juce::uint64) info.st_size;
        return (juce::int64) (stamp == 0 ? 1 : stamp);
    }

    bool setAsideRefusedSettingsFile (const juce::File& file)
    {
        if (SafeXml::isAcceptableSettingsFile (file))
            return true;

        const auto aside = file.getSiblingFile (file.getFileName() + ".refused");
        aside.deleteFile();
        if (! file.moveFileTo (aside))
            file.deleteFile();
        return false;
    }
}
