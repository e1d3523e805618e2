#pragma once
#include "support/TiedProcess.h"
#include <juce_core/juce_core.h>
#include <jack/jack.h>
#include <atomic>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/** A private JACK server with the dummy driver, started and stopped by its pid, and ended
    with the test program whatever ends it. Its output goes to a log file (jackd reports each
    xrun there). Its name is the prefix with this program's pid and a count: test programs
    started at once, here or in another checkout, never meet on one server. */
class JackServer
{
public:
    explicit JackServer (const juce::String& namePrefix, int sampleRate = 48000, int period = 128)
        : name (uniqueName (namePrefix))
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

        waitUntilClientsCanConnect();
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

    static juce::String uniqueName (const juce::String& prefix)
    {
        static std::atomic<int> count { 0 };
        return prefix + "-" + juce::String (::getpid()) + "-" + juce::String (++count);
    }

    /** Ready once a client connects to it by name (however long a busy machine takes to start
        it); not started when jackd ends first or after a minute without a connection. The
        failed attempts say nothing. */
    void waitUntilClientsCanConnect()
    {
        const auto savedReporter = jack_error_callback;
        jack_set_error_function ([] (const char*) {});
        bool connected = false;
        for (const auto end = juce::Time::getMillisecondCounter() + 60000u; pid > 0 && ! connected;)
        {
            jack_status_t status {};
            if (auto* client = jack_client_open ("tindral-test-ready", (jack_options_t) (JackNoStartServer | JackServerName),
                                                 &status, name.toRawUTF8()))
            {
                jack_client_close (client);
                connected = true;
            }
            else if (::waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
            }
            else if (juce::Time::getMillisecondCounter() > end)
            {
                stop();
            }
            else
            {
                juce::Thread::sleep (20);
            }
        }
        jack_set_error_function (savedReporter);
    }
};
