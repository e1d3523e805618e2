// The scanner's log files: line format, the purge of old files, the file of this process.
#include "scanner/Log/ScannerLog.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <optional>

using namespace PluginScanner;

// Checks the scanner's logging through QMLoggerSingleton, logLine and the file-in-use helpers of
// ZB. The format test passes in a fixed time, and the purge tests build throwaway folders with
// back-dated files, so neither depends on the real log folder. The other two write through logLine
// and then inspect the file of the process-wide logger, which they share.
TEST (ScannerLog, LineFormatHasDateTwelveHourTimeAndMilliseconds)
{
    // juce::Time counts months from 0, so 11 gives "Dec". The 7 milliseconds are expected without
    // padding, while minutes and seconds keep two digits.
    const juce::Time t (2026, 11, 15, 9, 5, 3, 7, true);
    EXPECT_EQ (QMLoggerSingleton::formatLine ("hello", t), "[15 Dec 2026 9:05:03am 7] hello\r\n");
}

TEST (ScannerLog, LogLineNamesObjectAndThreadAndSkipsEmptyText)
{
    int object = 0;
    logLine ("ScannerLogTests::marker()", &object);
    logLine ({}, &object);

    const auto file = QMLoggerSingleton::getInstance()->getLogFile();
    EXPECT_TRUE (file.getParentDirectory() == getScannerLogFolder());
    EXPECT_TRUE (file.getFileName().startsWith ("Tindral-PluginScanner"));

    juce::StringArray lines;
    file.readLines (lines);
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("Log Files limit: 40"));
    // The last match wins, and -1 means none was found, which ends the test before the index is
    // used.
    int marker = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains ("ScannerLogTests::marker()"))
            marker = i;
    ASSERT_GE (marker, 0);
    EXPECT_TRUE (lines[marker].contains ("] [OA "));
    EXPECT_TRUE (lines[marker].endsWith ("[TA 1106] ScannerLogTests::marker()"));
}

TEST (ScannerLog, PurgeKeepsTheNewestFortyAndAlwaysTheOwnFile)
{
    const auto folder = TestHelpers::makeTempFolder ("logs");
    const auto now = juce::Time::getCurrentTime();
    juce::Array<juce::File> files;
    for (int i = 0; i < 45; ++i)
    {
        auto f = folder.getChildFile ("log" + juce::String (i) + ".txt");
        f.create();
        // File i is i + 1 minutes old, so index 0 is the newest and a higher index is purged
        // sooner.
        f.setLastModificationTime (now - juce::RelativeTime::minutes (i + 1));
        files.add (f);
    }

    // The own file is the oldest here (a long-running process): it must still stay.
    const auto own = folder.getChildFile ("own.txt");
    own.create();
    own.setLastModificationTime (now - juce::RelativeTime::days (3));
    const auto other = folder.getChildFile ("notes.md");
    other.create();

    QMLoggerSingleton::purgeOldLogs (folder, own, 40);

    EXPECT_TRUE (own.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
    // The own file counts towards the limit: of 46 .txt files, it and the 39 newest others stay,
    // and log39 to log44 go. The .md file is neither counted nor deleted.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.txt").size(), 40);
    for (int i = 0; i < 39; ++i)
        EXPECT_TRUE (files[i].existsAsFile()) << i;
    for (int i = 39; i < 45; ++i)
        EXPECT_FALSE (files[i].existsAsFile()) << i;
}

TEST (ScannerLog, PurgeNeverDeletesTheLogOfALiveProcess)
{
    // A long scan: the coordinator's file is the oldest of many worker files.
    struct Case { const char* label; bool ownerRunning; };
    for (auto c : { Case { "coordinator running", true }, Case { "coordinator gone", false } })
    {
        SCOPED_TRACE (c.label);
        const auto folder = TestHelpers::makeTempFolder (juce::String ("livelogs-") + (c.ownerRunning ? "a" : "b"));
        const auto now = juce::Time::getCurrentTime();
        const auto coordinator = folder.getChildFile ("coordinator.txt");
        coordinator.create();
        // At 60 minutes it is older than the oldest worker file (45 minutes), so by age alone it
        // would go first.
        coordinator.setLastModificationTime (now - juce::RelativeTime::hours (1));
        for (int i = 0; i < 45; ++i)
        {
            auto f = folder.getChildFile ("worker" + juce::String (i) + ".txt");
            f.create();
            f.setLastModificationTime (now - juce::RelativeTime::minutes (i + 1));
        }
        const auto own = folder.getChildFile ("newest.txt");
        own.create();

        {
            // Lives only in this inner block, so the mark is released before the last check below
            // expects the file to be free.
            std::optional<ZB::FileInUseMark> mark;
            if (c.ownerRunning)
            {
                mark.emplace (coordinator);
                ASSERT_TRUE (mark->isHeld());
            }
            EXPECT_EQ (ZB::isFileInUse (coordinator), c.ownerRunning);
            QMLoggerSingleton::purgeOldLogs (folder, own, 40);
        }

        EXPECT_EQ (coordinator.existsAsFile(), c.ownerRunning);
        EXPECT_TRUE (own.existsAsFile());
        // Of 47 files, a marked coordinator stays on top of the limit: 40 + 1 = 41. Unmarked, it
        // is purged, leaving the own file and 39 workers.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.txt").size(), c.ownerRunning ? 41 : 40);
        EXPECT_FALSE (ZB::isFileInUse (coordinator));
    }
}

TEST (ScannerLog, TheLoggerMarksItsOwnFileAsInUse)
{
    logLine ("ScannerLogTests::inUse()");
    auto* logger = QMLoggerSingleton::getInstance();
    ASSERT_TRUE (logger->getLogFile().existsAsFile());
    // The asking process holds the mark itself, so the check must also notice marks of its own
    // process.
    EXPECT_TRUE (ZB::isFileInUse (logger->getLogFile()));
}
