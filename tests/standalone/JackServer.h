#pragma once
#include "support/TiedProcess.h"
#include <juce_core/juce_core.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/** A private JACK server with the dummy driver, started and stopped by its pid, and ended
    with the test program whatever ends it. Its output goes to a log file (jackd reports each
    xrun there). */
class JackServer
{
public:
    explicit JackServer (const juce::String& serverName, int sampleRate = 48000, int period = 128)
        : name (serverName)
    {
        const auto jackd = juce::File ("/usr/bin/jackd");
        if (! jackd.existsAsFile())
            return;

        log = juce::File::createTempFile (".jackd.log");
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

        juce::StringArray args { jackd.getFullPathName(), "--no-realtime", "-d", "dummy",
                                 "-r", juce::String (sampleRate), "-p", juce::String (period) };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (const_cast<char*> (a.toRawUTF8()));
        argv.push_back (nullptr);

        const int logFd = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (logFd >= 0)
        {
            pid = TestHelpers::spawnTied (argv.data(), environ, logFd, logFd);
            ::close (logFd);
        }

        // Ready once it has opened its dummy driver and printed so.
        for (int i = 0; i < 100 && pid > 0; ++i)
        {
            if (log.loadFileAsString().contains ("JackDriver") || log.loadFileAsString().contains ("Acquire"))
                break;
            juce::Thread::sleep (50);
        }
        juce::Thread::sleep (300);
    }

    ~JackServer()
    {
        stop();
        log.deleteFile();
    }

    /** Ends the server, as its user or a crash would. */
    void stop()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid (pid, &status, WNOHANG) != pid; ++i)
                juce::Thread::sleep (50);
            if (::kill (pid, 0) == 0)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
            }
            pid = -1;
        }
    }

    bool isRunning() const { return pid > 0 && ::kill (pid, 0) == 0; }

    /** Lines in which the server reported an xrun. */
    int countXruns() const
    {
        int count = 0;
        for (auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
            if (line.containsIgnoreCase ("xrun"))
                ++count;
        return count;
    }

    const juce::String name;

private:
    pid_t pid = -1;
    juce::File log;
};
