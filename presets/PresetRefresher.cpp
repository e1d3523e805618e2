#include "PresetRefresher.h"

PresetRefresher::PresetRefresher (const juce::String& threadName, std::atomic<int>& refreshState,
                                  std::atomic<bool>& firstSelectionShown, Hooks h)
    : juce::Thread (threadName), state (refreshState), firstShown (firstSelectionShown), hooks (std::move (h))
{
}

PresetRefresher::~PresetRefresher()
{
    cancelPendingUpdate();
    signalThreadShouldExit();
    notify();
    // The scan checks for the exit request before every file and folder entry; wait as
    // long as the file being read takes.
    waitForThreadToExit (-1);
}

void PresetRefresher::requestRefresh()
{
    state.exchange (presetRefreshRequested);
    triggerAsyncUpdate();
}

bool PresetRefresher::refreshUnlessIdle()
{
    if (state.load() == presetRefreshIdle)
        return false;
    requestRefresh();
    return true;
}

void PresetRefresher::announceListing()
{
    listingReady.store (true);
    triggerAsyncUpdate();
}

bool PresetRefresher::waitUntilShown()
{
    while (listingReady.load() && ! threadShouldExit())
        wait (-1);
    return ! threadShouldExit();
}

void PresetRefresher::run()
{
    // Only the exit request stops a scan, and asking costs nothing: a request that arrives
    // meanwhile is served by the scan after this one.
    const ZB::Presets::StopFunction stop = [this] { return threadShouldExit(); };

    while (! threadShouldExit())
    {
        // A listing not yet shown is never overwritten: the next scan writes the other
        // selection once the swap has made it the hidden one.
        if (listingReady.load() || state.load() != presetRefreshRequested)
        {
            wait (-1);
            continue;
        }

        state.exchange (presetRefreshScanning);

        if (hooks.beforeScan && ! hooks.beforeScan (stop))
            continue;

        // The shown selection is never written here: only the message thread swaps roles.
        if (hooks.rebuildQuickPart && hooks.rebuildQuickPart (! firstShown.load(), stop))
        {
            if (threadShouldExit())
                continue;
            announceListing();
            if (! waitUntilShown())
                continue;
        }

        if (hooks.rebuildHidden)
            hooks.rebuildHidden (! firstShown.load(), stop);

        if (threadShouldExit())
            continue;   // a partial listing is never shown

        // Undisturbed, the scan is finished; with a request made meanwhile the state stays
        // 2 and the next round scans again once this listing is shown.
        int scanning = presetRefreshScanning;
        state.compare_exchange_strong (scanning, presetRefreshFinished);
        announceListing();
    }
}

void PresetRefresher::handleAsyncUpdate()
{
    if (hooks.onUpdate)
        hooks.onUpdate();

    const bool swapping = listingReady.load();
    if (swapping)
    {
        firstShown.exchange (! firstShown.load());
        // Idle unless a scan goes on (the quick part) or a request came meanwhile.
        int finished = presetRefreshFinished;
        state.compare_exchange_strong (finished, presetRefreshIdle);
        // The browser takes the new listing in before the thread may write the one it
        // showed until now.
        if (hooks.onSwapped)
            hooks.onSwapped();
        listingReady.store (false);
        notify();
    }

    if (state.load() == presetRefreshRequested)
    {
        // A swap has just shown the new selection with its "Refreshing..." entry.
        if (! swapping && hooks.onRefreshRequested)
            hooks.onRefreshRequested();
        if (! juce::Thread::isThreadRunning())
            startThread();
        notify();
    }
}
