/*
 * Checks where the preset roots resolve to, and what happens on disk when a preset folder is made
 * writable or has to replace a file. The first two tests create no TempRoots and so see the
 * default locations, which the install location file can move for the factory root. The others
 * create a TempRoots first, which puts both roots below temporary folders for as long as it lives.
 */
#include "PresetTestSupport.h"
#include "platform/AppDataFolder.h"
#include "platform/FilePermissions.h"
#include <sys/stat.h>

using namespace PresetTests;

namespace
{
    mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        stat (f.getFullPathName().toRawUTF8(), &info);
        // The mask drops the file type bits that st_mode also carries, so a folder compares equal
        // to a plain 0755.
        return info.st_mode & 0777;
    }

    void setMode (const juce::File& f, mode_t mode)
    {
        chmod (f.getFullPathName().toRawUTF8(), mode);
    }

    juce::File installLocationFile()
    {
        return ZB::getAppDataFolder().getChildFile (ZB::installLocationFileName);
    }
}

TEST (PresetFolders, factoryRootFallsBackToOptAndFollowsTheInstallLocationFile)
{
    installLocationFile().deleteFile();
    EXPECT_EQ (ZB::getFactoryRootFolder(), juce::File ("/opt/Quellmark/Tindral"));

    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        { "/srv/tindral/\n", "/srv/tindral" },                 // trailing separator dropped
        { "\n  /srv/other  \r\n", "/srv/other" },              // first non-empty line, trimmed
        { "relative/path\n", "/opt/Quellmark/Tindral" },       // only absolute paths count
        { "C:\\Program Files\\Tindral\n", "/opt/Quellmark/Tindral" },
    };
    for (auto& c : cases)
    {
        // The root is asked for again after every rewrite of the file, so an answer remembered
        // from an earlier case would fail here.
        installLocationFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (installLocationFile().replaceWithText (c.text));
        EXPECT_EQ (ZB::getFactoryRootFolder(), juce::File (c.expected)) << c.text;
    }
    installLocationFile().deleteFile();
}

TEST (PresetFolders, userRootIsInDocumentsAndNothingIsCreated)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (ZB::getUserRootFolder(), documents.getChildFile ("Quellmark/Tindral"));
    EXPECT_EQ (ZB::getUserPresetsFolder(), documents.getChildFile ("Quellmark/Tindral/Presets/User"));
    EXPECT_EQ (ZB::getUserPresetsFolder(), ZB::getUserPresetsFolder());
    // Holds only because the getters above compute paths and leave creating the folders to others.
    EXPECT_FALSE (ZB::getUserRootFolder().exists());
}

TEST (PresetFolders, testsOverrideBothRoots)
{
    TempRoots temp;
    EXPECT_EQ (ZB::getFactoryPresetsFolder(), temp.factoryRoot.getChildFile ("Presets/Factory"));
    EXPECT_EQ (ZB::getUserPresetsFolder(), temp.userRoot.getChildFile ("Presets/User"));
}

TEST (PresetFolders, makingTheUserFolderWritableSetsTheOwnersWriteBitOnly)
{
    TempRoots temp;
    const auto folder = temp.userRoot.getChildFile ("Presets/User");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("a.SVNPreset");
    ASSERT_TRUE (file.replaceWithText ("x"));

    setMode (file, 0444);
    setMode (folder, 0555);
    setMode (temp.userRoot.getChildFile ("Presets"), 0555);
    // 0550 differs from the modes below it to show that group and other bits stay as they were:
    // adding 0200 gives 0750 here, 0755 for the folder and 0644 for the file.
    setMode (temp.userRoot, 0550);

    EXPECT_TRUE (ZB::makeWritableByOwner (temp.userRoot, true));

    EXPECT_EQ (modeOf (temp.userRoot), 0750u);
    EXPECT_EQ (modeOf (folder), 0755u);
    EXPECT_EQ (modeOf (file), 0644u);
}

TEST (PresetFolders, aFileInTheFoldersPlaceIsMovedAside)
{
    TempRoots temp;
    const auto folder = temp.userRoot.getChildFile ("Presets/User");
    folder.getParentDirectory().createDirectory();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    EXPECT_TRUE (ZB::ensurePresetFolder (folder));
    EXPECT_TRUE (folder.isDirectory());
    // The blocking file survives under a numbered name beside the new folder.
    EXPECT_EQ (fileNamesIn (folder.getParentDirectory()), juce::StringArray ("User(2)"));
    // Both missing levels, a and b, are made in one call.
    EXPECT_TRUE (ZB::ensurePresetFolder (folder.getChildFile ("a/b")));
    EXPECT_TRUE (folder.getChildFile ("a/b").isDirectory());
}
