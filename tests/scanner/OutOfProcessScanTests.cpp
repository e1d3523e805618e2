// Scans through real worker processes: Debian's VST2 plug-ins and our fixtures (an instrument,
// an effect, one that crashes and one that hangs when loaded).
#include "ScannerTestSupport.h"
#include "platform/PluginXml.h"
#include "scanner/App/ScannerSettings.h"
#include "scanner/Scanning/CustomPluginDirectoryScanner.h"
#include "scanner/Scanning/CustomPluginScanner.h"
#include "scanner/Scanning/ScannerFormats.h"
#include "scanner/Scanning/WorkerProcesses.h"
#include "scanner/UI/MainHostWindow.h"
#include <gtest/gtest.h>

using namespace PluginScanner;
using namespace ScannerTests;

namespace
{
    // The tests that start workers assert first that this file exists, so an unbuilt scanner shows
    // up as that and not as a row of failed scans.
    juce::File scannerProgram()
    {
        return TestHelpers::findInBuild ("Tindral - Plugin Scanner");
    }

    // The strings are full paths inside folder, so they can be compared as they stand with
    // blacklist entries and with the files a scanner was asked for.
    struct Fixtures
    {
        juce::File folder;
        juce::String crash, hang, effect, toneVst3, toneVst2, mverb;
    };

    // A folder with copies of every plug-in the scan must handle.
    Fixtures makeFixtureFolder()
    {
        Fixtures f;
        f.folder = TestHelpers::makeTempFolder ("plugins");
        // A VST3 plug-in can be a bundle, which is a directory and needs a recursive copy. The
        // file name is kept, because VST2 plug-ins take their name from it.
        const auto copyIn = [&] (const juce::File& source)
        {
            const auto target = f.folder.getChildFile (source.getFileName());
            if (source.isDirectory())
                source.copyDirectoryTo (target);
            else
                source.copyFileTo (target);
            return target.getFullPathName();
        };

        for (auto name : { "Nekobi-vst.so", "Kars-vst.so" })
            copyIn (juce::File ("/usr/lib/vst").getChildFile (name));
        f.mverb = copyIn (juce::File ("/usr/lib/vst/MVerb-vst.so"));
        f.toneVst3 = copyIn (TestHelpers::findInBuild ("Tone Fixture.vst3"));
        // Under the same name as its VST3 twin: the list keeps one plug-in per name.
        f.toneVst2 = f.folder.getChildFile ("Tone Fixture.so").getFullPathName();
        // Not done with copyIn, which would keep the "lib" in front: the plug-in would then be
        // called "libTone Fixture" and no longer share a name with its twin.
        TestHelpers::findInBuild ("libTone Fixture.so").copyFileTo (f.toneVst2);
        f.effect = copyIn (TestHelpers::findInBuild ("Effect Fixture.vst3"));
        f.crash = copyIn (TestHelpers::findInBuild ("Crash Fixture.so"));
        f.hang = copyIn (TestHelpers::findInBuild ("Hang Fixture.vst3"));
        return f;
    }

    bool debianPluginsPresent()
    {
        return juce::File ("/usr/lib/vst/Nekobi-vst.so").existsAsFile() && juce::File ("/usr/lib/vst/Kars-vst.so").existsAsFile()
            && juce::File ("/usr/lib/vst/MVerb-vst.so").existsAsFile();
    }

    /** Passes every request on to the real worker scanner and notes the files asked for. */
    struct CountingScanner final : CustomKnownPluginList::CustomScanner
    {
        explicit CountingScanner (std::unique_ptr<CustomPluginScanner> s) : inner (std::move (s)) {}
        std::unique_ptr<CustomPluginScanner> inner;
        juce::StringArray asked;
        // Guards asked, which is filled on the scan job's thread. The test touches the list only
        // between scans, when no job is running.
        juce::CriticalSection lock;

