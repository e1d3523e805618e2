// The scanner's known-plug-in list: its XML, blacklist, blacklist file and scan rules.
#include "ScannerTestSupport.h"
#include "platform/SafeXml.h"
#include "scanner/App/ScannerSettings.h"
#include "scanner/Structures/CustomKnownPluginList.h"
#include "scanner/UI/MainHostWindow.h"
#include "support/OverLimitSettings.h"
#include <gtest/gtest.h>
#include <thread>

using namespace PluginScanner;
using namespace ScannerTests;

namespace
{
    struct ChangeCounter final : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    };

    /** The scanner's next start on its settings file, as the program makes it: fails when the
        file is set aside rather than read; check sees the window built from it. */
    ::testing::AssertionResult nextStartReads (const juce::File& file, const std::function<void (MainHostWindow&)>& check)
    {
        juce::File refused;
        const auto toRead = ScannerSettings::fileToRead (&refused);
        if (refused != juce::File() || toRead != file)
            return ::testing::AssertionFailure() << "set aside as " << refused.getFullPathName();
        juce::PropertiesFile settings (toRead, ScannerSettings::options());
        MainHostWindow window (false, &settings, nullptr);
        check (window);
        return ::testing::AssertionSuccess();
    }

    class KnownPluginList : public ::testing::Test
    {
    protected:
        CustomKnownPluginList list;
        FakeFormat format;

        void SetUp() override    { list.deleteBlacklistFile(); }
        void TearDown() override { list.deleteBlacklistFile(); }

        FakeScanner& installFakeScanner()
        {
            auto scanner = std::make_unique<FakeScanner>();
            auto& ref = *scanner;
            list.setCustomScanner (std::move (scanner));
            return ref;
        }
    };
}

TEST_F (KnownPluginList, LoadingReversesTheOrderAndDropsPluginFilesThatDoNotExist)
{
    const auto folder = TestHelpers::makeTempFolder ("known");
    const auto bundle = folder.getChildFile ("Real.vst3");
    bundle.createDirectory();

    const auto xml = juce::parseXML ("<KNOWNPLUGINS>"
                                     "<PLUGIN name='A' format='Fake' file='a' uniqueId='1'/>"
                                     "<PLUGIN name='B' format='VST3' file='" + bundle.getFullPathName() + "' uniqueId='2'/>"
                                     "<PLUGIN name='Gone' format='VST' file='/nowhere/gone.so' uniqueId='3'/>"
                                     "<PLUGIN name='Empty' format='VST3' file='' uniqueId='4'/>"
                                     "<BLACKLISTED id='/x/crash.so'/><BLACKLISTED id='/x/crash.so'/>"
                                     "<plugin name='C' format='Fake' file='c' uniqueId='5'/>"
                                     "<PLUGIN name='A2' format='Fake' file='a' uniqueId='1'/>"
                                     "</KNOWNPLUGINS>");
    list.recreateFromXml (*xml);

    // New entries go to the front; the duplicate of A (same file and id) overwrote it in place.
    EXPECT_EQ (namesOf (list.getTypes()).joinIntoString (","), "C,B,A2");
    EXPECT_EQ (list.getBlacklistedFiles().joinIntoString (","), "/x/crash.so,/x/crash.so");

    const auto written = list.createXml();
    juce::StringArray tags;
    for (auto* child : written->getChildIterator())
        tags.add (child->getTagName() + ":" + child->getStringAttribute ("name") + child->getStringAttribute ("id"));
    EXPECT_EQ (tags.joinIntoString (","), "PLUGIN:C,PLUGIN:B,PLUGIN:A2,BLACKLISTED:/x/crash.so,BLACKLISTED:/x/crash.so");

    list.recreateFromXml (juce::XmlElement ("SOMETHINGELSE"));
    EXPECT_EQ (list.getNumTypes(), 0);
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
}

