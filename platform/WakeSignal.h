#pragma once
#include <atomic>
#include <semaphore.h>

namespace ZB
{
    /** Wakes one sleeping thread from any thread, the audio thread included.

        signal() neither locks nor allocates: one atomic exchange and, once per wake, a
        POSIX semaphore post (an atomic increment plus a futex wake only when the waiter
        sleeps; safe even in a signal handler). Signals given while one is still pending
        fold into that one, so a waiter that drains everything after each wake sees every
        piece of work without being woken once per piece. */
    class WakeSignal
    {
    public:
        WakeSignal();
        ~WakeSignal();

        void signal() noexcept;

        /** Sleeps until signalled (or, with a timeout of 0 or more, until it passes).
            Returns true when woken by a signal. Work published before the signal is
            visible to the caller once this returns true. */
        bool wait (int timeoutMs = -1) noexcept;

        WakeSignal (const WakeSignal&) = delete;
        WakeSignal& operator= (const WakeSignal&) = delete;

    private:
        sem_t semaphore;
        std::atomic<bool> pending { false };
    };
}
