#include "FileInUse.h"
#include "RegularFiles.h"
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace ZB
{
    // A shared advisory lock on an open descriptor: the kernel drops it when the
    // descriptor is closed, also when the process dies. Each open file description
    // locks on its own, so a test in this process sees a mark of this process. Only a
    // regular file is opened: a pipe put in the log folder would wait for a writer.
    FileInUseMark::FileInUseMark (const juce::File& file)
    {
        const int fd = openRegularFile (file);
        if (fd < 0)
            return;

        // Blocks only while another process looks at the file (a moment).
        int result = 0;
        do
            result = ::flock (fd, LOCK_SH);
        while (result != 0 && errno == EINTR);

        if (result != 0)
        {
            ::close (fd);
            return;
        }
        descriptor = fd;
    }

    FileInUseMark::~FileInUseMark()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    bool isFileInUse (const juce::File& file)
    {
        const int fd = openRegularFile (file);
        if (fd < 0)
            return false;

        int result = 0;
        do
            result = ::flock (fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);

        const bool inUse = result != 0 && errno == EWOULDBLOCK;
        ::close (fd);
        return inUse;
    }
}
