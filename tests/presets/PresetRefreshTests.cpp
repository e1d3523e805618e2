#include "PresetTestSupport.h"
#include "presets/PresetRefresher.h"
#include "presets/PresetSelection.h"
#include <sys/resource.h>
#include <thread>

using namespace PresetTests;

namespace
{
    /** Two selections with their refresh state, as the model holds them. */
    struct Model
    {
        TestPreset preset;
        PresetSelection first { preset };
        PresetSelection second { preset };
        std::atomic<int> refreshState { 0 };
        std::atomic<bool> firstShown { false };

        PresetSelection& shown() { return firstShown ? first : second; }
        PresetSelection& hidden() { return firstShown ? second : first; }
    };

    /** How often the calling thread gave up the processor by itself (sleeps and waits). */
    long voluntarySwitchesOfThisThread()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    }

    /** A rebuild the test holds at the gate until it lets it go. */
    struct Gate
    {
        std::atomic<int> scans { 0 };
        std::atomic<bool> open { false };
        std::atomic<bool> sawStop { false };

        void pass (const ZB::Presets::StopFunction& stop)
        {
            ++scans;
            while (! open)
            {
                if (stop())
                {
                    sawStop = true;
                    return;
                }
            }
        }
    };
}

TEST (PresetRefresh, aRequestRebuildsTheHiddenSelectionAndSwapsOnTheMessageThread)
{
    TempRoots temp;
    writeRawPreset (ZB::getUserPresetsFolder().getChildFile ("a.SVNPreset"), "a");

    Model model;
    int requestedShown = 0, swaps = 0;
    auto hooks = makeSelectionHooks (model.first, model.second);
    hooks.onRefreshRequested = [&] { ++requestedShown; };
    hooks.onSwapped = [&] { ++swaps; };
    PresetRefresher refresher ("rPresetBackgroundRefresh", model.refreshState, model.firstShown, hooks);

    EXPECT_TRUE (refresher.refreshUnlessIdle());
    EXPECT_EQ (model.refreshState.load(), 2);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return model.refreshState.load() == 1; }));

    EXPECT_EQ (requestedShown, 1);
    EXPECT_EQ (swaps, 1);
    EXPECT_TRUE (model.firstShown.load());
    EXPECT_EQ (model.shown().nextId, 1);          // the first selection was rebuilt and is shown
    EXPECT_EQ (model.hidden().trees.size(), 0u);  // the other was never touched

    // Idle: a new browser shows what is there without scanning.
    EXPECT_FALSE (refresher.refreshUnlessIdle());

    // A second refresh rebuilds the other selection and swaps back.
    writeRawPreset (ZB::getUserPresetsFolder().getChildFile ("b.SVNPreset"), "b");
    refresher.requestRefresh();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return model.refreshState.load() == 1; }));
    EXPECT_FALSE (model.firstShown.load());
    EXPECT_EQ (model.shown().nextId, 2);
    EXPECT_EQ (model.hidden().nextId, 1);
}

TEST (PresetRefresh, requestsDuringAScanAreServedByOneMoreScanOnceItsListingIsShown)
{
    Model model;
    Gate gate;
    std::atomic<int> swaps { 0 };
    std::vector<std::pair<bool, int>> scans;   // (rebuilt the first, swaps seen when it began)
    PresetRefresher::Hooks hooks;
    hooks.rebuildHidden = [&] (bool rebuildFirst, const ZB::Presets::StopFunction& stop)
    {
        scans.emplace_back (rebuildFirst, swaps.load());
        gate.pass (stop);
    };
    hooks.onSwapped = [&]
    {
        // The browser is still taking the new listing in: the listing it showed until now
        // is not written meanwhile. The pause gives a scan released too early time to begin.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        ++swaps;
    };
    PresetRefresher refresher ("refresh", model.refreshState, model.firstShown, hooks);

    refresher.requestRefresh();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return gate.scans.load() == 1; }));
    EXPECT_EQ (model.refreshState.load(), 3);

    // While the scan is held, the message thread keeps running its own work.
    bool ranMeanwhile = false;
    juce::MessageManager::callAsync ([&] { ranMeanwhile = true; });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ranMeanwhile; }));

    // Three requests (a save-as, an import, a rename) while it runs: the scan goes on.
    for (int i = 0; i < 3; ++i)
        refresher.requestRefresh();
    ASSERT_TRUE (TestHelpers::dispatchPostedMessages());
    EXPECT_EQ (gate.scans.load(), 1);
    EXPECT_FALSE (gate.sawStop.load());
    EXPECT_EQ (swaps.load(), 0);

    gate.open = true;
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return model.refreshState.load() == 1; }));
    ASSERT_TRUE (TestHelpers::dispatchPostedMessages());

    // Its listing was shown, then one more scan served all three requests. That scan wrote
    // the other selection and began only after the swap: a listing never shown is never
    // overwritten, and the older listing never comes back over the newer one.
    ASSERT_EQ (scans.size(), 2u);
    EXPECT_EQ (scans[0], std::make_pair (true, 0));
    EXPECT_EQ (scans[1], std::make_pair (false, 1));
    EXPECT_EQ (swaps.load(), 2);
    EXPECT_FALSE (model.firstShown.load());
}

