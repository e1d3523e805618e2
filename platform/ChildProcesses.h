#pragma once
#include <juce_events/juce_events.h>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace ZB
{
    /** The programs this process starts and does not wait for (the plug-in scanner, the file
        manager). Each is started from an argument list, never through a shell, and its
        process object is kept until the program has ended; then it is reaped, so that no
        ended child stays behind as a zombie inside the host's process. Message thread.

        Programs still running when the framework shuts down in this process are left
        running (a scan the user started goes on); they are no longer reaped by us. */
    class ChildProcesses : private juce::Timer, public juce::DeletedAtShutdown
    {
    public:
        static ChildProcesses& getInstance();
        ~ChildProcesses() override;

        /** Starts arguments[0] (looked up in PATH when it has no slash) with the other
            arguments. Its standard input, output and error are /dev/null and no other file
            of this process stays open in it (the host's sockets, devices and files are not
            the child's business); signals have their default actions there.
            False when it could not be started. */
        bool start (const juce::StringArray& arguments);

        /** Called with a program's exit status once it has ended and been reaped: 0 for a
            success, the status it exited with, or -1 when a signal ended it. */
        using EndFunction = std::function<void (int exitStatus)>;

        /** The same, and tells when the program has ended (never once this object is gone,
            nor when it could not be started). */
        bool start (const juce::StringArray& arguments, EndFunction onEnded);

        /** Reaps the programs that have ended, tells those who asked, and returns how many
            still run. */
        int reapAndCountRunning();

        /** Whether a program started here from this file still runs. */
        bool isRunning (const juce::String& program);

        /** Ends every program still running and reaps it (tests). */
        void killAll();

        /** How often ended programs are looked for while any is kept. */
        static constexpr int reapIntervalMs = 200;

    private:
        ChildProcesses() = default;
        void timerCallback() override;

        struct Child
        {
            pid_t pid;
            juce::String program;
            EndFunction onEnded;
        };
        std::vector<Child> children;

        JUCE_DECLARE_NON_COPYABLE (ChildProcesses)
    };
}
