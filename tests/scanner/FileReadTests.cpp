// Files the scanner program reads from its data and settings folders: a named pipe in place
// of any of them is refused at once, as an unreadable file is.
#include "ScannerTestSupport.h"
#include "platform/SettingsFiles.h"
#include "scanner/App/ScannerSettings.h"
#include "scanner/Log/ScannerLog.h"
#include "scanner/UI/MainHostWindow.h"
#include "support/PipeInPlace.h"
#include <gtest/gtest.h>

using namespace PluginScanner;

// Puts a named pipe where each reader expects a regular file, runs the reader through
// PipeInPlace::readReturns and checks what it made of the pipe. Opening a pipe for reading
// normally blocks until a writer appears, so a reader that simply opens the path would hang. Each
// row of the table gives the path, the call with its own test of refusal, and whether the pipe
// must still be there afterwards.
TEST (ScannerFileReads, aPipeInPlaceOfAnyFileTheScannerReadsIsRefusedAtOnce)
{
    CustomKnownPluginList list;
    const auto logs = TestHelpers::makeTempFolder ("logs");
    const auto ownLog = logs.getChildFile ("own.txt");
    ASSERT_TRUE (ownLog.replaceWithText ("line"));
    const auto desk = TestHelpers::makeTempFolder ("desk");

    struct Case
    {
        const char* reader;
        juce::File pipe;
        std::function<bool()> refuses;
        // False for the rows whose reader may move or delete the pipe; its presence is then not
        // checked.
        bool pipeStays = true;
    };
    const Case cases[] = {
        { "blacklist file", list.getBlacklistFile(),
          [&]
          {
              list.applyBlacklistFile();
              list.addToBlacklistFile ("/p/a.so");
              return list.readBlacklistFile().isEmpty() && list.getBlacklistedFiles().isEmpty();
          } },
        // The standalone program opens its settings file the same way.
        { "settings file at start", ScannerSettings::options().getDefaultFile(),
          [] { return ! ZB::setAsideRefusedSettingsFile (ScannerSettings::options().getDefaultFile()); }, false },
        { "log export", logs.getChildFile ("stuck.txt"),
          [&]
          {
              // The export must still succeed with the regular log beside the pipe: one entry,
              // own.txt, and none for stuck.txt.
              const auto result = MainHostWindow::writeLogReport (logs, desk);
              juce::ZipFile zip (result.target);
              return result.ok && zip.getNumEntries() == 1 && zip.getEntry (0)->filename == "own.txt";
          } },
        { "old log files", logs.getChildFile ("old.txt"),
          [&] { QMLoggerSingleton::purgeOldLogs (logs, ownLog, 1); return ownLog.existsAsFile(); }, false },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (PipeInPlace::make (c.pipe)) << c.reader;
        // Starts as false, so a reader that never finishes is not taken for one that refused.
        bool refused = false;
        EXPECT_TRUE (PipeInPlace::readReturns (c.pipe, [&] { refused = c.refuses(); })) << c.reader;
        EXPECT_TRUE (refused) << c.reader;
        if (c.pipeStays)
            EXPECT_TRUE (PipeInPlace::isPipe (c.pipe)) << c.reader;
        // Two rows share the logs folder, so each pipe goes before the next row runs. The line
        // below also clears a copy set aside under the .refused name.
        c.pipe.deleteFile();
        c.pipe.getSiblingFile (c.pipe.getFileName() + ".refused").deleteFile();
    }
}
