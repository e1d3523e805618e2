// One directory scan: order, dead-man's pedal, skipping, cancelling.
#include "ScannerTestSupport.h"
#include "scanner/Scanning/CustomPluginDirectoryScanner.h"
#include "scanner/Scanning/ScannerFormats.h"
#include <gtest/gtest.h>

using namespace PluginScanner;
using namespace ScannerTests;

namespace
{
    // Runs the real directory scanner over a temporary folder of empty files, with a fake scanner
    // in the list so that answers come from a table keyed by path. A test adds files, sets answers
    // where it needs them, calls scanNextFile until it returns false, then compares the requests
    // made with the list and the blacklist file. That file outlives the list object, so it is
    // deleted before and after each test.
    class DirectoryScanner : public ::testing::Test
    {
    protected:
        CustomKnownPluginList list;
        FakeFormat format;
        // Not owned: the list takes the scanner in SetUp, and this pointer is valid only while the
        // list keeps it.
        FakeScanner* scanner = nullptr;
        juce::File folder;

        void SetUp() override
        {
            list.deleteBlacklistFile();
            auto s = std::make_unique<FakeScanner>();
            // Taken before the move, which leaves s empty.
            scanner = s.get();
            list.setCustomScanner (std::move (s));
            folder = TestHelpers::makeTempFolder ("dirscan");
        }

        void TearDown() override { list.deleteBlacklistFile(); }

        juce::String addFile (const juce::String& name)
        {
            auto f = folder.getChildFile (name);
            f.create();
            return f.getFullPathName();
        }

        juce::FileSearchPath path() const { return juce::FileSearchPath (folder.getFullPathName()); }

        static void runToEnd (CustomPluginDirectoryScanner& ds, juce::String& name)
        {
            // The same string goes into every call, because the dots for skipped files grow from
            // its previous value.
            while (ds.scanNextFile (name, true)) {}
        }
    };
}

TEST_F (DirectoryScanner, TestsTheLastFoundFirstAndPreviouslyCrashedFilesBeforeAnything)
{
    const auto a = addFile ("a.fake"), b = addFile ("b.fake"), c = addFile ("c.fake");
    {
        CustomPluginDirectoryScanner ds (list, format, path(), true);
        juce::String name;
        runToEnd (ds, name);
        // The search gives a, b, c and the scan works from the end, so c is asked for first.
        EXPECT_EQ (scanner->asked.joinIntoString (","), c + "," + b + "," + a);
    }

    // Stands for a scan that died while testing b and left its line in the file.
    list.writeBlacklistFile ({ b });
    scanner->asked.clear();
    {
        CustomPluginDirectoryScanner ds (list, format, path(), true);
        // The line moves b to the end of the list, which is the end the scan starts from: a, b, c
        // becomes a, c, b.
        EXPECT_EQ (ds.getFilesOrIdentifiersToScan().joinIntoString (","), a + "," + c + "," + b);
        juce::String name;
        runToEnd (ds, name);
    }
    EXPECT_EQ (scanner->asked.joinIntoString (","), c + "," + a); // b was not loaded again
    EXPECT_TRUE (list.getBlacklistedFiles().contains (b));
}

TEST_F (DirectoryScanner, PedalLineStaysOnlyForFilesThatFailed)
{
    const auto good = addFile ("good.fake"), empty = addFile ("empty.fake"), crash = addFile ("crash.fake");
    // No answer is set for the empty file: its test then completes without finding a plug-in. The
    // false for crash makes the test itself fail.
    scanner->answers[good] = { true, "Synth", "Good" };
    scanner->answers[crash] = { false, "", "" };

    CustomPluginDirectoryScanner ds (list, format, path(), true);
    juce::String name;
    runToEnd (ds, name);

    EXPECT_EQ (namesOf (list.getTypes()).joinIntoString (","), "Good");
    // A completed test without a plug-in counts as failed but is not blacklisted; a failed test is
    // the reverse.
    EXPECT_EQ (ds.getFailedFiles().joinIntoString (","), empty);
    EXPECT_EQ (list.getBlacklistedFiles().joinIntoString (","), crash);
    const auto lines = list.readBlacklistFile();
    EXPECT_FALSE (lines.contains (good));
    EXPECT_TRUE (lines.contains (empty));
    EXPECT_TRUE (lines.contains (crash));
    EXPECT_FLOAT_EQ (ds.getProgress(), 1.0f);
}

TEST_F (DirectoryScanner, SkippedFilesShowGrowingDots)
{
    addFile ("UAD1.fake");
    addFile ("UAD2.fake");
    addFile ("UAD3.fake");
    const auto tested = addFile ("zeta.fake");

    CustomPluginDirectoryScanner ds (list, format, path(), true);
    juce::String name;
    // zeta sorts last, so it is tested first and name holds its path. The three UAD files are then
    // skipped without a request: the first replaces the path with one dot and the others add one
    // each.
    EXPECT_TRUE (ds.scanNextFile (name, true));
    EXPECT_EQ (name, tested);
    runToEnd (ds, name);
    EXPECT_EQ (name, "...");
    EXPECT_EQ (scanner->asked.joinIntoString (","), tested);

    juce::String full ("...............");
    juce::String holder = full;
    addFile ("UAD4.fake");
    CustomPluginDirectoryScanner again (list, format, path(), true);
    // zeta is known by now and is not tested again, so the first call only passes it.
    again.scanNextFile (holder, true);
    // The first call may have changed holder, so it is filled again before the call that skips
    // UAD4. A full row starts over at one dot.
    holder = full;
    again.scanNextFile (holder, true);
    EXPECT_EQ (holder, ".");
}