TEST_F (KnownPluginList, SortUsesNaturalNamesAndOnlyAnnouncesRealChanges)
{
    for (auto [name, uid] : { std::pair { "c10", 1 }, { "B", 2 }, { "c2", 3 }, { "a", 4 } })
        list.addType (makeDescription (name, "Fake", juce::String ("f") + juce::String (uid), uid));

    ChangeCounter counter;
    list.addChangeListener (&counter);
    TestHelpers::runMessageLoop (20);
    counter.count = 0;

    list.sort (juce::KnownPluginList::defaultOrder, true);
    EXPECT_EQ (namesOf (list.getTypes()).joinIntoString (","), "a,B,c2,c10");
    TestHelpers::runMessageLoop (20);
    EXPECT_EQ (counter.count, 1);

    list.sort (juce::KnownPluginList::sortAlphabetically, true);
    TestHelpers::runMessageLoop (20);
    EXPECT_EQ (counter.count, 1);

    list.sort (juce::KnownPluginList::sortAlphabetically, false);
    EXPECT_EQ (namesOf (list.getTypes()).joinIntoString (","), "c10,c2,B,a");
    list.removeChangeListener (&counter);
}

TEST_F (KnownPluginList, BlacklistFileIsUtf8WithLfAndAnOlderUtf16FileIsStillRead)
{
    const auto lines = juce::StringArray { "/a/one.so", juce::String (juce::CharPointer_UTF8 ("/b/tw\xc3\xb6.so")) };
    list.writeBlacklistFile (lines);
    juce::MemoryBlock data;
    ASSERT_TRUE (list.getBlacklistFile().loadFileAsData (data));

    // Line feeds only: a line end takes one byte, so a file read within the limit is written back within it.
    const char expected[] = "/a/one.so\n/b/tw\xc3\xb6.so";
    EXPECT_EQ (data, juce::MemoryBlock (expected, sizeof (expected) - 1));
    EXPECT_EQ (list.readBlacklistFile(), lines);

    // As earlier versions wrote it: UTF-16 little-endian with its byte-order mark.
    juce::MemoryOutputStream utf16;
    utf16.writeByte ((char) 0xff);
    utf16.writeByte ((char) 0xfe);
    for (auto c : lines.joinIntoString ("\r\n"))
        utf16.writeShort ((short) c);
    ASSERT_TRUE (list.getBlacklistFile().replaceWithData (utf16.getData(), utf16.getDataSize()));
    EXPECT_EQ (list.readBlacklistFile(), lines);
}

TEST_F (KnownPluginList, ALongBlacklistFileIsReadWholeAndWrittenBackAsUtf8ThatTheNextStartReadsWhole)
{
    // 200,000 lines of 9 characters: 2.2 MB as UTF-8, 4.4 MB as UTF-16 (over the 4 MB limit).
    constexpr int count = 200000;
    juce::StringArray lines;
    lines.ensureStorageAllocated (count);
    for (int i = 0; i < count; ++i)
        lines.add ("/p/" + juce::String (i).paddedLeft ('0', 6));
    const auto text = lines.joinIntoString ("\r\n");
    ASSERT_TRUE (list.getBlacklistFile().replaceWithText (text, false, false, nullptr));

    list.applyBlacklistFile();
    EXPECT_EQ (list.getBlacklistedFiles(), lines);

    // Taking one entry off rewrites the file: as UTF-8 with LF, which the next start reads whole.
    list.removeFromBlacklist (lines[0]);
    EXPECT_EQ (list.getBlacklistFile().getSize(), (juce::int64) (count - 1) * 10 - 1);

    CustomKnownPluginList nextStart;
    nextStart.applyBlacklistFile();
    EXPECT_EQ (nextStart.getBlacklistedFiles(), juce::StringArray (lines.begin() + 1, count - 1));

    // The same lines as an older version wrote them, in UTF-16: still read whole.
    juce::MemoryOutputStream utf16;
    utf16.writeByte ((char) 0xff);
    utf16.writeByte ((char) 0xfe);
    for (auto c : text)
        utf16.writeShort ((short) c);
    ASSERT_TRUE (list.getBlacklistFile().replaceWithData (utf16.getData(), utf16.getDataSize()));
    EXPECT_EQ (list.readBlacklistFile(), lines);

    // A text over the limit with CRLF whose lines fit within it with LF is read whole.
    const auto over = juce::String::repeatedString ("/p/0000000\r\n", (int) (ZB::SafeXml::maxTextFileBytes / 12) + 1);
    ASSERT_TRUE (list.getBlacklistFile().replaceWithText (over, false, false, nullptr));
    EXPECT_EQ (list.readBlacklistFile().size(), (int) (ZB::SafeXml::maxTextFileBytes / 12) + 1);
    EXPECT_EQ (list.takeBlacklistFileNotice(), "");
}

