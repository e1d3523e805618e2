#pragma once
#include <functional>
#include <memory>

namespace ZB::Events
{
    class CallbackList;

    /** A subscriber of a CallbackList. Held by value, never copied or moved;
        destroying it is the only way to unsubscribe. */
    class Subscription
    {
    public:
        using Callback = std::function<void()>;

        /** Not attached; the owner sets the callback and adds it to a list of its choice. */
        Subscription();

        /** Subscribes the callback to the shared timer's ticks; the timer runs while it lives. */
        explicit Subscription (Callback callbackToUse);

        struct RidesAlong {};

        /** Subscribes the callback to the shared timer's ticks without keeping the timer
            running: it is called (before the others) on every tick that something else
            needs, for work that is only wanted while something polls. */
        Subscription (RidesAlong, Callback callbackToUse);

        ~Subscription();

        void setCallback (Callback newCallback);

        Subscription (const Subscription&) = delete;
        Subscription& operator= (const Subscription&) = delete;

    private:
        friend class CallbackList;

        // Shared so that a pass keeps the running function alive even if the
        // subscription is destroyed from inside its own callback.
        std::shared_ptr<const Callback> callback;
        std::function<void()> detach;
    };
}