// The stop check is asked before every file: it must cost nothing. A pause there made a
// scan of 100,000 files take minutes; each pause is a sleep, which the kernel counts as a
// voluntary context switch of the scanning thread.
TEST (PresetRefresh, aScanNeverSleepsPerFile)
{
    TempRoots temp;
    constexpr int files = 600;
    for (int i = 0; i < files; ++i)
        writeRawPreset (ZB::getUserPresetsFolder().getChildFile ("Set " + juce::String (i % 3))
                            .getChildFile ("p" + juce::String (i) + ".SVNPreset"), "p" + juce::String (i));

    Model model;
    std::atomic<long> sleeps { -1 };
    std::atomic<int> stopChecks { 0 };
    auto hooks = makeSelectionHooks (model.first, model.second);
    hooks.rebuildHidden = [&, rebuild = hooks.rebuildHidden] (bool rebuildFirst, const ZB::Presets::StopFunction& stop)
    {
        const ZB::Presets::StopFunction counted = [&] { ++stopChecks; return stop(); };
        const long before = voluntarySwitchesOfThisThread();
        rebuild (rebuildFirst, counted);
        sleeps = voluntarySwitchesOfThisThread() - before;
    };
    PresetRefresher refresher ("refresh", model.refreshState, model.firstShown, hooks);

    refresher.requestRefresh();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return model.refreshState.load() == 1; }, 60000));
    EXPECT_EQ (model.shown().nextId, files);
    EXPECT_GE (stopChecks.load(), files) << "asked at every file";
    EXPECT_LT (sleeps.load(), files / 10) << "the scan slept at its stop checks";
}

// The factory presets are shown and can be loaded while the user folder is still being
// listed; the full listing follows, with the factory presets under the same ids.
TEST (PresetRefresh, factoryPresetsAreUsableWhileTheUserFolderIsStillListed)
{
    TempRoots temp;
    const auto factory = ZB::getFactoryPresetsFolder(), user = ZB::getUserPresetsFolder();
    writeRawPreset (factory.getChildFile ("Bass").getChildFile ("F1.SVNPreset"), "F1", "1.0.0", 11);
    writeRawPreset (factory.getChildFile ("F2.SVNPreset"), "F2", "1.0.0", 12);
    for (int i = 0; i < 5; ++i)
        writeRawPreset (user.getChildFile ("u" + juce::String (i) + ".SVNPreset"), "u" + juce::String (i));

    TestPreset preset;
    juce::WaitableEvent userListingMayGo { true };   // stays open once signalled
    std::atomic<int> userFilesBegun { 0 };
    auto reader = [&] (const juce::File& file) -> std::unique_ptr<Description>
    {
        if (file.isAChildOf (user))
        {
            ++userFilesBegun;
            while (! userListingMayGo.wait (5))
                if (juce::Thread::currentThreadShouldExit())
                    break;
        }
        return readPatternPresetDescription (file, preset);
    };
    PresetSelection first (preset, reader), second (preset, reader);
    std::atomic<int> refreshState { 0 };
    std::atomic<bool> firstShown { false };
    int swaps = 0;
    auto hooks = makeSelectionHooks (first, second);
    hooks.onSwapped = [&] { ++swaps; };
    PresetRefresher refresher ("refresh", refreshState, firstShown, hooks);
    auto shown = [&]() -> PresetSelection& { return firstShown ? first : second; };

    refresher.requestRefresh();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return swaps == 1; }));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return userFilesBegun.load() == 1; }));

    // The user folder is held at its first file; the factory presets are there to use.
    EXPECT_EQ (refreshState.load(), 3) << "still listing";
    EXPECT_EQ (shown().nextId, 2);
    EXPECT_FALSE (shown().hasCompleteListing());
    ASSERT_EQ (shown().menu.getNumItems(), 1);   // the factory sub-menu
    shown().selectPreset (2);
    EXPECT_EQ (preset.value, 12);
    EXPECT_EQ (preset.getCurrentFile(), factory.getChildFile ("F2.SVNPreset").getFullPathName());

    userListingMayGo.signal();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return refreshState.load() == 1; }));
    EXPECT_EQ (swaps, 2);
    EXPECT_EQ (shown().nextId, 7);
    EXPECT_TRUE (shown().hasCompleteListing());
    ASSERT_TRUE (shown().findDescription (2).has_value());
    EXPECT_EQ (shown().findDescription (2)->name, "F2");

    // Complete now: the next refresh keeps the full listing shown until the new one is done.
    userFilesBegun = 0;
    refresher.requestRefresh();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return refreshState.load() == 1; }));
    EXPECT_EQ (swaps, 3);
    EXPECT_EQ (shown().nextId, 7);
}

