// The scanner's settings file and the preferences file are data from anywhere: whatever
// they hold, each is refused or read within a second, and the sound browser then works.
#include "SoundBrowserRig.h"
#include "platform/SettingsFiles.h"
#include <sys/stat.h>

using namespace SoundBrowserTests;

namespace
{
    // One way to spoil a settings file. Both tests run through the same list, so a new entry is
    // tried on the scanner's settings and on the preferences.
    struct Variant
    {
        const char* name;
        // Puts the content at the given path, removing whatever stood there, and returns false if
        // the setup itself failed.
        std::function<bool (const juce::File&)> write;
    };

    bool writeText (const juce::File& file, const juce::String& text)
    {
        // Clearing the path first also gets rid of a folder with content, a pipe or a link. The
        // null line ending keeps the text as passed.
        file.deleteRecursively();
        return file.replaceWithText (text, false, false, nullptr);
    }

    // Opens all levels before closing the first, so they sit inside each other. 100,000 levels
    // take 300,000 + 400,000 bytes plus 46 around them, about 700 KB: extreme in depth, modest in
    // size.
    juce::String nested (int levels)
    {
        juce::MemoryOutputStream out;
        out << "<?xml version=\"1.0\"?><PROPERTIES>";
        for (int i = 0; i < levels; ++i)
            out << "<a>";
        for (int i = 0; i < levels; ++i)
            out << "</a>";
        out << "</PROPERTIES>";
        return out.toString();
    }

    const std::vector<Variant>& variants()
    {
        static const std::vector<Variant> all {
            { "random bytes", [] (const juce::File& f)
              {
                  juce::MemoryBlock bytes (65536);
                  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
                  juce::Random random (21);
                  random.fillBitsRandomly (bytes.getData(), bytes.getSize());
                  f.deleteRecursively();
                  return f.replaceWithData (bytes.getData(), bytes.getSize());
              } },
            { "empty", [] (const juce::File& f) { f.deleteRecursively(); return f.create().wasOk(); } },
            { "another root", [] (const juce::File& f) { return writeText (f, "<?xml version=\"1.0\"?><OTHER><VALUE name=\"pluginList\"/></OTHER>"); } },
            { "an instruction inside an element",
              [] (const juce::File& f) { return writeText (f, "<?xml version=\"1.0\"?><PROPERTIES><a><?x c ?>d</a></PROPERTIES>"); } },
            { "100,000 levels", [] (const juce::File& f) { return writeText (f, nested (100000)); } },
            { "cut off", [] (const juce::File& f) { return writeText (f, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"pluginList\" val"); } },
            { "larger than any settings", [] (const juce::File& f)
              {
                  f.deleteRecursively();
                  // truncate stretches the file to 73,400,320 bytes that read as zeros, without
                  // writing them. It doesn't make a missing file, so create comes first.
                  return f.create().wasOk() && truncate (f.getFullPathName().toRawUTF8(), 70 * 1024 * 1024) == 0;
              } },
            { "a pipe", [] (const juce::File& f)
              {
                  f.deleteRecursively();
                  // Opening a pipe for reading normally waits for a writer, and none comes here: a
                  // reader that doesn't check what kind of file it has would hang.
                  return mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0;
              } },
            { "a link to an endless device", [] (const juce::File& f)
              {
                  f.deleteRecursively();
                  return juce::File ("/dev/zero").createSymbolicLink (f, true);
              } },
            { "a folder", [] (const juce::File& f) { f.deleteRecursively(); return f.createDirectory().wasOk(); } },
        };
        return all;
    }

    double millisecondsOf (const std::function<void()>& action)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        action();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    /** The browser lists the sources and switches between them. */
    void expectTheBrowserWorks (BrowserRig& rig, SoundPresetSelComp& browser, const std::string& label)
    {
        auto& root = *browser.getSoundMenu().getRootMenu();
        EXPECT_NE (findItemId (root, SoundBrowserTexts::noSoundEntry), 0) << label;
        EXPECT_NE (browser.getSoundMenu().getNumItems(), 0) << label << ": still refreshing";
        // The menu's result id is handed over directly, with no popup on screen. No sound comes
        // before the sampler, so the second check needs a real switch.
        browser.getSoundMenu().popupFinished (-2);
        TestHelpers::runMessageLoop (20);
        EXPECT_EQ (rig.host.getHostType(), HostManager::hostNone) << label;
        browser.getSoundMenu().popupFinished (-3);
        TestHelpers::runMessageLoop (20);
        EXPECT_EQ (rig.host.getHostType(), HostManager::hostSampler) << label;
    }
}

// The file is in place before the rig and the browser exist, so their first load meets it. Each
// variant gets a new rig, which is gone before the file is removed.
TEST (HostileSettings, aDamagedOrForeignScannerSettingsFileEndsTheListLoadOnceAsNoList)
{
    const auto settings = ZB::getScannerSettingsFile();
    settings.getParentDirectory().createDirectory();

    for (const auto& variant : variants())
    {
        SCOPED_TRACE (variant.name);
        ASSERT_TRUE (variant.write (settings));
        {
            DialogSpy spy;
            BrowserRig rig;
            SoundPresetSelComp browser (rig.state);

            // settle gets more time than the one second allowed: a load of 3000 ms would still
            // finish here, then fail on the measured time.
            const auto ms = millisecondsOf ([&] { EXPECT_TRUE (rig.settle (5000)); });
            EXPECT_LT (ms, 1000.0);
            std::cout << "scanner settings, " << variant.name << ": " << juce::roundToInt (ms) << " ms" << std::endl;

            EXPECT_EQ (rig.host.knownPlugins.loadState.load(), CustomKnownPluginList::noSettingsFile);
            EXPECT_FALSE (rig.host.knownPlugins.reloadIfChanged()) << "read once, not again on every tick";
            EXPECT_EQ (spy.countTitled (TRANS ("No instruments found")), 1);
            expectTheBrowserWorks (rig, browser, variant.name);
        }
        settings.deleteRecursively();
    }
}

TEST (HostileSettings, aDamagedPreferencesFileIsReadWithinASecondAndChangesNothing)
{
    SoundTests::removeKnownPlugins();
    for (const auto& variant : variants())
    {
        SCOPED_TRACE (variant.name);
        DialogSpy spy;
        BrowserRig rig;
        const auto file = rig.state.preferencesFile;
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (variant.write (file));

        // Set after the rig is built and just before the load, so a load that falls back to other
        // values or takes some from the damaged file shows up below.
        rig.state.theme = 2;
        rig.state.contextHelp = false;
        const auto ms = millisecondsOf ([&] { rig.state.loadFromFile(); });
        EXPECT_LT (ms, 1000.0);
        std::cout << "preferences, " << variant.name << ": " << juce::roundToInt (ms) << " ms" << std::endl;
        EXPECT_EQ (rig.state.theme, 2);
        EXPECT_FALSE (rig.state.contextHelp);

        SoundPresetSelComp browser (rig.state);
        EXPECT_TRUE (rig.settle (5000));
        expectTheBrowserWorks (rig, browser, variant.name);
        file.deleteRecursively();
    }
}
