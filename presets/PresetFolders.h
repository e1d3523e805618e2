#pragma once
#include "platform/PresetRoots.h"
#include "presets/Description.h"

// The preset folders every preset kind composes its own folders from. Nothing here is
// created or tested for existence except by ensurePresetFolder.
namespace ZB
{
    /** Factory root + "Presets" + "Factory". */
    juce::File getFactoryPresetsFolder();

    /** User root + "Presets" + "User". */
    juce::File getUserPresetsFolder();

    /** A preset kind's three root folders, factory, user and favourites, each under its
        label: root + "Presets" + the kind's folder + "Factory", "User" or "Favourites". */
    Presets::RootFolders kindRootFolders (const char* kindFolder);

    /** Makes sure a folder below the user root exists: when it is not writable, the owner's
        write bit is added to the user root and everything below it; a file in the folder's
        place is moved to a free sibling name; then the folder is created with its parents.
        Returns whether the folder exists afterwards. */
    bool ensurePresetFolder (const juce::File& folder);
}