        bool findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                                 const juce::String& file) override
        {
            {
                // The inner block frees the lock before the request goes out, so it is not held
                // for the seconds a hanging plug-in takes. The file is noted beforehand, so one
                // that crashes or hangs counts as asked for too.
                const juce::ScopedLock sl (lock);
                asked.add (file);
            }
            return inner->findPluginTypesFor (format, result, file);
        }

        // Has to be passed on: the real scanner ends its last worker on this call, and the checks
        // for leftover workers depend on it.
        void scanFinished() override { inner->scanFinished(); }
    };

    std::unique_ptr<CustomPluginScanner> makeWorkerScanner (int timeLimitMs)
    {
        auto scanner = std::make_unique<CustomPluginScanner>();
        scanner->setWorkerExecutable (scannerProgram());
        // A worker loads a plug-in several times slower under the sanitizer.
        scanner->setTimeLimitMs ((int) (timeLimitMs * TestHelpers::sanitizerSlowdown));
        return scanner;
    }

    /** Runs one whole directory scan on a "pluginscan" job while the message loop delivers the list's changes. */
    void runScan (CustomKnownPluginList& list, juce::AudioPluginFormatManager& formats, const juce::File& folder)
    {
        // One run covers both kinds of plug-in: the folder test expects a failed .so and a failed
        // .vst3 from a single call.
        auto ds = std::make_unique<CustomPluginDirectoryScanner> (list, *formats.getFormat (0),
                                                                  juce::FileSearchPath (folder.getFullPathName()), true, &formats);
        std::atomic<bool> done { false };
        struct Job final : juce::ThreadPoolJob
        {
            // Both members refer to locals of runScan, so the job must have ended before ds is
            // reset or the function returns.
            CustomPluginDirectoryScanner& ds;
            std::atomic<bool>& done;
            Job (CustomPluginDirectoryScanner& d, std::atomic<bool>& f) : juce::ThreadPoolJob ("pluginscan"), ds (d), done (f) {}
            JobStatus runJob() override
            {
                juce::String name;
                // Each call handles one file; the first false means that none are left.
                while (ds.scanNextFile (name, true)) {}
                done = true;
                return jobHasFinished;
            }
        };

        juce::ThreadPool pool (1);
        // The pool deletes the job once it has finished.
        pool.addJob (new Job (*ds, done), true);
        // Waiting in the message loop, not on the thread, lets the list's change messages arrive
        // during the scan. The 40 seconds are an upper bound; the wait ends as soon as done is
        // set.
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return done.load(); }, (int) (40000 * TestHelpers::sanitizerSlowdown)));
        // done is set shortly before runJob returns, so this waits for the job itself to end
        // before the scanner it uses is destroyed.
        pool.removeAllJobs (true, (int) (10000 * TestHelpers::sanitizerSlowdown));
        ds.reset(); // ends the worker
        // Gives change messages still in the queue time to be delivered before the caller checks
        // the list.
        TestHelpers::runMessageLoop (50);
    }
}

