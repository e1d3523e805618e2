/*
 * Looks up the scanner's folder on each call, keeping no state, and builds the program's path from
 * a given folder.
 */
#include "ScannerLocation.h"
#include "PresetRoots.h"
#include <cstdlib>

namespace ZB
{
    juce::String getScannerFolder()
    {
        // An unset variable gives null, hence an empty string, which is not absolute.
        const juce::String fromEnvironment (std::getenv (scannerFolderVariable));
        if (juce::File::isAbsolutePath (fromEnvironment.trim()))
            return fromEnvironment.trim();

        if (auto installed = readInstalledPath (scannerLocationFileName))
            return installed->getFullPathName();

        return defaultScannerFolder;
    }

    juce::File getScannerProgram (const juce::String& folder)
    {
        // juce::File would resolve a relative "bin" against the working directory.
        if (! juce::File::isAbsolutePath (folder))
            return {};
        return juce::File (folder).getChildFile (scannerProgramName);
    }
}
