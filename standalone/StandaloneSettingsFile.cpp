#include "StandaloneSettingsFile.h"
#include "platform/SettingsFiles.h"

namespace QM::StandaloneSettingsFile
{
    juce::PropertiesFile::Options options()
    {
        auto result = ZB::makeSettingsFileOptions ("Tindral", "settings", 3000);
        result.commonToAllUsers = false;
        result.ignoreCaseOfKeyNames = false;
        result.doNotSave = false;
        return result;
    }

    std::unique_ptr<juce::PropertiesFile> open (const juce::File& file, juce::File* refusedCopy)
    {
        // The framework's reader parses the file in its constructor, without limits.
        ZB::setAsideRefusedSettingsFile (file, refusedCopy);
        return std::make_unique<juce::PropertiesFile> (file, options());
    }
}
