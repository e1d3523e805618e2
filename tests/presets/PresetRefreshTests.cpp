#include "PresetTestSupport.h"
#include "presets/PresetRefresher.h"
#include "presets/PresetSelection.h"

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

TEST (PresetRefresh, aRequestDuringAScanScansAgainBeforeTheSwapAndTheMessageThreadNeverWaits)
{
    Model model;
    Gate gate;
    int swaps = 0;
    PresetRefresher::Hooks hooks;
    hooks.rebuildHidden = [&] (bool, const ZB::Presets::StopFunction& stop) { gate.pass (stop); };
    hooks.onSwapped = [&] { ++swaps; };
    PresetRefresher refresher ("refresh", model.refreshState, model.firstShown, hooks);

    refresher.requestRefresh();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return gate.scans.load() == 1; }));
    EXPECT_EQ (model.refreshState.load(), 3);

    // While the scan is held, the message thread keeps running its own work.
    bool ranMeanwhile = false;
    juce::MessageManager::callAsync ([&] { ranMeanwhile = true; });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ranMeanwhile; }));

    // A new request stops the running scan, which is never announced.
    refresher.requestRefresh();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return gate.scans.load() == 2; }));
    EXPECT_TRUE (gate.sawStop.load());
    EXPECT_EQ (swaps, 0);
    EXPECT_FALSE (model.firstShown.load());

    gate.open = true;
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return model.refreshState.load() == 1; }));
    EXPECT_EQ (swaps, 1);
    EXPECT_TRUE (model.firstShown.load());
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
