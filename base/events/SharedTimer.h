#pragma once
#include "CallbackList.h"
#include <juce_events/juce_events.h>

namespace ZB::Events
{
    /** The process-wide 10 ms message-thread timer that carries every poll of the
        user interface. Created on first use, deleted at the framework's shutdown.
        It runs only while something is subscribed: an instance whose parts poll only
        while they need to (an editor open, a job pending) wakes nobody when idle. */
    class SharedTimer : private juce::Timer, public juce::DeletedAtShutdown
    {
    public:
        static constexpr int intervalMs = 10;

        SharedTimer();
        ~SharedTimer() override;

        /** Called on every tick; the timer runs while one of them is there. */
        CallbackList callbacks;

        /** Called first on every tick, but keep no timer running. */
        CallbackList passengers;

        /** Adds the subscription to the callbacks and starts the timer if it was stopped
            (from any thread). */
        void subscribe (Subscription& subscription);

        /** Runs one tick now (tests drive the pollers this way instead of sleeping). */
        void tick() { passengers.callAll(); callbacks.callAll(); }

        /** Whether the 10 ms timer runs: from the first subscription on, until the tick
            after the last one went. */
        bool isTicking() const;

        JUCE_DECLARE_SINGLETON (SharedTimer, false)

    private:
        void timerCallback() override;
    };
}
