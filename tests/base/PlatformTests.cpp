#include "platform/AppDataFolder.h"
#include "platform/SettingsFiles.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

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
