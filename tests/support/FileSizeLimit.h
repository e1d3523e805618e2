#pragma once
#include <csignal>
#include <sys/resource.h>

namespace TestHelpers
{
    /** While it lives, no file of this process may grow past `bytes` (as on a full disk):
        a write beyond it fails with EFBIG instead of raising SIGXFSZ, which is ignored.
        The earlier limit and signal handling come back afterwards. */
    class ScopedFileSizeLimit
    {
    public:
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limited = previous;
            limited.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
        ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

    private:
        rlimit previous {};
        void (*previousHandler) (int) = SIG_DFL;
    };
}
