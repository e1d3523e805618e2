#pragma once
#include <juce_core/juce_core.h>

// Where the plug-in scanner program is installed. The instrument starts it but never
// looks for it anywhere else.
namespace ZB
{
    /** Name of the one-line file, beside the install-location file, in which the install
        step writes the folder that holds the scanner program. */
    inline constexpr const char* scannerLocationFileName = "ScannerLocation";

    /** Environment variable that names the scanner's folder instead (tests). */
    inline constexpr const char* scannerFolderVariable = "TINDRAL_SCANNER_FOLDER";

    /** The scanner program's file name. */
    inline constexpr const char* scannerProgramName = "Tindral - Plugin Scanner";

    /** The scanner's command-line word for "open the window and start a scan at once". */
    inline constexpr const char* scannerStartScanArgument = "STARTSCAN";

    /** The scanner's folder when nothing names one. */
    inline constexpr const char* defaultScannerFolder = "/opt/Quellmark/Tindral";

    /** The scanner's folder: the environment variable when it holds an absolute path, else the
        path in the scanner-location file, else the default folder. Not checked for existence. */
    juce::String getScannerFolder();

    /** The scanner program in that folder; an empty path when the folder is not absolute. */
    juce::File getScannerProgram (const juce::String& folder);
}
