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
    scan; destroying the refresher asks the scan to stop after the file it is reading and
    waits for the thread to leave (it is never killed).

    Requests made while a scan runs are coalesced: the scan goes on to its end, its listing
    is shown, and one more scan follows for all of them. A finished listing is always shown
    before the next scan starts, and every scan writes the selection that is not shown, so an
    older listing never replaces a newer one. While the shown selection holds no complete
    listing yet, a scan first lists the folders that list quickly (the factory content) and
    has that shown, so those presets are usable while the rest is still being listed. */
class PresetRefresher : private juce::Thread, private juce::AsyncUpdater
{
public:
    struct Hooks
    {
        /** Refresh thread: rebuild the first selection (true) or the second (false). */
        std::function<void (bool rebuildFirst, const ZB::Presets::StopFunction& stop)> rebuildHidden;
        /** Refresh thread, before the full rebuild: when the shown selection (the one not
            named) holds no complete listing, rebuild the named one from the quick folders
            only and return true to have it shown first; false when there is nothing to show
            early. Optional. */
        std::function<bool (bool rebuildFirst, const ZB::Presets::StopFunction& stop)> rebuildQuickPart;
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

private:
    void run() override;
    void handleAsyncUpdate() override;

    /** Refresh thread: the hidden selection is complete; the message thread shows it. */
    void announceListing();
    /** Refresh thread: waits until the message thread has shown the announced listing;
        false when the thread is to exit. */
    bool waitUntilShown();

    std::atomic<int>& state;
    std::atomic<bool>& firstShown;
    Hooks hooks;
    /** The hidden selection holds a listing the message thread has not shown yet. */
    std::atomic<bool> listingReady { false };
};

/** Hooks that rebuild one of two selections of any kind with a rebuild (stop) member; a
    kind whose selection also has hasCompleteListing and rebuildQuickPart (stop) gets its
    quick folders shown first. */
template <typename Selection>
PresetRefresher::Hooks makeSelectionHooks (Selection& first, Selection& second)
{
    PresetRefresher::Hooks hooks;
    hooks.rebuildHidden = [&first, &second] (bool rebuildFirst, const ZB::Presets::StopFunction& stop)
    {
        (rebuildFirst ? first : second).rebuild (stop);
    };
    if constexpr (requires (Selection& s, const ZB::Presets::StopFunction& stop) { s.rebuildQuickPart (stop); s.hasCompleteListing(); })
    {
        hooks.rebuildQuickPart = [&first, &second] (bool rebuildFirst, const ZB::Presets::StopFunction& stop)
        {
            // The shown selection is only read here, and only its flag, which no other
            // thread writes.
            if ((rebuildFirst ? second : first).hasCompleteListing())
                return false;
            return (rebuildFirst ? first : second).rebuildQuickPart (stop);
        };
    }
    return hooks;
}