// Eight files go in. Two fail (crash and hang), two are effects (MVerb and the effect fixture),
// and two tone fixtures share one name, which leaves three instruments: Kars, Nekobi and one Tone
// Fixture.
TEST (OutOfProcessScan, FolderOfFixturesAndDebianPluginsEndsWithExactlyTheInstruments)
{
    if (! debianPluginsPresent())
        GTEST_SKIP() << "dpf-plugins-vst is not installed";

    ASSERT_TRUE (scannerProgram().existsAsFile());
    const auto fixtures = makeFixtureFolder();

    // Declared before the window, which keeps being given its address, so that it is destroyed
    // after it.
    juce::PropertiesFile settings (ScannerSettings::options());
    MainHostWindow window (false, &settings, nullptr);
    auto& list = window.getList();
    // Entries left by an earlier run would otherwise be read back and change which files this scan
    // tests.
    list.deleteBlacklistFile();

    auto counting = std::make_unique<CountingScanner> (makeWorkerScanner (3000));
    // The list owns the scanner from the next line on; this pointer holds only as long as no other
    // scanner is set.
    auto* counter = counting.get();
    list.setCustomScanner (std::move (counting));

    runScan (list, window.getFormatManager(), fixtures.folder);

    auto names = namesOf (list.getTypes());
    names.sort (true);
    EXPECT_EQ (names.joinIntoString (","), "Kars-vst,Nekobi-vst,Tone Fixture");

    auto blacklisted = list.getBlacklistedFiles();
    // Sorted because the order of scanning is not under test. Both files lie in the same folder,
    // so "Crash" comes before "Hang".
    blacklisted.sort (false);
    EXPECT_EQ (blacklisted.joinIntoString ("|"), fixtures.crash + "|" + fixtures.hang);
    EXPECT_TRUE (list.readBlacklistFile().contains (fixtures.crash));
    EXPECT_TRUE (list.readBlacklistFile().contains (fixtures.hang));
    EXPECT_FALSE (list.readBlacklistFile().contains (fixtures.mverb));
    EXPECT_FALSE (list.readBlacklistFile().contains (fixtures.effect));

    // Nothing is left running: the crashed, the hung and the last worker are all gone and reaped.
    EXPECT_TRUE (WorkerProcesses::findWorkerChildren (workerProcessId).empty());

    // The settings file holds the list for the instrument to read.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&]
    {
        // A new object on every try reads the file afresh; asking the window's own settings would
        // show what is in memory, not what has been saved.
        const juce::PropertiesFile onDisk (ScannerSettings::options (true));
        const auto xml = onDisk.getXmlValue (ScannerSettings::pluginListKey);
        // Three plug-ins and two blacklisted files make five entries. The list may be saved more
        // than once on the way, so the wait is for the complete one.
        return xml != nullptr && xml->getNumChildElements() == 5;
    }));
    const juce::PropertiesFile onDisk (ScannerSettings::options (true));
    const auto xml = onDisk.getXmlValue (ScannerSettings::pluginListKey);
    EXPECT_TRUE (xml->hasTagName ("KNOWNPLUGINS"));
    juce::StringArray fromFile;
    for (auto* child : xml->getChildIterator())
    {
        juce::PluginDescription d;
        // Blacklist entries are not plug-in descriptions and are passed over here, which leaves
        // three names of the five children.
        if (ZB::PluginXml::fromXml (*child, d))
        {
            fromFile.add (d.name);
            EXPECT_TRUE (juce::File (d.fileOrIdentifier).exists());
        }
    }
    fromFile.sort (true);
    EXPECT_EQ (fromFile, names);

    // A second scan loads neither the known instruments nor the files that failed.
    counter->asked.clear();
    runScan (list, window.getFormatManager(), fixtures.folder);
    for (const auto& type : list.getTypes())
        EXPECT_FALSE (counter->asked.contains (type.fileOrIdentifier)) << type.fileOrIdentifier;
    EXPECT_FALSE (counter->asked.contains (fixtures.crash));
    EXPECT_FALSE (counter->asked.contains (fixtures.hang));
    EXPECT_TRUE (counter->asked.contains (fixtures.mverb)); // effects are tested again, never listed
    EXPECT_EQ (list.getNumTypes(), 3);
    EXPECT_TRUE (WorkerProcesses::findWorkerChildren (workerProcessId).empty());
    list.deleteBlacklistFile();
}

