#pragma once
#include <juce_core/juce_core.h>

// The per-user folder where the system keeps its own files (~/.config/Quellmark/Tindral).
namespace ZB
{
    /** The company and product folder names below the user's application-data folder. */
    inline constexpr const char* companyFolderName = "Quellmark";
    inline constexpr const char* productFolderName = "Tindral";

    /** ~/.config/Quellmark/Tindral (XDG config folder). Not created here. */
    juce::File getAppDataFolder();

    /** A file in the application-data folder; the extension replaces any the name has. */
    juce::File getAppDataFile (const juce::String& name, const juce::String& extension);
}
