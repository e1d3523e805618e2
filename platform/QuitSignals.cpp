#include "QuitSignals.h"
#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <signal.h>
 #include <unistd.h>
#endif

namespace ZB
{
   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        // SIGHUP is what a program started from a terminal or a desktop session gets when the
        // session ends (the user logs out): as much a quit request as SIGTERM.
        constexpr int quitSignals[] = { SIGTERM, SIGINT, SIGHUP };
        int pipeEnds[2] = { -1, -1 };
        std::function<void()> quitCallback;

        extern "C" void writeQuitByte (int)
        {
            const char byte = 1;
            // Only async-signal-safe calls here; a full pipe just drops the byte.
            [[maybe_unused]] auto written = ::write (pipeEnds[1], &byte, 1);
        }

        void drainAndCall (int fd)
        {
            char buffer[64];
            while (::read (fd, buffer, sizeof (buffer)) > 0) {}
            if (quitCallback)
                quitCallback();
        }
    }

    void installQuitSignalHandler (std::function<void()> onQuitRequested)
    {
        quitCallback = std::move (onQuitRequested);
        if (pipeEnds[0] >= 0)
            return;

        if (::pipe (pipeEnds) != 0)
            return;
        for (auto fd : pipeEnds)
        {
            ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
        }

        juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], drainAndCall);

        struct sigaction action {};
        action.sa_handler = writeQuitByte;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (auto sig : quitSignals)
            ::sigaction (sig, &action, nullptr);
    }

    void removeQuitSignalHandler()
    {
        if (pipeEnds[0] < 0)
            return;
        for (auto sig : quitSignals)
            ::signal (sig, SIG_DFL);
        juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
        ::close (pipeEnds[0]);
        ::close (pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
        quitCallback = nullptr;
    }
   #else
    void installQuitSignalHandler (std::function<void()>) {}
    void removeQuitSignalHandler() {}
   #endif
}