TEST_F (KnownPluginList, ALongBlacklistLeavesASettingsFileTheNextStartReadsWholeAndOneOverTheLimitsIsStillRefused)
{
    // Far more blacklisted files than the default limits admit elements, far fewer than the
    // blacklist file can hold.
    constexpr int count = 200000;
    juce::PluginDescription plugin;
    plugin.name = "Kept";
    plugin.pluginFormatName = "Fake";
    plugin.fileOrIdentifier = "kept";
    plugin.isInstrument = true;
    list.addType (plugin);
    for (int i = 0; i < count; ++i)
        list.addToBlacklist ("/p/" + juce::String (i));

    // Saved as the window saves it after every change.
    const auto file = ScannerSettings::options().getDefaultFile();
    file.deleteFile();
    {
        juce::PropertiesFile settings (ScannerSettings::options());
        settings.setValue (ScannerSettings::pluginListKey, list.createXml().get());
        ASSERT_TRUE (settings.saveIfNeeded());
    }

    // The next start reads it whole.
    EXPECT_TRUE (nextStartReads (file, [&] (MainHostWindow& window)
    {
        EXPECT_EQ (namesOf (window.getList().getTypes()).joinIntoString (","), "Kept");
        EXPECT_EQ (window.getList().getNumBlacklistedFiles(), count);
        EXPECT_EQ (window.getList().getBlacklistedFile (count - 1), "/p/" + juce::String (count - 1));
    }));

    // A file over the size or the depth limit is still set aside.
    for (const auto& c : TestHelpers::overLimitSettingsFiles())
    {
        ASSERT_TRUE (file.replaceWithText (c.text)) << c.label;
        juce::File refused;
        ScannerSettings::fileToRead (&refused);
        EXPECT_NE (refused, juce::File()) << c.label;
        EXPECT_FALSE (file.exists()) << c.label;
        refused.deleteFile();
    }
}

TEST_F (KnownPluginList, ABlacklistFileOfAnySizeIsWrittenBackSoThatTheNextReadTakesItWholeWithTheNewEntry)
{
    // Lines of 10 bytes ("/p/0000000"). A scan records the file it is about to test; the next
    // start must read the file whole. A full file makes room by its oldest entries; one over the
    // limit gives its first entries, is told once, and is kept beside the new one when rewritten.
    const auto limit = ZB::SafeXml::maxTextFileBytes;
    const int fullCount = (int) ((limit + 1) / 11);
    struct Case { const char* label; int count; const char* lineEnd; int read; int dropped; };
    const Case cases[] = {
        { "360,000 lines with LF (3.96 MB)", 360000, "\n", 360000, 0 },
        { "360,000 lines with CRLF (4.32 MB, as written before)", 360000, "\r\n", 360000, 0 },
        { "a full file (4.19 MB with LF)", fullCount, "\n", fullCount, 1 },
        { "1,000,000 lines (11 MB)", 1000000, "\n", fullCount, 1 },
    };
    const juce::String added ("/new/crash.so");

    for (const auto& c : cases)
    {
        juce::StringArray lines;
        lines.ensureStorageAllocated (c.count);
        for (int i = 0; i < c.count; ++i)
            lines.add ("/p/" + juce::String (i).paddedLeft ('0', 7));
        const auto text = lines.joinIntoString (c.lineEnd);
        const auto copy = list.getBlacklistFile().getSiblingFile (list.getBlacklistFile().getFileName() + ".refused");
        copy.deleteFile();
        ASSERT_TRUE (list.getBlacklistFile().replaceWithText (text, false, false, nullptr)) << c.label;

        CustomKnownPluginList first;
        first.applyBlacklistFile();
        EXPECT_EQ (first.getBlacklistedFiles(), juce::StringArray (lines.begin(), c.read)) << c.label;
        const bool whole = c.read == c.count;
        EXPECT_EQ (first.takeBlacklistFileNotice().isEmpty(), whole) << c.label;
        EXPECT_TRUE (first.blacklistFileContains (lines[0])) << c.label;
        EXPECT_EQ (first.takeBlacklistFileNotice(), "") << c.label << ": told once";

        first.addToBlacklistFile (added);
        EXPECT_LE (first.getBlacklistFile().getSize(), limit) << c.label;

        CustomKnownPluginList next;
        auto expected = juce::StringArray (lines.begin() + c.dropped, c.read - c.dropped);
        expected.add (added);
        EXPECT_EQ (next.readBlacklistFile(), expected) << c.label;
        EXPECT_EQ (next.takeBlacklistFileNotice(), "") << c.label;

        // Nothing of an over-limit file is lost: it is kept whole beside the new one.
        EXPECT_EQ (copy.existsAsFile(), ! whole) << c.label;
        if (! whole)
            EXPECT_EQ (copy.getSize(), (juce::int64) text.getNumBytesAsUTF8()) << c.label;
        copy.deleteFile();
    }
}

