/*
 * Tests how CustomKnownPluginList reads the scanner's settings file and how it writes the list
 * back after scanning a plug-in. A test puts a settings file on disk, through writeKnownPlugins or
 * by hand, then calls reloadIfChanged and checks the return value, loadState and the types held as
 * separate things. A return of true does not mean that the list was replaced: a file without a
 * usable list can give true while the old types stay. The settings file is shared between the
 * tests, so the fixture clears it around them.
 */
#include "SoundTestSupport.h"
#include "sound/KnownPluginListReader.h"
#include "support/OverLimitSettings.h"
#include <gtest/gtest.h>

using namespace SoundTests;

namespace
{
    // The name is appended to the file path, so descriptions with different names also have
    // different files: "b" gets "/x.sob".
    juce::PluginDescription named (const juce::String& name, int id, const juce::String& file = "/x.so")
    {
        juce::PluginDescription d;
        d.name = d.descriptiveName = name;
        d.pluginFormatName = "VST";
        d.manufacturerName = "Maker";
        d.fileOrIdentifier = file + name;
        d.uniqueId = id;
        d.isInstrument = true;
        return d;
    }

    // Clears before as well as after a test, so a list left by an interrupted run cannot reach the
    // next one.
    struct KnownList : ::testing::Test
    {
        void SetUp() override { removeKnownPlugins(); }
        void TearDown() override { removeKnownPlugins(); }
    };
}

TEST_F (KnownList, withoutASettingsFileNothingLoadsAndEveryReloadSaysSo)
{
    CustomKnownPluginList list;
    EXPECT_FALSE (list.reloadIfChanged());
    // A missing file gives false however often it is asked for; loadState is what tells the caller
    // why.
    EXPECT_FALSE (list.reloadIfChanged());
    EXPECT_EQ (list.loadState.load(), CustomKnownPluginList::noSettingsFile);
    EXPECT_EQ (list.getNumTypes(), 0);
}

TEST_F (KnownList, readsInNaturalNameOrderSkipsTheBlacklistAndRereadsOnlyOnANewTime)
{
    writeKnownPlugins ({ named ("b", 1), named ("A", 2), named ("c10", 3), named ("c2", 4) }, { "/blocked.so" });
    CustomKnownPluginList list;
    ASSERT_TRUE (list.reloadIfChanged());
    EXPECT_EQ (list.loadState.load(), CustomKnownPluginList::loaded);

    juce::StringArray names;
    for (auto& d : list.getTypes())
        names.add (d.name);
    // The order ignores case, so A comes before b, and compares digits as numbers, so c2 comes
    // before c10.
    EXPECT_EQ (names.joinIntoString (","), "A,b,c2,c10");
    EXPECT_TRUE (list.getBlacklist().isEmpty());
    EXPECT_FALSE (list.reloadIfChanged());

    writeKnownPlugins ({ named ("z", 9) });
    ASSERT_TRUE (list.reloadIfChanged());
    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getType (0).name, "z");
    // An index past the end, here 5 in a list of one, gives an empty description.
    EXPECT_EQ (list.getType (5).name, "");
}

TEST_F (KnownList, theFirstReloadRunsByItselfOnTheMessageThread)
{
    writeKnownPlugins ({ named ("a", 1) });
    CustomKnownPluginList list;
    // No reload is called here, running the message loop is enough. Code that needs the list at
    // once has to call reloadIfChanged itself.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return list.loadState.load() == CustomKnownPluginList::loaded; }));
    EXPECT_EQ (list.getNumTypes(), 1);
}

