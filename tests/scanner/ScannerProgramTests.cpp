// The scanner program itself, started as a user would, under the test's X server.
#include "ScannerTestSupport.h"
#include "platform/FolderWalk.h"
#include "platform/PluginXml.h"
#include "scanner/App/ScannerSettings.h"
#include "scanner/App/PluginHostApp.h"
#include "scanner/Log/ScannerLog.h"
#include "scanner/Log/StoredZip.h"
#include "scanner/UI/MainHostWindow.h"
#include "support/FileSizeLimit.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace PluginScanner;

TEST (ScannerProgram, OnlyTheExactWordStartsAScan)
{
    struct Case { const char* commandLine; bool scans; };
    for (auto c : { Case { "STARTSCAN", true }, Case { "startscan", false }, Case { "STARTSCAN other", false },
                    Case { "", false }, Case { "--tindralscanner:p12", false } })
        EXPECT_EQ (PluginHostApp::isStartScanCommandLine (c.commandLine), c.scans) << c.commandLine;
}

TEST (ScannerProgram, StartScanScansTheDefaultFoldersAndWritesTheList)
{
    const auto program = TestHelpers::findInBuild ("Tindral - Plugin Scanner");
    ASSERT_TRUE (program.existsAsFile());

    // VST_PATH and VST3_PATH add a folder with our fixtures to the default folders.
    const auto folder = TestHelpers::makeTempFolder ("startscan");
    TestHelpers::findInBuild ("Tone Fixture.vst3").copyDirectoryTo (folder.getChildFile ("Tone Fixture.vst3"));
    TestHelpers::findInBuild ("Effect Fixture.vst3").copyDirectoryTo (folder.getChildFile ("Effect Fixture.vst3"));
    const auto crash = folder.getChildFile ("Crash Fixture.so");
    TestHelpers::findInBuild ("Crash Fixture.so").copyFileTo (crash);

    const auto settingsFile = ScannerSettings::options().getDefaultFile();
    settingsFile.deleteFile();
    getScannerDataFolder().getChildFile ("BlackListedPlugins.txt").deleteFile();

    setenv ("VST_PATH", folder.getFullPathName().toRawUTF8(), 1);
    setenv ("VST3_PATH", folder.getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess app;
    const bool started = app.start (juce::StringArray { program.getFullPathName(), "STARTSCAN" }, 0);
    unsetenv ("VST_PATH");
    unsetenv ("VST3_PATH");
    ASSERT_TRUE (started);

    juce::StringArray names;
    juce::StringArray blacklisted;
    const bool listed = TestHelpers::runMessageLoopUntil ([&]
    {
        const juce::PropertiesFile onDisk (ScannerSettings::options (true));
        names.clear();
        blacklisted.clear();
        if (auto xml = onDisk.getXmlValue (ScannerSettings::pluginListKey))
            for (auto* child : xml->getChildIterator())
            {
                juce::PluginDescription d;
                if (ZB::PluginXml::fromXml (*child, d))
                    names.add (d.name);
                else
                    blacklisted.add (child->getStringAttribute ("id"));
            }
        return names.contains ("Tone Fixture") && blacklisted.contains (crash.getFullPathName())
            && ((names.contains ("Nekobi-vst") && names.contains ("Kars-vst")) || ! juce::File ("/usr/lib/vst/Nekobi-vst.so").existsAsFile());
    }, (int) (30000 * TestHelpers::sanitizerSlowdown));

    app.kill();
    EXPECT_TRUE (listed) << names.joinIntoString (",");
    if (juce::File ("/usr/lib/vst/Nekobi-vst.so").existsAsFile())
    {
        EXPECT_TRUE (names.contains ("Nekobi-vst"));
        EXPECT_TRUE (names.contains ("Kars-vst"));
    }
    EXPECT_FALSE (names.contains ("Effect Fixture"));

    // Workers of the killed program notice the lost pipe and end by themselves.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return TestHelpers::countLiveProcessesOf (program, "--tindralscanner:") == 0; }, 8000));

    juce::String logs;
    for (const auto& f : getScannerLogFolder().findChildFiles (juce::File::findFiles, false, "*.txt"))
        logs << f.loadFileAsString();
    EXPECT_TRUE (logs.contains ("APP STARTED...."));
    EXPECT_TRUE (logs.contains ("SCANNER STARTED...."));
    EXPECT_TRUE (logs.contains ("[TA 1106] [OA ") || logs.contains ("[OA "));
}

TEST (ScannerProgram, LogExportPacksEveryFileAndReportsWhenNothingWasWritten)
{
    const auto source = TestHelpers::makeTempFolder ("data");
    source.getChildFile ("a.txt").replaceWithText ("first");
    source.getChildFile ("Logs/b.txt").create();
    source.getChildFile ("Logs/b.txt").replaceWithText ("second");
    // Links to the folders above it and back into it: the export packs neither twice.
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (source.getChildFile ("Logs/root"), true));
    ASSERT_TRUE (source.getParentDirectory().createSymbolicLink (source.getChildFile ("up"), true));
    ASSERT_TRUE (source.createSymbolicLink (source.getChildFile ("Logs/again"), true));
    const auto desk = TestHelpers::makeTempFolder ("desk");

    // Twice: the second export replaces the first zip.
    for (int round = 0; round < 2; ++round)
    {
        const auto result = MainHostWindow::writeLogReport (source, desk);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.target, desk.getChildFile ("Tindral log report.zip"));
        juce::ZipFile zip (result.target);
        ASSERT_EQ (zip.getNumEntries(), 2);
        juce::StringArray entries { zip.getEntry (0)->filename, zip.getEntry (1)->filename };
        entries.sort (false);
        EXPECT_EQ (entries.joinIntoString (","), "Logs/b.txt,a.txt");
    }

    // No such folder: a failure, not a success message.
    const auto missing = MainHostWindow::writeLogReport (source, desk.getChildFile ("nowhere"));
    EXPECT_FALSE (missing.ok);
    EXPECT_FALSE (missing.target.exists());

    // An old zip that cannot be removed (here a folder of that name that holds a file).
    const auto blocked = TestHelpers::makeTempFolder ("blocked");
    blocked.getChildFile ("Tindral log report.zip/keep").create();
    const auto inUse = MainHostWindow::writeLogReport (source, blocked);
    EXPECT_FALSE (inUse.ok);
    EXPECT_EQ (inUse.error, "in use");
}

