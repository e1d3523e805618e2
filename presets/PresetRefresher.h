#pragma once
#include "PresetTree.h"
#include <juce_events/juce_events.h>
#include <atomic>

/** The refresh states shared by a preset browser and its refresh thread. */
enum PresetRefreshState
{
    presetRefreshNeverRequested = 0,
    presetRefreshIdle = 1,
    presetRefreshRequested = 2,
    presetRefreshScanning = 3,
    presetRefreshFinished = 4
};

/** Runs the background rescans of one preset kind for its browser: a request on the message
    thread, the rebuild of the hidden selection on its own thread, and the swap of the shown
    and hidden selections back on the message thread. The message thread never waits for a
    scan; destroying the refresher asks the scan to stop at its next folder entry and waits
    for the thread to leave (it is never killed). */
class PresetRefresher : private juce::Thread, private juce::AsyncUpdater
{
public:
    struct Hooks
    {
        /** Refresh thread: rebuild the first selection (true) or the second (false). */
        std::function<void (bool rebuildFirst, const ZB::Presets::StopFunction& stop)> rebuildHidden;
        /** Refresh thread, before each scan: may wait for what the scan needs (the sound kind
            waits for the known-plug-in list); false skips the scan. Optional. */
        std::function<bool (const ZB::Presets::StopFunction& stop)> beforeScan;
        /** Message thread, at the start of every update (the browser makes its user folder). Optional. */
        std::function<void()> onUpdate;
        /** Message thread: a refresh is pending; the browser shows its "Refreshing..." entry. Optional. */
        std::function<void()> onRefreshRequested;
        /** Message thread: the selections changed roles; the browser shows the new one. Optional. */
        std::function<void()> onSwapped;
    };

    /** Borrows the model's refresh state and shown-selection flag (true: the first is shown). */
    PresetRefresher (const juce::String& threadName, std::atomic<int>& refreshState,
                     std::atomic<bool>& firstSelectionShown, Hooks hooks);
    ~PresetRefresher() override;

    /** Message thread: state 2 and an update that starts and wakes the thread. */
    void requestRefresh();

    /** Message thread: requests a refresh unless the shown selection is already up to date
        (state 1); returns whether it requested one. */
    bool refreshUnlessIdle();

    bool isFirstSelectionShown() const { return firstShown.load(); }
    bool isThreadRunning() const { return juce::Thread::isThreadRunning(); }

    /** Pauses this long on every folder entry so that a scan shares the processor kindly. */
    static constexpr int pauseMsPerEntry = 1;

private:
    void run() override;
    void handleAsyncUpdate() override;
    bool stopScan();

    std::atomic<int>& state;
    std::atomic<bool>& firstShown;
    Hooks hooks;
};

/** Hooks that rebuild one of two selections of any kind with a rebuild (stop) member. */
template <typename Selection>
PresetRefresher::Hooks makeSelectionHooks (Selection& first, Selection& second)
{
    PresetRefresher::Hooks hooks;
    hooks.rebuildHidden = [&first, &second] (bool rebuildFirst, const ZB::Presets::StopFunction& stop)
    {
        (rebuildFirst ? first : second).rebuild (stop);
    };
    return hooks;
}