TEST_F (KnownList, pluginElementRoundTripsAndIdentifiersIgnoreCaseAndFilePaths)
{
    // The id -1 shows that ids are written as unsigned 32-bit hex: ffffffff, with no minus sign.
    auto d = named ("Synth", -1);
    d.descriptiveName = d.name;
    d.lastFileModTime = juce::Time (0x1234567890LL);
    d.lastInfoUpdateTime = juce::Time (0xabcdefLL);
    d.numOutputChannels = 2;
    d.hasSharedContainer = true;

    auto xml = CustomKnownPluginList::pluginDescriptionToXml (d);
    // descriptiveName is left out when it equals the name, and reading the element fills it from
    // the name again.
    EXPECT_FALSE (xml->hasAttribute ("descriptiveName"));
    EXPECT_EQ (xml->getStringAttribute ("uniqueId"), "ffffffff");
    EXPECT_EQ (xml->getStringAttribute ("fileTime"), "1234567890");
    EXPECT_EQ (xml->getNumAttributes(), 13);

    juce::PluginDescription back;
    ASSERT_TRUE (CustomKnownPluginList::pluginDescriptionFromXml (*xml, back));
    EXPECT_TRUE (back.isDuplicateOf (d));
    EXPECT_EQ (back.name, d.name);
    EXPECT_EQ (back.descriptiveName, d.name);
    EXPECT_EQ (back.lastFileModTime, d.lastFileModTime);
    EXPECT_EQ (back.lastInfoUpdateTime, d.lastInfoUpdateTime);
    EXPECT_EQ (back.numOutputChannels, 2);
    EXPECT_TRUE (back.hasSharedContainer);

    EXPECT_EQ (CustomKnownPluginList::createIdentifierString (d), "VST-Synth-ffffffff");
    // The name part may differ and the hex digits may be in either case, but a last digit of e
    // instead of f is already another plug-in.
    EXPECT_TRUE (CustomKnownPluginList::matchesIdentifierString (d, "VST-Elsewhere-FFFFFFFF"));
    EXPECT_FALSE (CustomKnownPluginList::matchesIdentifierString (d, "VST-Synth-fffffffe"));

    juce::XmlElement other ("BLACKLISTED");
    EXPECT_FALSE (CustomKnownPluginList::pluginDescriptionFromXml (other, back));
}

TEST_F (KnownList, aFileWithoutAListKeepsTheOldOneButCountsAsLoaded)
{
    writeKnownPlugins ({ named ("a", 1) });
    CustomKnownPluginList list;
    ASSERT_TRUE (list.reloadIfChanged());

    juce::PropertiesFile file (ZB::makeSettingsFileOptions (ZB::scannerSettingsName));
    file.setValue ("pluginList", "not xml <");
    file.save();
    // A reload looks for a changed file time, and two writes in quick succession could carry the
    // same one, so the time is moved an hour ahead.
    ZB::getScannerSettingsFile().setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1));
    EXPECT_TRUE (list.reloadIfChanged());
    EXPECT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.loadState.load(), CustomKnownPluginList::loaded);
}

TEST_F (KnownList, aSettingsFileOrListTheInputGuardRefusesKeepsTheOldList)
{
    writeKnownPlugins ({ named ("a", 1) });
    CustomKnownPluginList list;
    ASSERT_TRUE (list.reloadIfChanged());

    const auto settings = ZB::getScannerSettingsFile();
    // Each call needs a time the list has not seen, hence the growing hours: with an old one the
    // file would be skipped and the checks would prove nothing.
    auto touch = [&settings] (int hours)
    { settings.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (hours)); };

    // A list value nested far past any list the scanner writes (written by hand: the
    // framework's writer would parse it and crash).
    juce::MemoryOutputStream deep, escaped;
    for (int i = 0; i < 5000; ++i)
    {
        deep << "<KNOWNPLUGINS>";
        escaped << "&lt;KNOWNPLUGINS&gt;";
    }
    // The nesting is escaped inside one attribute, so the file itself is shallow and opens. Just
    // the value is refused, which still counts as a read and returns true.
    ASSERT_TRUE (settings.replaceWithText ("<PROPERTIES><VALUE name=\"pluginList\" val=\"" + escaped.toString() + "\"/></PROPERTIES>"));
    touch (1);
    EXPECT_TRUE (list.reloadIfChanged());
    EXPECT_EQ (list.getNumTypes(), 1);

    // The file itself nested that deep is never opened.
    ASSERT_TRUE (settings.replaceWithText ("<PROPERTIES>" + deep.toString()));
    touch (2);
    // Here the whole file is refused while a list is already held, so the result is false. A first
    // load of a refused file returns true instead, as the size and depth cases further down
    // expect.
    EXPECT_FALSE (list.reloadIfChanged());
    EXPECT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getType (0).name, "a");
}

