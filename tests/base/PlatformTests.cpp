#include "platform/AppDataFolder.h"
#include "platform/ChildProcesses.h"
#include "platform/SettingsFiles.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

TEST (AppDataFolder, liesInTheXdgConfigFolder)
{
    const auto config = TestHelpers::getTestHome().getChildFile (".config");
    EXPECT_EQ (ZB::getAppDataFolder(), config.getChildFile ("Quellmark/Tindral"));
    EXPECT_EQ (ZB::getAppDataFile ("prefs.old", "txt"), config.getChildFile ("Quellmark/Tindral/prefs.txt"));
    EXPECT_EQ (ZB::getAppDataFile ("capture", ".mid").getFileName(), "capture.mid");
}

TEST (SettingsFiles, everyProgramFindsTheScannerFileInTheAppDataFolder)
{
    EXPECT_EQ (ZB::getScannerSettingsFile(), ZB::getAppDataFolder().getChildFile ("Plugin Scanner.settings"));

    juce::PropertiesFile file (ZB::makeSettingsFileOptions ("Plugin Scanner"));
    file.setValue ("pluginList", "x");
    EXPECT_TRUE (file.saveIfNeeded());
    EXPECT_TRUE (ZB::getScannerSettingsFile().existsAsFile());
}

TEST (ChildProcesses, aStartedProgramKeepsNoFileOfThisProcessOpen)
{
    // A file of ours without close-on-exec, as the framework leaves its devices and sockets.
    const int leaked = ::dup2 (::open ("/dev/null", O_RDONLY), 200);
    ASSERT_EQ (leaked, 200);

    const auto listing = TestHelpers::makeTempFolder ("children").getChildFile ("fds.txt");
    ASSERT_TRUE (ZB::ChildProcesses::getInstance().start (
        { "/bin/sh", "-c", "exec ls -1 /proc/self/fd > '" + listing.getFullPathName() + "'" }));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([] { return ZB::ChildProcesses::getInstance().reapAndCountRunning() == 0; },
                                                   (int) (5000 * TestHelpers::sanitizerSlowdown)));
    ::close (leaked);

    auto open = juce::StringArray::fromLines (listing.loadFileAsString().trim());
    for (auto standard : { "0", "1", "2" })
        EXPECT_TRUE (open.contains (standard)) << standard;
    EXPECT_FALSE (open.contains ("200")) << open.joinIntoString (" ");
}
