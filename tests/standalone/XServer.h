#pragma once
#include "support/TiedProcess.h"
#include <juce_core/juce_core.h>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/** A private X server (Xvfb) on a free display that it picks itself, started and ended by
    its pid: a test can take it away from under a program, as the end of a desktop session
    does. While a ScopedDisplay lives, DISPLAY names it (for the program and xdotool). */
class XServer
{
public:
    XServer()
    {
        const juce::File xvfb ("/usr/bin/Xvfb");
        int ends[2];
        if (! xvfb.existsAsFile() || ::pipe (ends) != 0)
            return;

        // The server writes its display number to the descriptor once it accepts clients.
        const juce::String fd (ends[1]);
        const char* argv[] = { "/usr/bin/Xvfb", "-displayfd", fd.toRawUTF8(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-ac", "-noreset", nullptr };
        const int quiet = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
        pid = TestHelpers::spawnTied (const_cast<char**> (argv), environ, -1, quiet, ends[1]);
        if (quiet >= 0)
            ::close (quiet);
        ::close (ends[1]);

        char buffer[32] = {};
        size_t got = 0;
        while (pid > 0 && got < sizeof (buffer) - 1)
        {
            const auto n = ::read (ends[0], buffer + got, sizeof (buffer) - 1 - got);
            if (n <= 0)
                break;
            got += (size_t) n;
            if (std::memchr (buffer, '\n', got) != nullptr)
                break;
        }
        ::close (ends[0]);
        if (got > 0)
            display = ":" + juce::String (buffer).trim();
    }

    ~XServer() { stop(); }

    bool isRunning() const { return pid > 0 && display.isNotEmpty(); }
    const juce::String& getDisplay() const { return display; }

    /** Ends the server at once, as a crash or the end of the session would. */
    void stop()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }

    struct ScopedDisplay
    {
        explicit ScopedDisplay (const XServer& server) : saved (getenv ("DISPLAY")) { setenv ("DISPLAY", server.getDisplay().toRawUTF8(), 1); }
        ~ScopedDisplay() { setenv ("DISPLAY", saved.toRawUTF8(), 1); }
        const juce::String saved;
    };

private:
    pid_t pid = -1;
    juce::String display;
};
