#include "editor/browsers/ScanQuestionMemory.h"
#include "platform/AppDataFolder.h"

namespace ScanQuestionMemory
{
    juce::File file() { return ZB::getAppDataFile ("Scan Declined", "txt"); }

    // Only whether the file is there counts: nothing is read from it.
    bool isDeclined() { return file().existsAsFile(); }

    void rememberDeclined()
    {
        // A copy of the program that may not write in its folder keeps the answer for as long
        // as its browser lives (it asks once).
        const auto answer = file();
        if (ZB::mayWriteAppDataFolder() && answer.getParentDirectory().createDirectory())
            answer.replaceWithText ("The question whether to scan for instrument plug-ins was answered \"Not now\".\n"
                                    "Remove this file, or start a scan, to be asked again.\n",
                                    false, false, "\n");
    }

    void forget()
    {
        if (isDeclined() && ZB::mayWriteAppDataFolder())
            file().deleteFile();
    }
}