TEST_F (KnownList, aListWithALongBlacklistIsReadAndAFileOverTheSizeOrDepthLimitIsNot)
{
    // More blacklisted files than the default limits admit elements, fewer than the scanner's
    // blacklist file can hold.
    juce::StringArray blacklisted;
    for (int i = 0; i < 200000; ++i)
        blacklisted.add ("/p/" + juce::String (i));
    writeKnownPlugins ({ named ("a", 1) }, blacklisted);
    {
        CustomKnownPluginList list;
        ASSERT_TRUE (list.reloadIfChanged());
        EXPECT_EQ (list.loadState.load(), CustomKnownPluginList::loaded);
        ASSERT_EQ (list.getNumTypes(), 1);
        EXPECT_EQ (list.getType (0).name, "a");
    }

    const auto settings = ZB::getScannerSettingsFile();
    for (const auto& c : TestHelpers::overLimitSettingsFiles())
    {
        ASSERT_TRUE (settings.replaceWithText (c.text)) << c.label;
        // A new list for each case makes this a first load, which has to end with a definite
        // state.
        CustomKnownPluginList list;
        EXPECT_TRUE (list.reloadIfChanged()) << c.label;
        EXPECT_EQ (list.loadState.load(), CustomKnownPluginList::noSettingsFile) << c.label;
    }
}

TEST_F (KnownList, aDamagedOrForeignFileEndsAFirstLoadOnceAsNoList)
{
    const auto settings = ZB::getScannerSettingsFile();
    settings.getParentDirectory().createDirectory();
    struct Case { const char* label; juce::String text; };
    const Case cases[] = {
        { "garbage", "\x01\x02 garbage <<" },
        { "empty", "" },
        { "another root", "<?xml version=\"1.0\"?><OTHER><VALUE name=\"pluginList\"/></OTHER>" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (settings.replaceWithText (c.text)) << c.label;
        // With no file at all the reload would return false, so the empty case makes sure that a
        // file of zero length exists.
        if (c.text.isEmpty())
            ASSERT_TRUE (settings.create().wasOk());
        CustomKnownPluginList list;
        EXPECT_TRUE (list.reloadIfChanged()) << c.label;
        EXPECT_EQ (list.loadState.load(), CustomKnownPluginList::noSettingsFile) << c.label;
        EXPECT_EQ (list.getNumTypes(), 0) << c.label;
        // The unusable file counts as seen, so it is not parsed again while it stays unchanged.
        EXPECT_FALSE (list.reloadIfChanged()) << c.label << ": read again";
        EXPECT_EQ (list.loadState.load(), CustomKnownPluginList::noSettingsFile) << c.label;
    }

    // A list written later is read.
    writeKnownPlugins ({ named ("a", 1) });
    CustomKnownPluginList list;
    list.loadState = CustomKnownPluginList::noSettingsFile;
    EXPECT_TRUE (list.reloadIfChanged());
    EXPECT_EQ (list.loadState.load(), CustomKnownPluginList::loaded);
}

TEST_F (KnownList, scanningAFileAddsItFirstAndWritesTheListBackKeepingOtherKeys)
{
    writeKnownPlugins ({ named ("a", 1) }, {}, "window-at-10-10");
    CustomKnownPluginList list;
    ASSERT_TRUE (list.reloadIfChanged());

    juce::VST3PluginFormat format;
    const auto path = toneFixtureVst3().getFullPathName();
    juce::OwnedArray<juce::PluginDescription> found;
    ASSERT_TRUE (list.scanAndAddFile (path, found, format));
    ASSERT_EQ (found.size(), 1);
    // The scanned type goes to the front and is not sorted in: by name, Tone Fixture would come
    // after a.
    EXPECT_EQ (list.getType (0).name, "Tone Fixture");
    EXPECT_EQ (list.getNumTypes(), 2);

    // A newly opened PropertiesFile reads from disk, so these checks see what the scan wrote and
    // not the list in memory.
    juce::PropertiesFile written (ZB::makeSettingsFileOptions (ZB::scannerSettingsName));
    EXPECT_EQ (written.getValue ("mainWindowPos"), "window-at-10-10");
    auto xml = written.getXmlValue ("pluginList");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 2);

    juce::OwnedArray<juce::PluginDescription> again;
    // Scanning a known file returns false because nothing was added, but it still hands back the
    // description.
    EXPECT_FALSE (list.scanAndAddFile (path, again, format));
    EXPECT_EQ (again.size(), 1);
    EXPECT_EQ (list.getNumTypes(), 2);
}