TEST_F (KnownPluginList, AFileThatCannotBeReadAsABlacklistIsToldOnceAndLeftAsItIs)
{
    const auto file = list.getBlacklistFile();
    ASSERT_TRUE (file.createDirectory());
    list.applyBlacklistFile();
    list.addToBlacklistFile ("/p/a.so");
    EXPECT_TRUE (file.isDirectory());
    EXPECT_TRUE (list.takeBlacklistFileNotice().contains (file.getFullPathName()));
    list.applyBlacklistFile();
    EXPECT_EQ (list.takeBlacklistFileNotice(), "");
    file.deleteRecursively();
}

TEST_F (KnownPluginList, TheSettingsKeepTheNewestBlacklistEntriesWithinWhatTheNextStartReads)
{
    // Deep paths: an older version saved 64,000 of them (65.8 MB of settings, just under the
    // reader's 64 MiB); the blacklist file then holds 4,000 more, which a scan takes in.
    const auto path = [] (const char* root, int i) { return juce::String (root) + juce::String (i).paddedLeft ('0', 6) + juce::String::repeatedString ("/d", 495); };
    constexpr int saved = 64000, inFile = 4000;
    const auto file = ScannerSettings::options().getDefaultFile();
    file.deleteFile();
    struct Removed { juce::File file; ~Removed() { file.deleteFile(); } } removed { file }; // later tests start without it
    {
        juce::XmlElement xml (ScannerSettings::knownPluginsTag);
        for (int i = saved; --i >= 0;)
        {
            auto* entry = new juce::XmlElement (ScannerSettings::blacklistedTag);
            entry->setAttribute (ScannerSettings::blacklistedIdAttribute, path ("/old/", i));
            xml.prependChildElement (entry);
        }
        juce::PropertiesFile settings (ScannerSettings::options());
        settings.setValue (ScannerSettings::pluginListKey, &xml);
        ASSERT_TRUE (settings.saveIfNeeded());
    }
    ASSERT_LT (file.getSize(), ZB::scannerSettingsLimits.maxBytes);
    juce::StringArray fileLines;
    for (int i = 0; i < inFile; ++i)
        fileLines.add (path ("/new/", i));
    list.writeBlacklistFile (fileLines);

    {
        juce::PropertiesFile settings (ScannerSettings::fileToRead (nullptr), ScannerSettings::options());
        MainHostWindow window (false, &settings, nullptr);
        ASSERT_EQ (window.getList().getNumBlacklistedFiles(), saved);
        window.getList().applyBlacklistFile(); // as a scan does at its start
        const auto before = ZB::fileChangeStamp (file);
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ZB::fileChangeStamp (file) != before; }, 120000));
    }

    EXPECT_TRUE (nextStartReads (file, [&] (MainHostWindow& window)
    {
        const auto kept = window.getList().getBlacklistedFiles();
        ASSERT_GT (kept.size(), inFile);
        EXPECT_TRUE (juce::StringArray (kept.end() - inFile, inFile) == fileLines) << "the newest entries stay";
        EXPECT_TRUE (kept[0] == path ("/old/", saved + inFile - kept.size())) << "the oldest go first";
    }));
}

TEST_F (KnownPluginList, RemoveFromBlacklistRemovesEveryLineAndLeavesUnknownIdsAlone)
{
    list.writeBlacklistFile ({ "/p/a.so", "/p/b.so", "/p/a.so" });
    list.applyBlacklistFile();
    EXPECT_EQ (list.getBlacklistedFiles().joinIntoString (","), "/p/a.so,/p/b.so");

    list.removeFromBlacklist ("/p/a.so");
    EXPECT_EQ (list.readBlacklistFile().joinIntoString (","), "/p/b.so");
    EXPECT_EQ (list.getBlacklistedFiles().joinIntoString (","), "/p/b.so");

    const auto before = list.getBlacklistFile().getLastModificationTime();
    list.getBlacklistFile().setLastModificationTime (before - juce::RelativeTime::hours (1));
    list.removeFromBlacklist ("/p/never.so");
    EXPECT_EQ (list.getBlacklistFile().getLastModificationTime(), before - juce::RelativeTime::hours (1));
}

