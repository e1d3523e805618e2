#pragma once
#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

namespace ZB::Events
{
    class Subscription;

    /** A thread-safe list of subscribers that are all called together by callAll.
        Subscribers may add or destroy subscriptions from inside their callbacks. */
    class CallbackList
    {
    public:
        CallbackList() = default;
        ~CallbackList();

        /** Attaches the subscription; it is first called by the next pass that starts. */
        void add (Subscription& subscription);

        /** Calls every active subscriber once, in the order they were added. */
        void callAll();

        /** Forgets every subscriber; destroying them later leaves this list alone. */
        void detachAll();

        bool isEmpty() const;

        /** Runs the function under the list's lock with whether the list is empty, for an
            owner whose own state changes together with that (the lock is the one callAll
            holds around its callbacks, so nothing else is locked in a second order). */
        void withEmptiness (const std::function<void (bool isEmpty)>& function) const;

        CallbackList (const CallbackList&) = delete;
        CallbackList& operator= (const CallbackList&) = delete;

    private:
        void remove (Subscription& subscription);
        void flushPending();

        juce::CriticalSection lock;
        std::vector<Subscription*> active, pending;
        int runningPasses = 0; // while > 0, nulled entries stay so that running passes keep their indices
    };
}
