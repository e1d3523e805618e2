#pragma once
#include <juce_core/juce_core.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

/** A named pipe where a program expects a file: an open() for reading waits for a writer,
    and a read waits for data, so a reader that does not refuse it never returns. */
namespace PipeInPlace
{
    /** Puts a named pipe at the path (whatever was there goes); false when it cannot. */
    inline bool make (const juce::File& path)
    {
        path.deleteRecursively();
        path.getParentDirectory().createDirectory();
        return ::mkfifo (path.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    /** Runs the read on a worker thread and tells whether it returned by itself. The time
        limit only keeps a failing read from hanging the test program: once it has passed,
        the read stuck on the pipe gets writers that close at once (an end of file) until
        it returns, and the answer is false. */
    inline bool readReturns (const juce::File& pipe, std::function<void()> read)
    {
        auto finished = std::make_shared<std::promise<void>>();
        auto done = finished->get_future();
        std::thread worker ([read, finished] { read(); finished->set_value(); });

        const bool returned = done.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
        while (done.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
        {
            const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close (fd);
        }
        worker.join();
        return returned;
    }

    /** True while the path still is a named pipe (the reader left it where it was). */
    inline bool isPipe (const juce::File& path)
    {
        struct stat info {};
        return ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
    }
}