// The steps build on each other: one scanner serves all the requests, and each failure must leave
// it able to start another worker for the next file.
TEST (OutOfProcessScan, CrashAndHangFailOnlyTheirFileAndTheNextFileGetsAFreshWorker)
{
    ASSERT_TRUE (scannerProgram().existsAsFile());
    auto scanner = makeWorkerScanner (3000);
    ScannerVSTFormat vst;
    ScannerVST3Format vst3;
    juce::OwnedArray<juce::PluginDescription> found;

    const auto tone = TestHelpers::findInBuild ("libTone Fixture.so").getFullPathName();
    EXPECT_TRUE (scanner->findPluginTypesFor (vst, found, tone));
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "libTone Fixture"); // JUCE names VST2 plug-ins after their file
    EXPECT_EQ (found[0]->deprecatedUid, 0);
    const auto firstWorker = scanner->getWorkerProcessId();
    EXPECT_TRUE (WorkerProcesses::isRunning (firstWorker));

    found.clear();
    EXPECT_FALSE (scanner->findPluginTypesFor (vst, found, TestHelpers::findInBuild ("Crash Fixture.so").getFullPathName()));
    // After a failure there is no worker at all until the next request starts one, so the id is 0
    // and not that of a replacement.
    EXPECT_EQ (scanner->getWorkerProcessId(), 0);
    EXPECT_FALSE (WorkerProcesses::isRunning (firstWorker));

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (scanner->findPluginTypesFor (vst3, found, TestHelpers::findInBuild ("Hang Fixture.vst3").getFullPathName()));
    // The time limit is 3 seconds; the rest of the 10 is room for starting a worker after the
    // crash and ending the hung one.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) (10000 * TestHelpers::sanitizerSlowdown));
    EXPECT_TRUE (WorkerProcesses::findWorkerChildren (workerProcessId).empty());

    EXPECT_TRUE (scanner->findPluginTypesFor (vst3, found, TestHelpers::findInBuild ("Effect Fixture.vst3").getFullPathName()));
    // found was last cleared before the crash, so a size of one also shows that the two failed
    // requests added nothing.
    ASSERT_EQ (found.size(), 1);
    EXPECT_FALSE (CustomKnownPluginList::isInstrumentCategory (found[0]->category));
    EXPECT_NE (scanner->getWorkerProcessId(), firstWorker);

    scanner->scanFinished();
    EXPECT_TRUE (WorkerProcesses::findWorkerChildren (workerProcessId).empty());
}

// The call blocks the message thread, so its length is how long the window would stand still. The
// hanging file comes first, to show that the good one after it is still loaded.
TEST (OutOfProcessScan, DroppedFileThatHangsReleasesTheWindowAfterTheTimeLimit)
{
    ASSERT_TRUE (scannerProgram().existsAsFile());
    CustomKnownPluginList list;
    list.setCustomScanner (makeWorkerScanner (3000));
    juce::AudioPluginFormatManager formats;
    addScannerFormats (formats);

    const auto hang = TestHelpers::findInBuild ("Hang Fixture.vst3").getFullPathName();
    const auto tone = TestHelpers::findInBuild ("Tone Fixture.vst3").getFullPathName();
    juce::OwnedArray<juce::PluginDescription> found;
    const auto start = juce::Time::getMillisecondCounter();
    list.scanAndAddDragAndDroppedFiles (formats, { hang, tone }, found); // on the message thread
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) (12000 * TestHelpers::sanitizerSlowdown));

    EXPECT_EQ (list.getBlacklistedFiles().joinIntoString (","), hang);
    EXPECT_EQ (namesOf (list.getTypes()).joinIntoString (","), "Tone Fixture");
    // The list and its scanner are still alive here, so the worker was ended by the call itself
    // and not by a destructor.
    EXPECT_TRUE (WorkerProcesses::findWorkerChildren (workerProcessId).empty());
}

TEST (OutOfProcessScan, RequestCarriesFormatAndFileAsZeroTerminatedUtf8)
{
    // The text goes through CharPointer_UTF8 because a juce::String made from a plain char pointer
    // expects ASCII.
    const auto block = CustomPluginScanner::makeRequest ("VST3", juce::String (juce::CharPointer_UTF8 ("/p/S\xc3\xbc\xc3\x9f.vst3")));
    const char expected[] = "VST3\0/p/S\xc3\xbc\xc3\x9f.vst3";
    // sizeof counts the zero that ends the literal, which is the file's terminator: 5 bytes for
    // "VST3" and its zero, then 13 for the path (two letters take 2 bytes each) and 1 for its
    // zero, 19 in all.
    EXPECT_EQ (block, juce::MemoryBlock (expected, sizeof (expected)));
}
