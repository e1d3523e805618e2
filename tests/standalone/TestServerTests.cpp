// The servers the tests start (jackd, Xvfb) belong to the test program: they hold none of its
// open files and end with it. A server that kept the test runner's output pipe, left behind by
// a test program that aborted, made the runner wait for that pipe's end for ever.
#include "JackServer.h"
#include "XServer.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace
{
    /** True when nobody but this program holds the write end: its end closed, the read end sees
        the pipe's end at once. */
    bool onlyWeHeld (int ends[2])
    {
        ::close (ends[1]);
        ::fcntl (ends[0], F_SETFL, O_NONBLOCK);
        char c = 0;
        const auto n = ::read (ends[0], &c, 1);
        ::close (ends[0]);
        return n == 0;
    }
}

TEST (TestServers, HoldNoneOfTheTestProgramsFiles)
{
    {
        int ends[2];
        ASSERT_EQ (::pipe (ends), 0); // inheritable, as the runner's output pipe is
        JackServer jack { "tindral-fds" };
        if (jack.isRunning())
            EXPECT_TRUE (onlyWeHeld (ends)) << "jackd keeps a pipe of the test program open";
        else
            ::close (ends[0]), ::close (ends[1]);
    }
    {
        int ends[2];
        ASSERT_EQ (::pipe (ends), 0);
        XServer x;
        if (x.isRunning())
            EXPECT_TRUE (onlyWeHeld (ends)) << "Xvfb keeps a pipe of the test program open";
        else
            ::close (ends[0]), ::close (ends[1]);
    }
}

TEST (TestServers, EndWithTheProgramThatStartedThem)
{
    // A stand-in for a test program that aborts: a child that starts a server through the same
    // call and ends at once, without any destructor.
    int ends[2];
    ASSERT_EQ (::pipe2 (ends, O_CLOEXEC), 0);
    char sleepPath[] = "/bin/sleep";
    char seconds[] = "600";
    char* argv[] = { sleepPath, seconds, nullptr };
    const auto starter = ::fork();
    ASSERT_GE (starter, 0);
    if (starter == 0)
    {
        const auto server = TestHelpers::spawnTied (argv, environ);
        (void) ! ::write (ends[1], &server, sizeof (server));
        ::_exit (0);
    }
    ::close (ends[1]);
    pid_t server = -1;
    ASSERT_EQ (::read (ends[0], &server, sizeof (server)), (ssize_t) sizeof (server));
    ::close (ends[0]);
    ::waitpid (starter, nullptr, 0);
    ASSERT_GT (server, 0);

    // The orphan is re-parented (to init or a subreaper): watched through a descriptor of its
    // own, which reports its end whoever reaps it. Should it never end, the runner's time limit
    // fails the test.
    const int watch = (int) ::syscall (SYS_pidfd_open, server, 0);
    if (watch < 0)
    {
        EXPECT_EQ (errno, ESRCH) << "no process descriptors here";
        return; // already ended and reaped
    }
    pollfd ended { watch, POLLIN, 0 };
    const bool sawEnd = ::poll (&ended, 1, -1) == 1;
    ::close (watch);
    EXPECT_TRUE (sawEnd) << "the server outlived the program that started it";
}
