#pragma once
#include <juce_core/juce_core.h>
#include <mutex>
#include <set>

namespace PluginScanner
{
    /** Finding, killing and reaping this process's worker children (Linux /proc and signals).
        JUCE's coordinator starts the worker but neither tells its process id nor ends it. */
    namespace WorkerProcesses
    {
        /** Held around a launch and the search for the new child. */
        std::unique_lock<std::mutex> lockLaunches();

        /** Ids of this process's live children (zombies included). */
        std::set<int> findChildren();

        /** Children whose command line holds "--<workerId>:". */
        std::set<int> findWorkerChildren (const juce::String& workerId);

        /** The child that was not there before (a worker child preferred); 0 if none. */
        int findNewWorkerChild (const juce::String& workerId, const std::set<int>& before);

        /** True while the process exists and is not a zombie. */
        bool isRunning (int pid);

        /** SIGKILL. */
        void killNow (int pid);

        /** Waits up to graceMs for the child to end, kills it if it has not, and reaps it. */
        void waitOrKill (int pid, int graceMs);
    }
}
