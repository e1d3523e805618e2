/*
 * Finds this process's children by reading /proc, and ends and reaps them with signals and
 * waitpid. A launcher holds the launch lock, notes the existing workers, starts its own and then
 * looks for the new id. That id is later given to the kill and wait functions.
 */
#include "WorkerProcesses.h"
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PluginScanner::WorkerProcesses
{
    namespace
    {
        // "pid (comm) state ppid ...": comm may hold blanks and parentheses, so read after the last ')'.
        bool readStat (int pid, char& state, int& parent)
        {
            const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
            // For "12 (a) b) S 77 5" the rest is "S 77 5", giving state 'S' and parent 77. A
            // process that has ended has no stat file, so the text is empty and the result false.
            const auto rest = stat.fromLastOccurrenceOf (")", false, false).trim();
            if (rest.isEmpty())
                return false;
            state = (char) rest[0];
            parent = rest.substring (1).trim().getIntValue();
            return true;
        }

        juce::String readCommandLine (int pid)
        {
            juce::MemoryBlock data;
            juce::File ("/proc/" + juce::String (pid) + "/cmdline").loadFileAsData (data);
            // The arguments are separated by zero bytes, and the string would stop at the first.
            // With blanks instead, the options after the program name can be searched. A zombie's
            // command line is empty.
            for (size_t i = 0; i < data.getSize(); ++i)
                if (data[i] == 0)
                    data[i] = ' ';
            return data.toString();
        }
    }

    std::unique_lock<std::mutex> lockLaunches()
    {
        // All callers share this one mutex. The lock lasts as long as the returned object, so the
        // caller must keep it in a variable.
        static std::mutex launchMutex;
        return std::unique_lock<std::mutex> (launchMutex);
    }

    std::set<int> findChildren()
    {
        std::set<int> result;
        const int self = (int) getpid();

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const auto name = entry.getFile().getFileName();
            if (! name.containsOnly ("0123456789"))
                continue;

            char state = 0;
            int parent = 0;
            // A process can end between the listing and this read; it is then left out.
            if (readStat (name.getIntValue(), state, parent) && parent == self)
                result.insert (name.getIntValue());
        }

        return result;
    }

    std::set<int> findWorkerChildren (const juce::String& workerId)
    {
        std::set<int> result;
        // The colon keeps a shorter id from matching: "--tindral:" is not found in
        // "--tindralscanner:".
        for (auto pid : findChildren())
            if (readCommandLine (pid).contains ("--" + workerId + ":"))
                result.insert (pid);
        return result;
    }

    int findNewWorkerChild (const juce::String& workerId, const std::set<int>& before)
    {
        int fallback = 0;
        for (auto pid : findChildren())
        {
            if (before.count (pid) != 0)
                continue;
            if (readCommandLine (pid).contains ("--" + workerId + ":"))
                return pid;
            fallback = pid;
        }
        return fallback;
    }

    bool isRunning (int pid)
    {
        char state = 0;
        int parent = 0;
        // A zombie keeps its /proc entry until it is reaped, so the state must be checked too.
        return pid > 0 && readStat (pid, state, parent) && state != 'Z' && state != 'X';
    }

    void killNow (int pid)
    {
        // Zero or a negative id would make kill() signal a whole group of processes.
        if (pid > 0)
            ::kill ((pid_t) pid, SIGKILL);
    }

    void waitOrKill (int pid, int graceMs)
    {
        if (pid <= 0)
            return;

        // A negative grace counts as zero, which still gives the child one check before it is
        // killed.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, graceMs);
        int status = 0;

        for (;;)
        {
            // With WNOHANG the call returns 0 while the child still runs, so the loop can watch
            // the time.
            const auto result = ::waitpid ((pid_t) pid, &status, WNOHANG);
            if (result == (pid_t) pid || result < 0)
                return; // reaped, or not our child any more

            // Leaving the loop leads to SIGKILL, which a process cannot catch, and then to a
            // blocking wait that collects the child so that no zombie stays behind.
            if (juce::Time::getMillisecondCounter() >= end)
                break;

            juce::Thread::sleep (2);
        }

        ::kill ((pid_t) pid, SIGKILL);
        ::waitpid ((pid_t) pid, &status, 0);
    }
}
