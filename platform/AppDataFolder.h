#pragma once
#include <juce_core/juce_core.h>
#include <functional>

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

    /** Whether this process may write, make or remove its own files in the application-data
        folder now (the preferences, the scan question's answer, the known-plug-in list written
        back): every such writer asks first, and one that may not keeps what it has in memory.
        Yes unless a gate says otherwise: a copy of the standalone program that another copy
        keeps the folder for writes nothing there. Message thread. */
    bool mayWriteAppDataFolder();

    /** Who answers mayWriteAppDataFolder from now on; an empty function lets every write go. */
    void setAppDataWriteGate (std::function<bool()> gate);
}
