#pragma once
#include <juce_core/juce_core.h>

/** The user's "Not now" to the question whether to scan for instrument plug-ins, kept in the
    per-user application-data folder: no editor of any session asks again until a scan is
    started or instruments are known. */
namespace ScanQuestionMemory
{
    /** Where the answer is kept (a file whose presence is the answer). */
    juce::File file();

    bool isDeclined();

    /** The user answered "Not now". A failed write is silent: the question comes again. Neither
        this nor forget changes the file while the program may not write in its folder
        (ZB::mayWriteAppDataFolder). */
    void rememberDeclined();

    /** A scan was started or instruments are known: the question may be asked again. */
    void forget();
}