namespace
{
    /** This process may open only so many more files while it lives: the free descriptor
        numbers below its highest open one are taken first, so that the limit counts. */
    struct ScopedDescriptorLimit
    {
        explicit ScopedDescriptorLimit (int more)
        {
            int highest = 0;
            for (const auto& entry : juce::File ("/proc/self/fd").findChildFiles (juce::File::findFilesAndDirectories, false))
                highest = juce::jmax (highest, entry.getFileName().getIntValue());
            for (int fd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC))
            {
                fillers.push_back (fd);
                if (fd >= highest)
                    break;
            }
            ::getrlimit (RLIMIT_NOFILE, &before);
            auto limited = before;
            limited.rlim_cur = (rlim_t) (juce::jmax (highest, fillers.empty() ? 0 : fillers.back()) + 1 + more);
            ::setrlimit (RLIMIT_NOFILE, &limited);
        }
        ~ScopedDescriptorLimit()
        {
            ::setrlimit (RLIMIT_NOFILE, &before);
            for (auto fd : fillers)
                ::close (fd);
        }
        rlimit before {};
        std::vector<int> fillers;
    };

    juce::StringArray entriesOf (const juce::File& zipFile)
    {
        juce::ZipFile zip (zipFile);
        juce::StringArray names;
        for (int i = 0; i < zip.getNumEntries(); ++i)
            names.add (zip.getEntry (i)->filename);
        names.sort (false);
        return names;
    }

    juce::AlertWindow* findAlert (const juce::String& title)
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                if (alert->getName() == title)
                    return alert;
        return nullptr;
    }
}

