#include "AppDataFolder.h"

namespace ZB
{
    juce::File getAppDataFolder()
    {
        // On Linux JUCE answers $XDG_CONFIG_HOME or ~/.config.
        auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
        return base.getChildFile (companyFolderName).getChildFile (productFolderName);
    }

    juce::File getAppDataFile (const juce::String& name, const juce::String& extension)
    {
        return getAppDataFolder().getChildFile (name).withFileExtension (extension);
    }
}