TEST_F (DirectoryScanner, AFolderWithoutPluginsEndsAtOnce)
{
    CustomPluginDirectoryScanner ds (list, format, path(), true);
    juce::String name;
    EXPECT_FALSE (ds.scanNextFile (name, true));
    // With nothing to scan, progress must read as complete, not as zero files out of zero.
    EXPECT_FLOAT_EQ (ds.getProgress(), 1.0f);
}

TEST_F (DirectoryScanner, CancelledTestDoesNotMarkTheFileAsCrashed)
{
    const auto file = addFile ("slow.fake");
    scanner->onRequest = [] (const juce::String&)
    {
        // The user presses Cancel while this file is under test.
        if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob())
            job->signalJobShouldExit();
    };

    CustomPluginDirectoryScanner ds (list, format, path(), true);
    // The cancel signal belongs to a pool job, and getCurrentThreadPoolJob gives null outside a
    // pool thread, so the scan step has to run inside a job.
    struct Job final : juce::ThreadPoolJob
    {
        CustomPluginDirectoryScanner& ds;
        explicit Job (CustomPluginDirectoryScanner& d) : juce::ThreadPoolJob ("pluginscan"), ds (d) {}
        JobStatus runJob() override
        {
            juce::String name;
            ds.scanNextFile (name, true);
            return jobHasFinished;
        }
    };

    {
        // The inner block destroys the pool before the checks below, and before ds, which the job
        // holds by reference.
        juce::ThreadPool pool (1);
        auto* job = new Job (ds);
        // With true, the pool deletes the job once it has finished.
        pool.addJob (job, true);
        EXPECT_TRUE (pool.waitForJobToFinish (job, 10000));
    }

    // Shows that the test had begun when the cancel came, so the checks below do not pass merely
    // because nothing ran.
    EXPECT_EQ (scanner->asked.joinIntoString (","), file);
    EXPECT_FALSE (list.readBlacklistFile().contains (file));
    EXPECT_FALSE (list.getBlacklistedFiles().contains (file));
    EXPECT_TRUE (ds.getFailedFiles().isEmpty());
}

TEST_F (DirectoryScanner, AFileThatChangedSinceItsScanIsTestedAgainAndItsEntryReplaced)
{
    // An empty reportedAfter means that the second test finds no plug-in, and an empty listedAfter
    // that no entry remains.
    struct Case { const char* label; bool changed; const char* reportedAfter; bool testedAgain; const char* listedAfter; };
    for (auto c : { Case { "unchanged", false, "Synth", false, "Synth" },
                    Case { "updated", true, "Synth", true, "Synth" },
                    Case { "renamed", true, "Synth Two", true, "Synth Two" },
                    Case { "emptied", true, "", true, "" } })
    {
        SCOPED_TRACE (c.label);
        // All cases share one list and one scanner, so what the last case left is cleared first.
        list.clear();
        list.deleteBlacklistFile();
        scanner->asked.clear();
        folder = TestHelpers::makeTempFolder (juce::String ("changed-") + c.label);

        // The file's name is the listed plug-in's name, as for most plug-in files.
        const juce::File file (addFile ("Synth.fake"));
        const auto now = juce::Time::getCurrentTime();
        // Two hours back here and one hour back for a change: the times differ by far more than a
        // file system's rounding.
        file.setLastModificationTime (now - juce::RelativeTime::hours (2));
        scanner->answers[file.getFullPathName()] = { true, "Synth", "Synth" };
        {
            CustomPluginDirectoryScanner ds (list, format, path(), true);
            juce::String name;
            runToEnd (ds, name);
        }
        // Without an entry from the first scan, the second would have nothing to keep or replace.
        ASSERT_EQ (namesOf (list.getTypes()).joinIntoString (","), "Synth");

        scanner->asked.clear();
        if (c.changed)
            file.setLastModificationTime (now - juce::RelativeTime::hours (1));
        scanner->answers[file.getFullPathName()] = juce::String (c.reportedAfter).isEmpty()
                                                       ? FakeScanner::Answer { true, "", "" }
                                                       : FakeScanner::Answer { true, "Synth", c.reportedAfter };
        {
            CustomPluginDirectoryScanner ds (list, format, path(), true);
            juce::String name;
            runToEnd (ds, name);
        }

        EXPECT_EQ (scanner->asked.contains (file.getFullPathName()), c.testedAgain);
        // For "renamed" this also shows that the old entry is gone: had both stayed, two names
        // would be joined.
        EXPECT_EQ (namesOf (list.getTypes()).joinIntoString (","), c.listedAfter);
        for (const auto& d : list.getTypes())
            EXPECT_EQ (d.lastFileModTime, file.getLastModificationTime()) << "the entry is up to date";
    }
}

// A plug-in folder may hold links to the folders above it ("..", "/") and back into itself:
// the search keeps to the folder and finds each file once.
TEST_F (DirectoryScanner, TheSearchOfAPluginFolderKeepsToItWhereverItsLinksLead)
{
    const auto a = addFile ("a.fake");
    // This folder's path begins with the whole path of the scanned one, so a plain text prefix
    // check would let b.fake in through the "up" link.
    ASSERT_TRUE (folder.getSiblingFile (folder.getFileName() + " beside").getChildFile ("b.fake").create().wasOk());
    // Relative targets resolve from the folder holding the link, so "." leads back to the folder
    // itself and would offer a.fake again as again/a.fake.
    for (const auto& [name, target] : { std::pair ("up", ".."), std::pair ("root", "/"), std::pair ("again", ".") })
        ASSERT_EQ (::symlink (target, folder.getChildFile (name).getFullPathName().toRawUTF8()), 0) << name;

    EXPECT_EQ (findPluginFiles (format, path(), true).joinIntoString (" | "), a);
}