// Closing stays prompt: once asked to exit, the thread finishes the file it is reading and
// reads no other; the destructor returns when the thread has left.
TEST (PresetRefresh, closingEndsTheScanAfterTheFileBeingRead)
{
    TempRoots temp;
    for (int i = 0; i < 200; ++i)
        writeRawPreset (ZB::getUserPresetsFolder().getChildFile ("p" + juce::String (i) + ".SVNPreset"), "p" + juce::String (i));

    TestPreset preset;
    std::atomic<int> reads { 0 }, readsAfterExit { 0 };
    std::atomic<bool> exitSeen { false };
    auto reader = [&] (const juce::File& file) -> std::unique_ptr<Description>
    {
        if (exitSeen)
            ++readsAfterExit;
        if (++reads == 20)
        {
            // This file is being read when the close comes.
            while (! juce::Thread::currentThreadShouldExit())
                juce::Thread::yield();
            exitSeen = true;
        }
        return readPatternPresetDescription (file, preset);
    };
    PresetSelection first (preset, reader), second (preset, reader);
    std::atomic<int> refreshState { 0 };
    std::atomic<bool> firstShown { false };
    int swaps = 0;
    auto hooks = makeSelectionHooks (first, second);
    hooks.onSwapped = [&] { ++swaps; };
    auto refresher = std::make_unique<PresetRefresher> ("refresh", refreshState, firstShown, hooks);

    refresher->requestRefresh();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return reads.load() >= 20; }));
    refresher.reset();

    EXPECT_TRUE (exitSeen.load());
    EXPECT_EQ (readsAfterExit.load(), 0);
    EXPECT_EQ (swaps, 0) << "a partial listing is never shown";
    EXPECT_NE (refreshState.load(), 1);
}

TEST (PresetRefresh, destroyingTheRefresherStopsTheScanCooperativelyAndWaitsForIt)
{
    Model model;
    Gate gate;
    std::atomic<bool> scanReturned { false };
    {
        PresetRefresher::Hooks hooks;
        hooks.rebuildHidden = [&] (bool, const ZB::Presets::StopFunction& stop)
        {
            gate.pass (stop);
            juce::Thread::sleep (50);   // some work after the stop: the destructor must wait for it
            scanReturned = true;
        };
        PresetRefresher refresher ("refresh", model.refreshState, model.firstShown, hooks);
        refresher.requestRefresh();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return gate.scans.load() == 1; }));
    }
    EXPECT_TRUE (gate.sawStop.load());
    EXPECT_TRUE (scanReturned.load());
    EXPECT_FALSE (model.firstShown.load());

    // The model keeps a state that makes the next browser ask again.
    EXPECT_NE (model.refreshState.load(), 1);
}

TEST (PresetRefresh, reopeningAfterAFinishedScanShowsTheMenuWithoutScanning)
{
    TempRoots temp;
    writeRawPreset (ZB::getUserPresetsFolder().getChildFile ("a.SVNPreset"), "a");
    Model model;
    {
        PresetRefresher refresher ("refresh", model.refreshState, model.firstShown,
                                   makeSelectionHooks (model.first, model.second));
        refresher.refreshUnlessIdle();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return model.refreshState.load() == 1; }));
    }

    int scans = 0;
    PresetRefresher::Hooks hooks;
    hooks.rebuildHidden = [&] (bool, const ZB::Presets::StopFunction&) { ++scans; };
    PresetRefresher again ("refresh", model.refreshState, model.firstShown, hooks);
    EXPECT_FALSE (again.refreshUnlessIdle());
    TestHelpers::runMessageLoop (50);
    EXPECT_EQ (scans, 0);
    EXPECT_FALSE (again.isThreadRunning());
    EXPECT_EQ (model.shown().nextId, 1);
}