// A link in the data folder to a large folder elsewhere: the export packs the data folder's own
// files only, opens one at a time (so a low limit of open files still packs them all), and
// names the files it could not read instead of leaving them out without a word.
TEST (ScannerProgram, TheLogExportPacksOnlyTheFoldersOwnFilesOneAtATimeAndNamesWhatItLeftOut)
{
    const auto source = TestHelpers::makeTempFolder ("own-data");
    const auto foreign = TestHelpers::makeTempFolder ("foreign");
    juce::StringArray own;
    source.getChildFile ("a.txt").replaceWithText ("own");
    own.add ("a.txt");
    for (int i = 0; i < 40; ++i)
    {
        const auto name = "log-" + juce::String (i) + ".txt";
        source.getChildFile ("Logs").getChildFile (name).create();
        source.getChildFile ("Logs").getChildFile (name).replaceWithText ("line " + juce::String (i));
        own.add ("Logs/" + name);
    }
    for (int i = 0; i < 300; ++i)
        foreign.getChildFile ("share/doc-" + juce::String (i)).create();
    foreign.getChildFile ("passwords.txt").replaceWithText ("not ours");
    ASSERT_TRUE (foreign.getChildFile ("share").createSymbolicLink (source.getChildFile ("share"), true));
    ASSERT_TRUE (foreign.getChildFile ("passwords.txt").createSymbolicLink (source.getChildFile ("Logs/notes.txt"), true));
    ASSERT_TRUE (source.getChildFile ("gone").createSymbolicLink (source.getChildFile ("dangling.txt"), true));
    // A link that stays inside is followed: its file is the folder's own.
    ASSERT_TRUE (source.getChildFile ("a.txt").createSymbolicLink (source.getChildFile ("Logs/latest.txt"), true));
    own.add ("Logs/latest.txt");
    own.sort (false);
    const auto desk = TestHelpers::makeTempFolder ("desk");

    {
        // Room for the zip, one file and a listing at a time.
        const ScopedDescriptorLimit limit (4);
        const auto result = MainHostWindow::writeLogReport (source, desk);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_TRUE (result.leftOut.isEmpty()) << result.leftOut.joinIntoString (", ");
        EXPECT_EQ (entriesOf (result.target).joinIntoString (","), own.joinIntoString (","));
        EXPECT_LT (result.target.getSize(), 20000) << "no foreign file in it";
        const auto told = MainHostWindow::describeExport (result, desk);
        EXPECT_EQ (told.title, "Success");
        EXPECT_TRUE (told.text.startsWith ("Finished exporting the \"Tindral log report.zip\" to ")) << told.text;
    }

    {
        // Room for the zip only: no file can be read, and the export says which.
        const ScopedDescriptorLimit limit (1);
        const auto result = MainHostWindow::writeLogReport (source, desk);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.leftOut.size(), own.size()) << result.leftOut.joinIntoString (", ");
        EXPECT_TRUE (result.leftOut.contains (source.getChildFile ("a.txt").getFullPathName()));
        const auto told = MainHostWindow::describeExport (result, desk);
        EXPECT_NE (told.title, "Success");
        EXPECT_EQ (told.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (told.text.contains (juce::String (own.size()) + " files could not be read")) << told.text;
        EXPECT_TRUE (told.text.contains (result.leftOut[0])) << told.text;
    }

    // The zip that cannot be written is told as a failure.
    const auto failed = MainHostWindow::describeExport (MainHostWindow::writeLogReport (source, desk.getChildFile ("nowhere")), desk);
    EXPECT_EQ (failed.title, "Export failed");
    EXPECT_EQ (failed.icon, juce::MessageBoxIconType::WarningIcon);
}

// The command as the musician gives it: the alert that follows is titled "Success" (its message
// is the one described above).
TEST (ScannerProgram, TheExportCommandSaysSuccessInWords)
{
    const auto data = getScannerDataFolder();
    data.getChildFile ("Scanner Logs/export-check.txt").create();
    {
        MainHostWindow window (false, nullptr, nullptr);
        window.exportLogFiles();
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findAlert ("Success") != nullptr; }, 30000))
            << "an alert titled \"Success\"";
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        TestHelpers::runMessageLoop (50);
    }
    data.getChildFile ("Scanner Logs/export-check.txt").deleteFile();
    MainHostWindow::getExportFolder().getChildFile ("Tindral log report.zip").deleteFile();
}

namespace
{
    /** A file of that size that takes no room on the disk: the bytes after `start` are zeros. */
    void makeSparseFile (const juce::File& file, const juce::String& start, juce::int64 size)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (start));
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) size), 0);
    }

    long statusKilobytes (const char* field)
    {
        for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
            if (line.startsWith (field))
                return line.fromFirstOccurrenceOf (":", false, false).getLargeIntValue();
        return -1;
    }

    /** How much more memory this process held at its peak while `work` ran than before it. */
    long peakGrowthKilobytes (const std::function<void()>& work)
    {
        // Writing 5 there sets the peak back to what is resident now.
        const int fd = ::open ("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
        EXPECT_TRUE (fd >= 0 && ::write (fd, "5", 1) == 1) << "the peak cannot be set back";
        if (fd >= 0)
            ::close (fd);
        const auto before = statusKilobytes ("VmRSS:");
        work();
        return statusKilobytes ("VmHWM:") - before;
    }

    /** Whether every entry of the zip holds exactly the bytes of the file of its path below `source`. */
    ::testing::AssertionResult entriesMatch (const juce::File& zipFile, const juce::File& source)
    {
        juce::ZipFile zip (zipFile);
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto name = zip.getEntry (i)->filename;
            std::unique_ptr<juce::InputStream> packed (zip.createStreamForEntry (i));
            juce::FileInputStream original (source.getChildFile (name));
            if (packed == nullptr || ! original.openedOk())
                return ::testing::AssertionFailure() << name << " cannot be read";
            std::vector<char> a (1 << 16), b (1 << 16);
            for (;;)
            {
                const auto gotPacked = packed->read (a.data(), (int) a.size());
                const auto gotOriginal = original.read (b.data(), (int) b.size());
                if (gotPacked != gotOriginal || std::memcmp (a.data(), b.data(), (size_t) juce::jmax (0, gotPacked)) != 0)
                    return ::testing::AssertionFailure() << name << " holds other bytes than the file";
                if (gotPacked <= 0)
                    break;
            }
        }
        return ::testing::AssertionSuccess();
    }
}

