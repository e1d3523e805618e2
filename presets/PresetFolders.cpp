#include "PresetFolders.h"
#include "PresetTexts.h"
#include "platform/FilePermissions.h"

namespace ZB
{
    juce::File getFactoryPresetsFolder()
    {
        return getFactoryRootFolder().getChildFile (Presets::Texts::presetsFolder)
                                     .getChildFile (Presets::Texts::factoryFolder);
    }

    juce::File getUserPresetsFolder()
    {
        return getUserRootFolder().getChildFile (Presets::Texts::presetsFolder)
                                  .getChildFile (Presets::Texts::userFolder);
    }

    bool ensurePresetFolder (const juce::File& folder)
    {
        if (folder == juce::File())
            return false;

        if (! folder.hasWriteAccess())
        {
            const auto userRoot = getUserRootFolder();
            if (userRoot.exists())
                makeWritableByOwner (userRoot, true);
        }

        if (folder.isDirectory())
            return true;

        if (folder.existsAsFile())
            folder.moveFileTo (folder.getNonexistentSibling (true));

        return folder.createDirectory().wasOk() && folder.isDirectory();
    }
}