TEST_F (KnownPluginList, BlacklistFileKeepsEveryLineWhenTwoThreadsWriteAtOnce)
{
    // The scan thread marks files while the message thread removes others: no line may be lost.
    constexpr int perThread = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([this, t]
        {
            for (int i = 0; i < perThread; ++i)
            {
                list.addToBlacklistFile ("/t" + juce::String (t) + "/" + juce::String (i) + ".so");
                list.addToBlacklist ("/t" + juce::String (t) + "/" + juce::String (i) + ".so");
                list.getBlacklistedFiles();
            }
        });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (list.readBlacklistFile().size(), 3 * perThread);
    EXPECT_EQ (list.getBlacklistedFiles().size(), 3 * perThread);
}

TEST_F (KnownPluginList, DefaultBlacklistMatchesThePluginFileNameNotItsFolders)
{
    EXPECT_EQ (list.getDefaultBlacklist().size(), 265);
    EXPECT_EQ (list.getDefaultBlacklist()[0], "PS-20 FX");
    EXPECT_EQ (list.getDefaultBlacklist().indexOf ("Tindral"), 222);

    struct Case { const char* path; bool allowed; };
    for (auto c : { Case { "/home/marx/.vst/Nekobi-vst.so", true },          // "rx" in the home folder
                    Case { "/home/kernighan/.vst3/Synth.vst3", true },       // "kern"
                    Case { "/opt/Valhalla Plugins/Nekobi.so", true },         // a folder name
                    Case { "/opt/plugins/ValhallaRoom.so", false },
                    Case { "/usr/lib/vst/SERUMFX_64.so", false },
                    Case { "/usr/lib/vst/CycleShifter-vst.so", false },
                    Case { "/usr/lib/vst3/Tindral.vst3", false },
                    Case { "/usr/lib/vst/Drxum.so", false },
                    Case { "Serumfx", false } })
        EXPECT_EQ (list.isNotDefaultBlacklisted (c.path), c.allowed) << c.path;
}

TEST_F (KnownPluginList, ScanKeepsOnlyInstrumentsAndBlacklistsFailures)
{
    auto& scanner = installFakeScanner();
    const auto folder = TestHelpers::makeTempFolder ("scan");
    const auto existing = [&] (const char* name)
    {
        auto f = folder.getChildFile (name);
        f.create();
        return f.getFullPathName();
    };

    const auto effect = existing ("fx.fake"), synth = existing ("synth.fake"), other = existing ("other.fake"),
               crash = existing ("crash.fake");
    scanner.answers[effect] = { true, "Effect", "Fx" };
    scanner.answers[synth] = { true, "Instrument|Synth", "Synth" };
    scanner.answers[other] = { true, "Synth", "Synth" };
    scanner.answers[crash] = { false, "", "" };

    juce::OwnedArray<juce::PluginDescription> found;
    EXPECT_TRUE (list.scanAndAddFile (effect, true, found, format, true));
    EXPECT_EQ (list.getNumTypes(), 0);

    EXPECT_TRUE (list.scanAndAddFile (synth, true, found, format, true));
    EXPECT_EQ (list.getNumTypes(), 1);

    // Same name from another file: refused with the scan filters, accepted without.
    EXPECT_TRUE (list.scanAndAddFile (other, true, found, format, true));
    EXPECT_EQ (list.getNumTypes(), 1);
    EXPECT_TRUE (list.scanAndAddFile (other, true, found, format, false));
    EXPECT_EQ (list.getNumTypes(), 2);

    EXPECT_FALSE (list.scanAndAddFile (crash, true, found, format, true));
    EXPECT_TRUE (list.getBlacklistedFiles().contains (crash));

    // Known and blacklisted files are not asked for again.
    scanner.asked.clear();
    EXPECT_FALSE (list.scanAndAddFile (synth, true, found, format, true));
    EXPECT_FALSE (list.scanAndAddFile (crash, true, found, format, true));
    EXPECT_TRUE (scanner.asked.isEmpty());
}

TEST_F (KnownPluginList, WithoutAScannerNothingIsLoadedInThisProcess)
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VSTPluginFormat vst;
    EXPECT_FALSE (list.scanAndAddFile ("/usr/lib/vst/Nekobi-vst.so", true, found, vst, true));
    EXPECT_EQ (list.getNumTypes(), 0);
}