// A file of 2 GiB in the data folder: the export reads every file through one small buffer
// (the framework's zip builder held a whole entry in memory, 2.1 GB, and cut it), leaves out
// and names the file too large to send, and packs a large log whole.
TEST (ScannerProgram, TheLogExportStreamsEachFileAndNamesOneTooLargeToSend)
{
    const auto source = TestHelpers::makeTempFolder ("big-data");
    const auto huge = source.getChildFile ("core.dump");
    makeSparseFile (huge, "core", ((juce::int64) 2 << 30) + 1);
    makeSparseFile (source.getChildFile ("Scanner Logs/long.txt"), "first line", 48 << 20);
    source.getChildFile ("a.txt").replaceWithText ("small");
    const auto desk = TestHelpers::makeTempFolder ("desk");

    MainHostWindow::ExportResult result;
    const auto growth = peakGrowthKilobytes ([&] { result = MainHostWindow::writeLogReport (source, desk); });
    EXPECT_LT (growth, 24 * 1024) << "kB more at the peak than before the export";
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (entriesOf (result.target).joinIntoString (","), "Scanner Logs/long.txt,a.txt");
    EXPECT_TRUE (entriesMatch (result.target, source));

    const auto told = MainHostWindow::describeExport (result, desk);
    EXPECT_EQ (told.title, "Exported without some files");
    EXPECT_TRUE (told.text.contains ("1 file is too large to pack (more than 64 MiB")) << told.text;
    EXPECT_TRUE (told.text.contains (huge.getFullPathName())) << told.text;
}

