#pragma once
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace TestHelpers
{
    /** Starts a helper program (a server, the program under test) that ends when this test
        program ends, however it ends, and holds none of its open files: a test program that
        aborts leaves no server behind, and no pipe of the test runner stays open in one (the
        runner would wait for that pipe's end for ever).
        outFd and errFd become the child's output and error output (-1: this program's own);
        keepFd is one more descriptor the child keeps at its number. Returns the child's pid,
        or -1. */
    inline pid_t spawnTied (char* const argv[], char* const envp[], int outFd = -1, int errFd = -1, int keepFd = -1)
    {
        const auto parent = ::getpid();
        const auto pid = ::fork();
        if (pid != 0)
            return pid;

        // The child: only calls that are safe after a fork, until the program replaces it.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit (127);
        if (outFd >= 0)
            ::dup2 (outFd, 1);
        if (errFd >= 0)
            ::dup2 (errFd, 2);
        if (keepFd > 2)
        {
            ::close_range (3, (unsigned) keepFd - 1, 0);
            ::close_range ((unsigned) keepFd + 1, ~0u, 0);
        }
        else
        {
            ::close_range (3, ~0u, 0);
        }
        ::execve (argv[0], argv, envp);
        ::_exit (127);
    }
}
