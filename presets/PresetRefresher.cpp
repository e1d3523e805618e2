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
    // The scan checks for the exit request on every folder entry; wait as long as that takes.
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

bool PresetRefresher::stopScan()
{
    wait (pauseMsPerEntry);
    return threadShouldExit() || state.load() != presetRefreshScanning;
}

void PresetRefresher::run()
{
    const ZB::Presets::StopFunction stop = [this] { return stopScan(); };

    while (! threadShouldExit())
    {
        if (state.load() != presetRefreshRequested)
        {
            wait (-1);
            continue;
        }

        state.exchange (presetRefreshScanning);

        if (hooks.beforeScan && ! hooks.beforeScan (stop))
            continue;

        // The shown selection is never touched here: only the message thread swaps roles.
        const bool rebuildFirst = ! firstShown.load();
        if (hooks.rebuildHidden)
            hooks.rebuildHidden (rebuildFirst, stop);

        wait (1);
        if (threadShouldExit() || state.load() != presetRefreshScanning)
            continue;

        state.exchange (presetRefreshFinished);
        triggerAsyncUpdate();
    }
}

void PresetRefresher::handleAsyncUpdate()
{
    if (hooks.onUpdate)
        hooks.onUpdate();

    if (state.load() == presetRefreshRequested)
    {
        if (hooks.onRefreshRequested)
            hooks.onRefreshRequested();
        if (! juce::Thread::isThreadRunning())
            startThread();
        notify();
    }

    if (state.load() == presetRefreshFinished)
    {
        firstShown.exchange (! firstShown.load());
        if (hooks.onSwapped)
            hooks.onSwapped();
        // A request made meanwhile keeps its state 2.
        int finished = presetRefreshFinished;
        state.compare_exchange_strong (finished, presetRefreshIdle);
    }
}
