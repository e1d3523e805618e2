/*
 * Builds preset folder paths from the factory and user roots and prepares a folder for writing.
 * The path functions only join names, so a returned path may name no existing folder.
 * ensurePresetFolder changes the disk in a fixed order: write permission first, then a file in the
 * way, then creation.
 */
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

    Presets::RootFolders kindRootFolders (const char* kindFolder)
    {
        using namespace Presets;
        const auto under = [kindFolder] (const juce::File& root, const char* last)
        {
            return root.getChildFile (Texts::presetsFolder).getChildFile (kindFolder).getChildFile (last).getFullPathName();
        };
        return { { Texts::factoryLabel, under (getFactoryRootFolder(), Texts::factoryFolder) },
                 { Texts::userLabel, under (getUserRootFolder(), Texts::userFolder) },
                 { Texts::favouritesLabel, under (getUserRootFolder(), Texts::favouritesFolder) } };
    }

    bool ensurePresetFolder (const juce::File& folder)
    {
        if (folder == juce::File())
            return false;

        // A folder not yet created is judged by its nearest existing parent.
        if (! folder.hasWriteAccess())
        {
            const auto userRoot = getUserRootFolder();
            if (userRoot.exists())
                makeWritableByOwner (userRoot, true);
        }

        if (folder.isDirectory())
            return true;

        // A folder cannot be created while a file holds its name. If the move fails, creation
        // fails too and the result is false.
        if (folder.existsAsFile())
            folder.moveFileTo (folder.getNonexistentSibling (true));

        return folder.createDirectory().wasOk() && folder.isDirectory();
    }
}
