/*
 * Starts programs with posix_spawnp and keeps a record of each until a non-blocking waitpid
 * collects it. A successful start sets the timer going, and the timer stops at the first tick that
 * finds no record left. The other queries collect ended programs as well, so an end function can
 * be called from any of them, not just from the timer.
 */
#include "ChildProcesses.h"
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace ZB
{
    namespace
    {
        ChildProcesses* instance = nullptr;
    }

    ChildProcesses& ChildProcesses::getInstance()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (instance == nullptr)
            instance = new ChildProcesses();
        return *instance;
    }

    ChildProcesses::~ChildProcesses()
    {
        stopTimer();
        // Whoever asked to be told is going as well (the framework shuts down).
        for (auto& child : children)
            child.onEnded = nullptr;
        reapAndCountRunning();
        if (instance == this)
            instance = nullptr;
    }

    bool ChildProcesses::start (const juce::StringArray& arguments)
    {
        return start (arguments, nullptr);
    }

    bool ChildProcesses::start (const juce::StringArray& arguments, EndFunction onEnded)
    {
        if (arguments.isEmpty())
            return false;

        std::vector<std::string> texts;
        for (const auto& argument : arguments)
            texts.push_back (argument.toStdString());
        // These pointers lead into the strings of texts, so that list must be complete first:
        // growing it later could move the strings and leave argv dangling.
        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back (text.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        // File actions run in the order they were added: output must already be /dev/null when
        // error becomes a copy of it.
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        posix_spawn_file_actions_addclosefrom_np (&actions, 3);

        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t none, defaults;
        sigemptyset (&none);
        sigemptyset (&defaults);
        // An ignored signal stays ignored across exec, and the signal mask is inherited too, so
        // both are reset for the child.
        for (auto sig : { SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD })
            sigaddset (&defaults, sig);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        pid_t pid = -1;
        // The result is an error number, 0 for success; errno is not what tells.
        const auto result = posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
        if (result != 0)
            return false;

        // The name is kept exactly as given and isRunning compares it as text: a program started
        // as "ls" is not found as "/bin/ls".
        children.push_back ({ pid, arguments[0], std::move (onEnded) });
        if (! isTimerRunning())
            startTimer (reapIntervalMs);
        return true;
    }

    int ChildProcesses::reapAndCountRunning()
    {
        // Asks about each child without waiting; one that has ended is collected by the
        // question. Those who asked are told once the list is settled: a call back may start
        // another program.
        std::vector<std::pair<EndFunction, int>> ended;
        children.erase (std::remove_if (children.begin(), children.end(), [&ended] (Child& child)
                        {
                            int status = 0;
                            const auto answer = ::waitpid (child.pid, &status, WNOHANG);
                            // An answer of 0 means still running, so the record stays. ECHILD
                            // means the child is no longer ours to wait for, so its record goes as
                            // well, or it would count as running for good. Its status is then
                            // reported as -1, while a normal exit with 3 gives 3.
                            if (answer != child.pid && ! (answer < 0 && errno == ECHILD))
                                return false;
                            if (child.onEnded)
                                ended.emplace_back (std::move (child.onEnded),
                                                    answer == child.pid && WIFEXITED (status) ? WEXITSTATUS (status) : -1);
                            return true;
                        }),
                        children.end());
        for (auto& [onEnded, status] : ended)
            onEnded (status);
        // Counted after the calls, so a program started by one of them is included and
        // timerCallback does not stop the timer under it.
        return (int) children.size();
    }

    bool ChildProcesses::isRunning (const juce::String& program)
    {
        reapAndCountRunning();
        return std::any_of (children.begin(), children.end(), [&] (const Child& child) { return child.program == program; });
    }

    void ChildProcesses::killAll()
    {
        for (const auto& child : children)
            ::kill (child.pid, SIGKILL);

        // At most 500 rounds of 10 ms, about five seconds, so a child that will not end cannot
        // hold this up forever.
        for (int tries = 0; tries < 500 && reapAndCountRunning() > 0; ++tries)
            juce::Thread::sleep (10);
    }

    void ChildProcesses::timerCallback()
    {
        if (reapAndCountRunning() == 0)
            stopTimer();
    }
}
