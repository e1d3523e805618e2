#include "Subscription.h"
#include "CallbackList.h"
#include "SharedTimer.h"

namespace ZB::Events
{
    static const Subscription::Callback& doNothing()
    {
        static const Subscription::Callback nothing = [] {};
        return nothing;
    }

    //==========================================================================
    Subscription::Subscription()
        : callback (std::make_shared<const Callback> (doNothing())), detach ([] {})
    {
    }

    Subscription::Subscription (Callback callbackToUse)
        : callback (std::make_shared<const Callback> (std::move (callbackToUse))), detach ([] {})
    {
        SharedTimer::getInstance()->subscribe (*this);
    }

    Subscription::~Subscription()
    {
        setCallback (doNothing());
        auto detachNow = std::move (detach);
        detach = [] {};
        if (detachNow)
            detachNow();
    }

    Subscription::Subscription (RidesAlong, Callback callbackToUse)
        : callback (std::make_shared<const Callback> (std::move (callbackToUse))), detach ([] {})
    {
        SharedTimer::getInstance()->passengers.add (*this);
    }

    void Subscription::setCallback (Callback newCallback)
    {
        callback = std::make_shared<const Callback> (std::move (newCallback));
    }

    //==========================================================================
    CallbackList::~CallbackList()
    {
        detachAll();
    }

    void CallbackList::add (Subscription& subscription)
    {
        const juce::ScopedLock sl (lock);
        subscription.detach = [this, s = &subscription] { remove (*s); };
        pending.push_back (&subscription);
    }

    void CallbackList::remove (Subscription& subscription)
    {
        const juce::ScopedLock sl (lock);
        for (auto& entry : active)
            if (entry == &subscription)
                entry = nullptr;

        for (auto i = (int) pending.size(); --i >= 0;)
            if (pending[(size_t) i] == &subscription)
                pending.erase (pending.begin() + i);
    }

    void CallbackList::flushPending()
    {
        const juce::ScopedLock sl (lock);

        if (runningPasses == 0)
            active.erase (std::remove (active.begin(), active.end(), nullptr), active.end());

        for (auto* s : pending)
            if (std::find (active.begin(), active.end(), s) == active.end())
                active.push_back (s);

        pending.clear();
    }

    void CallbackList::callAll()
    {
        {
            const juce::ScopedLock sl (lock);
            if (active.empty() && pending.empty())
                return;
        }

        flushPending();

        {
            const juce::ScopedLock sl (lock);
            ++runningPasses;
            const auto end = active.size();

            // A callback may forget every subscriber (detachAll): the list then only
            // shrinks once no pass runs, and its entries read as empty.
            for (size_t i = 0; i < end && i < active.size(); ++i)
            {
                if (auto* s = active[i])
                {
                    auto function = s->callback; // keeps it alive if the callback destroys its subscription
                    (*function)();
                }
            }

            --runningPasses;
        }

        flushPending();
    }

    void CallbackList::detachAll()
    {
        const juce::ScopedLock sl (lock);
        for (auto* s : active)
            if (s != nullptr)
                s->detach = [] {};
        for (auto* s : pending)
            s->detach = [] {};

        // A pass running further up this thread's stack (a callback forgot everyone)
        // keeps walking the list by index: the entries go empty, the list keeps its size.
        if (runningPasses > 0)
            std::fill (active.begin(), active.end(), nullptr);
        else
            active.clear();
        pending.clear();
    }

    bool CallbackList::isEmpty() const
    {
        const juce::ScopedLock sl (lock);
        return std::find_if (active.begin(), active.end(), [] (auto* s) { return s != nullptr; }) == active.end()
               && pending.empty();
    }

    void CallbackList::withEmptiness (const std::function<void (bool isEmpty)>& function) const
    {
        const juce::ScopedLock sl (lock); // recursive: isEmpty takes it again
        function (isEmpty());
    }

    //==========================================================================
    JUCE_IMPLEMENT_SINGLETON (SharedTimer)

    SharedTimer::SharedTimer() = default;

    // The timer starts and stops under the callback list's lock: a tick that finds the list
    // empty and stops the timer either comes before a new subscriber's look at it (which
    // starts it again) or sees that subscriber.
    void SharedTimer::subscribe (Subscription& subscription)
    {
        callbacks.add (subscription);
        callbacks.withEmptiness ([this] (bool)
        {
            if (! isTimerRunning())
                startTimer (intervalMs);
        });
    }

    void SharedTimer::timerCallback()
    {
        tick();
        callbacks.withEmptiness ([this] (bool isEmpty)
        {
            if (isEmpty)
                stopTimer();
        });
    }

    bool SharedTimer::isTicking() const
    {
        bool running = false;
        callbacks.withEmptiness ([this, &running] (bool) { running = isTimerRunning(); });
        return running;
    }

    SharedTimer::~SharedTimer()
    {
        stopTimer();
        clearSingletonInstance();
        callbacks.detachAll();
        passengers.detachAll();
    }
}
