#include "WakeSignal.h"
#include <cerrno>
#include <ctime>

namespace ZB
{
    WakeSignal::WakeSignal()
    {
        sem_init (&semaphore, 0, 0);
    }

    WakeSignal::~WakeSignal()
    {
        sem_destroy (&semaphore);
    }

    void WakeSignal::signal() noexcept
    {
        if (! pending.exchange (true, std::memory_order_acq_rel))
            sem_post (&semaphore);
    }

    bool WakeSignal::wait (int timeoutMs) noexcept
    {
        timespec deadline {};
        if (timeoutMs >= 0)
        {
            clock_gettime (CLOCK_MONOTONIC, &deadline);
            deadline.tv_sec += timeoutMs / 1000;
            deadline.tv_nsec += (long) (timeoutMs % 1000) * 1000000L;
            if (deadline.tv_nsec >= 1000000000L)
            {
                ++deadline.tv_sec;
                deadline.tv_nsec -= 1000000000L;
            }
        }

        for (;;)
        {
            const int result = timeoutMs < 0 ? sem_wait (&semaphore)
                                             : sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline);
            if (result == 0)
                break;
            if (errno != EINTR)
                return false;
        }

        // Cleared before the caller looks for work: a signal given from here on posts
        // again, so nothing published after this point waits for a later wake. The
        // exchange pairs with the signaller's, making its work visible here.
        pending.exchange (false, std::memory_order_acq_rel);
        return true;
    }
}
