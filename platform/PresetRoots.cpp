/*
 * Works out where factory and user content lies. An override set by a ScopedPresetRoots wins;
 * otherwise the factory root comes from a path file in the config folders, with a fixed folder as
 * fallback, and the user root from the documents folder. Nothing found is cached, so each call
 * without an override looks again. The overrides are shared between threads and are touched only
 * under the mutex.
 */
#include "PresetRoots.h"
#include "AppDataFolder.h"
#include "SafeXml.h"
#include <cstdlib>
#include <mutex>

namespace ZB
{
    namespace
    {
        // Read on the preset-refresh threads as well as on the message thread.
        std::mutex overrideMutex;
        // Empty means no override is in force.
        std::optional<juce::File> factoryOverride, userOverride;

        juce::File productFolderIn (const juce::File& base)
        {
            return base.getChildFile (companyFolderName).getChildFile (productFolderName);
        }

        std::optional<juce::File> readPathFile (const juce::File& configFolder, const juce::String& fileName)
        {
            // Only a regular file is read: a pipe here would stop every program at start.
            const auto text = SafeXml::readTextFile (productFolderIn (configFolder).getChildFile (fileName),
                                                     SafeXml::maxTextFileBytes);
            if (! text)
                return std::nullopt;

            // Blank and relative lines are passed over: the lines "", "content" and " /opt/x "
            // give /opt/x.
            for (auto line : juce::StringArray::fromLines (*text))
            {
                line = line.trim();
                if (line.isNotEmpty() && juce::File::isAbsolutePath (line))
                    return juce::File (line);
            }
            return std::nullopt;
        }

        juce::Array<juce::File> configFolders()
        {
            juce::Array<juce::File> folders;
            folders.add (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));

            // An unset variable gives a null pointer, which becomes an empty string and so leads
            // to the default below.
            juce::String dirs (std::getenv ("XDG_CONFIG_DIRS"));
            if (dirs.trim().isEmpty())
                dirs = "/etc/xdg";
            // The order of the folders is their priority. Empty or relative entries are dropped:
            // "/a::b:/c" adds /a and /c.
            for (auto& dir : juce::StringArray::fromTokens (dirs, ":", ""))
                if (juce::File::isAbsolutePath (dir))
                    folders.add (juce::File (dir));
            return folders;
        }
    }

    std::optional<juce::File> readInstalledPath (const juce::String& fileName)
    {
        // A folder whose file is missing, unreadable or without an absolute path does not end the
        // search; the next one is tried.
        for (auto& folder : configFolders())
            if (auto location = readPathFile (folder, fileName))
                return location;
        return std::nullopt;
    }

    juce::File getFactoryRootFolder()
    {
        {
            // The inner block releases the lock before any path file is read, so slow disk access
            // does not hold up other threads.
            std::lock_guard<std::mutex> guard (overrideMutex);
            if (factoryOverride)
                return *factoryOverride;
        }

        if (auto location = readInstalledPath (installLocationFileName))
            return *location;

        // JUCE's shared documents folder on Linux is /opt.
        return productFolderIn (juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory));
    }

    juce::File getUserRootFolder()
    {
        {
            std::lock_guard<std::mutex> guard (overrideMutex);
            if (userOverride)
                return *userOverride;
        }
        return productFolderIn (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    }

    ScopedPresetRoots::ScopedPresetRoots (const juce::File& factoryRoot, const juce::File& userRoot)
    {
        // Both overrides change under one lock, and the earlier values are kept for the
        // destructor. Nested objects must end in reverse order of creation, or an outer one's
        // roots would be put back after it has gone.
        std::lock_guard<std::mutex> guard (overrideMutex);
        previousFactory = std::exchange (factoryOverride, factoryRoot);
        previousUser = std::exchange (userOverride, userRoot);
    }

    ScopedPresetRoots::~ScopedPresetRoots()
    {
        std::lock_guard<std::mutex> guard (overrideMutex);
        factoryOverride = previousFactory;
        userOverride = previousUser;
    }
}