// Files of one name in different folders keep their folders in the zip, so unpacking gives
// them all; what is no file (a pipe, a socket) cannot be packed and is named.
TEST (ScannerProgram, EveryEntryOfTheLogExportKeepsItsPathAndWhatIsNoFileIsNamed)
{
    const auto source = TestHelpers::makeTempFolder ("same-names");
    for (auto path : { "dup.txt", "sub/dup.txt", "sub/deeper/dup.txt" })
    {
        ASSERT_TRUE (source.getChildFile (path).getParentDirectory().createDirectory());
        ASSERT_TRUE (source.getChildFile (path).replaceWithText (juce::String ("in ") + path));
    }
    const auto pipe = source.getChildFile ("sub/pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto socketFile = source.getChildFile ("socket");
    const int sock = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socketFile.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
    ASSERT_EQ (::bind (sock, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    const auto desk = TestHelpers::makeTempFolder ("desk");

    const auto result = MainHostWindow::writeLogReport (source, desk);
    ::close (sock);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (entriesOf (result.target).joinIntoString (","), "dup.txt,sub/deeper/dup.txt,sub/dup.txt");
    EXPECT_TRUE (entriesMatch (result.target, source));
    const auto unpacked = TestHelpers::makeTempFolder ("unpacked");
    ASSERT_TRUE (juce::ZipFile (result.target).uncompressTo (unpacked).wasOk());
    EXPECT_EQ (unpacked.getChildFile ("sub/deeper/dup.txt").loadFileAsString(), "in sub/deeper/dup.txt");

    EXPECT_EQ (result.leftOut.joinIntoString (","), socketFile.getFullPathName() + "," + pipe.getFullPathName());
    const auto told = MainHostWindow::describeExport (result, desk);
    EXPECT_TRUE (told.text.contains ("2 files could not be read and are not in it: ")) << told.text;
    EXPECT_TRUE (told.text.contains (pipe.getFullPathName())) << told.text;
}

// Between the walk that found the files and the reads, an entry is swapped for a link (or its
// folder is): each file is opened in the folder the walk entered, without following a link
// the walk did not see there, so nothing of elsewhere gets into the zip; the file is named.
TEST (ScannerProgram, TheLogExportFollowsNoLinkPutInPlaceOfAFileAfterTheWalk)
{
    const auto foreign = TestHelpers::makeTempFolder ("foreign");
    ASSERT_TRUE (foreign.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (foreign.getChildFile ("secret.txt").replaceWithText ("FOREIGN"));
    ASSERT_TRUE (foreign.getChildFile ("sub/inner.txt").replaceWithText ("FOREIGN"));
    const auto relink = [] (const juce::File& link, const juce::File& to)
    {
        link.deleteFile();
        return to.createSymbolicLink (link, true);
    };

    struct Case { const char* swap; const char* named; std::function<bool (const juce::File& source)> make; };
    const Case cases[] = {
        { "a file for a link out", "notes.txt",
          [&] (const juce::File& s) { return relink (s.getChildFile ("notes.txt"), foreign.getChildFile ("secret.txt")); } },
        { "a file for a link to another file of the folder", "notes.txt",
          [&] (const juce::File& s) { return relink (s.getChildFile ("notes.txt"), s.getChildFile ("a.txt")); } },
        { "a folder for a link out", "sub/inner.txt",
          [&] (const juce::File& s)
          {
              return s.getChildFile ("sub").moveFileTo (s.getChildFile ("sub-before"))
                     && foreign.getChildFile ("sub").createSymbolicLink (s.getChildFile ("sub"), true);
          } },
        { "a link that stayed inside for one that leads out", "latest.txt",
          [&] (const juce::File& s) { return relink (s.getChildFile ("latest.txt"), foreign.getChildFile ("secret.txt")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.swap);
        const auto source = TestHelpers::makeTempFolder ("swapped");
        ASSERT_TRUE (source.getChildFile ("sub").createDirectory());
        for (auto path : { "a.txt", "notes.txt", "sub/inner.txt" })
            ASSERT_TRUE (source.getChildFile (path).replaceWithText ("own"));
        ASSERT_TRUE (source.getChildFile ("a.txt").createSymbolicLink (source.getChildFile ("latest.txt"), true));
        const auto desk = TestHelpers::makeTempFolder ("desk");

        // Told before the first file is read: the walk is over by then.
        bool swapped = false;
        const auto result = MainHostWindow::writeLogReport (source, desk, [&] (double)
        {
            if (! std::exchange (swapped, true))
                EXPECT_TRUE (c.make (source));
            return true;
        });
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.leftOut.joinIntoString (","), source.getChildFile (c.named).getFullPathName());
        EXPECT_FALSE (entriesOf (result.target).contains (c.named));
        juce::MemoryBlock zipBytes;
        ASSERT_TRUE (result.target.loadFileAsData (zipBytes));
        EXPECT_FALSE (zipBytes.toString().contains ("FOREIGN"));
    }
}

// The walk itself: a folder swapped for a link after the walk met it, before it is listed, is
// passed by, so nothing below it is found through the link.
TEST (ScannerProgram, TheLogExportsWalkPassesByAFolderSwappedForALinkBeforeItIsListed)
{
    const auto foreign = TestHelpers::makeTempFolder ("foreign");
    ASSERT_TRUE (foreign.getChildFile ("sub/secret.txt").create());
    const auto source = TestHelpers::makeTempFolder ("swapped-folder");
    ASSERT_TRUE (source.getChildFile ("sub/own.txt").create());
    ASSERT_TRUE (source.getChildFile ("a.txt").create());

    juce::StringArray found;
    ZB::forEachOwnWalkedFileBelow (source, [&] (const ZB::WalkedFile& file)
    {
        // The folder's own files come before those of its sub-folders.
        if (found.isEmpty())
            EXPECT_TRUE (source.getChildFile ("sub").moveFileTo (source.getChildFile ("sub-before"))
                         && foreign.getChildFile ("sub").createSymbolicLink (source.getChildFile ("sub"), true));
        found.add (file.pathBelow);
        return true;
    });
    EXPECT_EQ (found.joinIntoString (","), "a.txt");
}

// "Success" only for a zip that an unpacker reads whole: the check reads back every entry's
// header and bytes; a zip that fails it, or cannot be written (a full disk), is not put in place.
TEST (ScannerProgram, OnlyALogExportThatReadsBackWholeIsPutInPlace)
{
    const auto folder = TestHelpers::makeTempFolder ("zips");
    const auto good = folder.getChildFile ("good.zip");
    std::vector<StoredZipEntry> written;
    {
        juce::FileOutputStream out (good);
        StoredZipWriter zip (out);
        for (auto name : { "a.txt", "sub/b.txt" })
        {
            const auto text = juce::String ("the bytes of ") + name;
            juce::MemoryInputStream bytes (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
            ASSERT_EQ (zip.add (name, bytes, bytes.getTotalLength(), juce::Time::getCurrentTime(), nullptr), StoredZipWriter::Added::whole);
        }
        ASSERT_TRUE (zip.finish());
        written = zip.getEntries();
    }
    EXPECT_EQ (checkStoredZip (good, written, nullptr), "");

    struct Case { const char* fault; std::function<void (juce::MemoryBlock&, std::vector<StoredZipEntry>&)> make; };
    const Case cases[] = {
        { "a byte of an entry changed", [] (juce::MemoryBlock& z, auto& e) { z[(size_t) e[1].offset + 30 + e[1].name.size() + 2] ^= 1; } },
        { "its end cut off", [] (juce::MemoryBlock& z, auto&) { z.setSize (z.getSize() - 1); } },
        { "a checksum recorded otherwise", [] (juce::MemoryBlock&, auto& e) { e[0].checksum ^= 1; } },
        { "one entry more expected than written", [] (juce::MemoryBlock&, auto& e) { e.push_back (e.back()); } },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (good.loadFileAsData (bytes));
        auto expected = written;
        c.make (bytes, expected);
        const auto faulty = folder.getChildFile ("faulty.zip");
        ASSERT_TRUE (faulty.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_NE (checkStoredZip (faulty, expected, nullptr), "") << c.fault;
    }

    const auto source = TestHelpers::makeTempFolder ("data");
    ASSERT_TRUE (source.getChildFile ("a.txt").replaceWithText (juce::String::repeatedString ("log line\n", 8000)));
    const auto noZipThere = [] (const juce::File& desk) { return desk.findChildFiles (juce::File::findFiles, false, "Tindral log report*").isEmpty(); };

    // Changed on the disk after it was written, before it was read back.
    {
        const auto desk = TestHelpers::makeTempFolder ("desk");
        const auto result = MainHostWindow::writeLogReport (source, desk, [&] (double done)
        {
            for (const auto& temp : desk.findChildFiles (juce::File::findFiles, false, "Tindral log report*"))
                if (done == 1.0)
                    if (juce::FileOutputStream out (temp); out.openedOk() && out.setPosition (40))
                        out.writeByte ('#');
            return true;
        });
        EXPECT_FALSE (result.ok);
        const auto told = MainHostWindow::describeExport (result, desk);
        EXPECT_EQ (told.title, "Export failed");
        EXPECT_TRUE (told.text.contains ("does not read back whole")) << told.text;
        EXPECT_TRUE (noZipThere (desk));
    }

    // A file that shrinks while it is read is left out whole and named; the next one follows it.
    {
        const auto shrinking = TestHelpers::makeTempFolder ("shrinking");
        const auto log = shrinking.getChildFile ("a.log");
        ASSERT_TRUE (log.replaceWithText (juce::String::repeatedString ("log line\n", 30000)));
        ASSERT_TRUE (shrinking.getChildFile ("sub/b.txt").create());
        ASSERT_TRUE (shrinking.getChildFile ("sub/b.txt").replaceWithText ("after it"));
        const auto desk = TestHelpers::makeTempFolder ("desk");
        int asked = 0;
        // Asked before the file, then before each of its pieces: cut after its first piece.
        const auto result = MainHostWindow::writeLogReport (shrinking, desk, [&] (double)
        {
            if (++asked == 3)
                EXPECT_EQ (::truncate (log.getFullPathName().toRawUTF8(), 100), 0);
            return true;
        });
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.leftOut.joinIntoString (","), log.getFullPathName());
        EXPECT_EQ (entriesOf (result.target).joinIntoString (","), "sub/b.txt");
        EXPECT_TRUE (entriesMatch (result.target, shrinking));
    }

    // A full disk.
    {
        const auto desk = TestHelpers::makeTempFolder ("desk");
        MainHostWindow::ExportResult result;
        {
            const TestHelpers::ScopedFileSizeLimit limit (16384);
            result = MainHostWindow::writeLogReport (source, desk);
        }
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (MainHostWindow::describeExport (result, desk).title, "Export failed");
        EXPECT_TRUE (noZipThere (desk));
    }
}

// The plain zip format counts its entries in 16 bits: the 65,536th file does not fit, and the
// zip of the 65,535 before it reads back whole.
TEST (ScannerProgram, TheLogExportsZipTakesNoMoreEntriesThanItsFormatHolds)
{
    const auto file = TestHelpers::makeTempFolder ("zips").getChildFile ("full.zip");
    std::vector<StoredZipEntry> written;
    {
        juce::FileOutputStream out (file);
        StoredZipWriter zip (out);
        juce::MemoryInputStream empty (nullptr, 0, false);
        for (int i = 0; i < 0xffff; ++i)
            ASSERT_EQ (zip.add (juce::String (i), empty, 0, juce::Time(), nullptr), StoredZipWriter::Added::whole);
        EXPECT_EQ (zip.add ("one more", empty, 0, juce::Time(), nullptr), StoredZipWriter::Added::doesNotFit);
        ASSERT_TRUE (zip.finish());
        written = zip.getEntries();
    }
    EXPECT_EQ (checkStoredZip (file, written, nullptr), "");
    EXPECT_EQ (juce::ZipFile (file).getNumEntries(), 0xffff);
}

// The export packs on a thread of its own: the window goes on while it does (here the test's
// message thread runs no loop at all until the zip is in place), with a progress window over
// it, and the outcome is told afterwards.
TEST (ScannerProgram, TheWindowGoesOnWhileTheLogExportPacks)
{
    const auto large = getScannerDataFolder().getChildFile ("Scanner Logs/long-export-check.txt");
    makeSparseFile (large, "first line", 48 << 20);
    const auto target = MainHostWindow::getExportFolder().getChildFile ("Tindral log report.zip");
    target.deleteFile();
    {
        MainHostWindow window (false, nullptr, nullptr);
        window.exportLogFiles();
        EXPECT_NE (findAlert ("Exporting log files"), nullptr);
        EXPECT_EQ (findAlert ("Success"), nullptr);

        bool placed = false;
        for (int polls = 0; polls < 60000 && ! placed; ++polls)
        {
            placed = target.existsAsFile();
            if (! placed)
                juce::Thread::sleep (2);
        }
        EXPECT_TRUE (placed) << "the zip is written while the message thread runs no loop";

        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([] { return findAlert ("Success") != nullptr; }, 30000));
        EXPECT_EQ (findAlert ("Exporting log files"), nullptr);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        TestHelpers::runMessageLoop (50);
    }
    large.deleteFile();
    target.deleteFile();
}

TEST (ScannerProgram, ExportGoesToTheHomeFolderWhenThereIsNoDesktop)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    if (desktop.isDirectory())
        EXPECT_EQ (MainHostWindow::getExportFolder(), desktop);
    else
        EXPECT_EQ (MainHostWindow::getExportFolder(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

TEST (ScannerProgram, LinksBackIntoThePluginFolderEndTheWalkAndABundleIsTestedOnlyAsVst3)
{
    const auto program = TestHelpers::findInBuild ("Tindral - Plugin Scanner");
    ASSERT_TRUE (program.existsAsFile());
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3");
    const auto blacklistFile = getScannerDataFolder().getChildFile ("BlackListedPlugins.txt");
    const auto settingsFile = ScannerSettings::options().getDefaultFile();

    // A bundle whose module crashes a VST2 host and holds no VST3 plug-in fails its test;
    // two links back into ~/.vst3 would make every path of a's and b's a folder to walk.
    for (const bool links : { false, true })
    {
        SCOPED_TRACE (links ? "two links back into the folder" : "no links");
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        TestHelpers::findInBuild ("Tone Fixture.vst3").copyDirectoryTo (folder.getChildFile ("Tone Fixture.vst3"));
        const auto broken = folder.getChildFile ("Broken.vst3");
        const auto module = broken.getChildFile ("Contents/x86_64-linux/Broken.so");
        ASSERT_TRUE (module.getParentDirectory().createDirectory());
        ASSERT_TRUE (TestHelpers::findInBuild ("Crash Fixture.so").copyFileTo (module));
        if (links)
            for (auto name : { "a", "b" })
                ASSERT_EQ (::symlink (".", folder.getChildFile (name).getFullPathName().toRawUTF8()), 0);

        settingsFile.deleteFile();
        blacklistFile.deleteFile();
        const auto earlierLogs = getScannerLogFolder().findChildFiles (juce::File::findFiles, false, "*.txt");

        juce::ChildProcess app;
        ASSERT_TRUE (app.start (juce::StringArray { program.getFullPathName(), "STARTSCAN" }, 0));

        // The scan's end is in the log; the list is written at every change before it.
        const auto scanEnded = [&]
        {
            for (const auto& f : getScannerLogFolder().findChildFiles (juce::File::findFiles, false, "*.txt"))
                if (! earlierLogs.contains (f) && f.loadFileAsString().contains ("CustomPluginListComponent::Scanner::finishedScan()"))
                    return true;
            return false;
        };
        const bool ended = TestHelpers::runMessageLoopUntil (scanEnded, (int) (60000 * TestHelpers::sanitizerSlowdown));
        TestHelpers::runMessageLoopUntil ([&] { return settingsFile.existsAsFile(); }, 5000);
        app.kill();
        EXPECT_TRUE (ended);

        juce::StringArray tone;
        const juce::PropertiesFile onDisk (ScannerSettings::options (true));
        if (auto xml = onDisk.getXmlValue (ScannerSettings::pluginListKey))
            for (auto* child : xml->getChildIterator())
                if (juce::PluginDescription d; ZB::PluginXml::fromXml (*child, d) && d.name == "Tone Fixture")
                    tone.add (d.fileOrIdentifier);
        EXPECT_EQ (tone.joinIntoString ("|"), folder.getChildFile ("Tone Fixture.vst3").getFullPathName());

        // The failed bundle stays in the blacklist file once, as itself: its module is no plug-in of its own.
        juce::StringArray underFolder;
        for (const auto& line : juce::StringArray::fromLines (blacklistFile.loadFileAsString()))
            if (line.startsWith (folder.getFullPathName()))
                underFolder.add (line);
        EXPECT_EQ (underFolder.joinIntoString ("|"), broken.getFullPathName());

        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return TestHelpers::countLiveProcessesOf (program, "--tindralscanner:") == 0; }, 8000));
    }

    folder.deleteRecursively();
    blacklistFile.deleteFile();
}

// A scan that adds a crashing plug-in to a blacklist file with lines that are not all plain
// text keeps each line as it was; one that cannot add it (the file is read-only: a read-only
// bind mount in a mount namespace of the program's own, which holds even for root) says so.
TEST (ScannerProgram, AScanKeepsEveryLineOfTheBlacklistFileOrSaysThatItCannot)
{
    const auto program = TestHelpers::findInBuild ("Tindral - Plugin Scanner");
    ASSERT_TRUE (program.existsAsFile());
    const auto folder = TestHelpers::makeTempFolder ("oddblacklist");
    TestHelpers::findInBuild ("Tone Fixture.vst3").copyDirectoryTo (folder.getChildFile ("Tone Fixture.vst3"));
    const auto crash = folder.getChildFile ("Crash Fixture.so");
    TestHelpers::findInBuild ("Crash Fixture.so").copyFileTo (crash);
    const auto blacklistFile = getScannerDataFolder().getChildFile ("BlackListedPlugins.txt");
    const auto settingsFile = ScannerSettings::options().getDefaultFile();
    const auto pictures = juce::File (TINDRAL_BUILD_DIR).getChildFile ("scanner-dialogs");
    pictures.createDirectory();

    const juce::String cafe (juce::CharPointer_UTF8 ("/p/Caf\xc3\xa9.vst3"));
    const std::string withZero ("/p/nul\0tail.so", 14);
    const std::string odd = "/p/Caf\xc3\xa9.vst3\n/p/\xff.so\n" + withZero + "\n/p/after.so";
    const auto told = "The blacklist file " + blacklistFile.getFullPathName() + " could not be written";

    struct Case { const char* label; bool readOnly; std::string after; };
    const Case cases[] = {
        { "odd lines", false, odd + "\n" + crash.getFullPathName().toStdString() },
        { "read-only", true, odd },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        settingsFile.deleteFile();
        blacklistFile.deleteFile();
        ASSERT_TRUE (blacklistFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (blacklistFile.replaceWithData (odd.data(), odd.size()));
        const auto earlierLogs = getScannerLogFolder().findChildFiles (juce::File::findFiles, false, "*.txt");

        juce::StringArray command;
        if (c.readOnly)
            command.addArray ({ "/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                                "mount --bind -o ro \"$1\" \"$1\" && exec \"$2\" STARTSCAN", "sh",
                                blacklistFile.getFullPathName(), program.getFullPathName() });
        else
            command.addArray ({ program.getFullPathName(), "STARTSCAN" });

        setenv ("VST_PATH", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("VST3_PATH", folder.getFullPathName().toRawUTF8(), 1);
        juce::ChildProcess app;
        const bool started = app.start (command, 0);
        unsetenv ("VST_PATH");
        unsetenv ("VST3_PATH");
        ASSERT_TRUE (started);

        // The report the scan's end shows is in the log, word for word.
        juce::String log;
        const auto reported = [&]
        {
            log.clear();
            for (const auto& f : getScannerLogFolder().findChildFiles (juce::File::findFiles, false, "*.txt"))
                if (! earlierLogs.contains (f))
                    log << f.loadFileAsString();
            return log.contains ("CustomPluginListComponent::scanFinished() shows: ");
        };
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil (reported, (int) (60000 * TestHelpers::sanitizerSlowdown)));
        TestHelpers::runMessageLoop (1000);
        juce::ChildProcess shot;
        if (shot.start (juce::StringArray { "import", "-window", "root",
                                            pictures.getChildFile (juce::String ("blacklist-") + c.label + ".png").getFullPathName() }))
            shot.waitForProcessToFinish (10000);
        app.kill();

        EXPECT_EQ (log.contains (told), c.readOnly) << log.fromFirstOccurrenceOf ("shows: ", false, false).substring (0, 600);
        juce::MemoryBlock bytes;
        blacklistFile.loadFileAsData (bytes);
        EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), c.after);

        // The list's own blacklist (kept in the settings) names the files as the lines did.
        juce::StringArray blacklisted;
        const juce::PropertiesFile onDisk (ScannerSettings::options (true));
        if (auto xml = onDisk.getXmlValue (ScannerSettings::pluginListKey))
            for (auto* child : xml->getChildWithTagNameIterator (ScannerSettings::blacklistedTag))
                blacklisted.add (child->getStringAttribute (ScannerSettings::blacklistedIdAttribute));
        EXPECT_TRUE (blacklisted.contains (cafe)) << blacklisted.joinIntoString ("|");
        EXPECT_TRUE (blacklisted.contains ("/p/after.so")) << blacklisted.joinIntoString ("|");
        EXPECT_TRUE (blacklisted.contains (crash.getFullPathName())) << blacklisted.joinIntoString ("|");

        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return TestHelpers::countLiveProcessesOf (program, "--tindralscanner:") == 0; }, 8000));
    }

    blacklistFile.deleteFile();
    settingsFile.deleteFile();
}
