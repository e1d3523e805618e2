#pragma once
#include "CallbackList.h"
#include <juce_events/juce_events.h>

namespace ZB::Events
{
    /** The process-wide 10 ms message-thread timer that carries every poll of the
        user interface. Created on first use, deleted at the framework's shutdown. */
    class SharedTimer : private juce::Timer, public juce::DeletedAtShutdown
    {
    public:
        static constexpr int intervalMs = 10;

        SharedTimer();
        ~SharedTimer() override;

        CallbackList callbacks;

        /** Runs one tick now (tests drive the pollers this way instead of sleeping). */
        void tick() { callbacks.callAll(); }

        JUCE_DECLARE_SINGLETON (SharedTimer, false)

    private:
        void timerCallback() override { tick(); }
    };
}
