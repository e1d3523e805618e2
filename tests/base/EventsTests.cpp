/*
 * Checks the order and lifetime rules of CallbackList, then of the shared timer that ticks
 * Subscriptions, and last that a CallbackFunc can be posted to the message thread. The list tests
 * log ids into a Recorder and compare the whole sequence after one or more callAll passes, so a
 * skipped, repeated or reordered call shows up. A Subscription constructed with a callback needs
 * no add, as the shared timer picks it up by itself. The timer tests either tick by hand or run
 * the message loop, and one of them requires that earlier tests have dropped their subscriptions.
 */
#include "base/events/SharedTimer.h"
#include "base/events/Subscription.h"
#include "base/events/CallbackFunc.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <thread>

using ZB::Events::CallbackList;
using ZB::Events::Subscription;

namespace
{
    struct Recorder
    {
        std::vector<int> calls;
        // The returned function keeps a pointer to this Recorder, so the Recorder must stay where
        // it is and outlive the calls.
        std::function<void()> record (int id) { return [this, id] { calls.push_back (id); }; }
    };
}

TEST (CallbackList, callsSubscribersInOrderAddedAndNewOnesFromTheNextPass)
{
    CallbackList list;
    Recorder r;
    Subscription a, b;
    std::unique_ptr<Subscription> late;
    a.setCallback (r.record (1));
    b.setCallback ([&] {
        r.calls.push_back (2);
        // The third subscriber is made only once, in the middle of the first pass. Its add must
        // not reach the running pass, so that pass logs 1, 2 and the next one 1, 2, 3.
        if (late == nullptr)
        {
            late = std::make_unique<Subscription>();
            late->setCallback (r.record (3));
            list.add (*late);
        }
    });
    list.add (a);
    list.add (b);

    list.callAll();
    EXPECT_EQ (r.calls, (std::vector<int> { 1, 2 }));
    list.callAll();
    EXPECT_EQ (r.calls, (std::vector<int> { 1, 2, 1, 2, 3 }));
}

TEST (CallbackList, destroyingALaterSubscriberInsideAPassSkipsOnlyThatOne)
{
    CallbackList list;
    Recorder r;
    Subscription a, c;
    auto b = std::make_unique<Subscription>();
    // The callback of a destroys b before the pass gets there. 2 is therefore never logged, while
    // c keeps its turn in both passes.
    a.setCallback ([&] { r.calls.push_back (1); b.reset(); });
    b->setCallback (r.record (2));
    c.setCallback (r.record (3));
    list.add (a);
    list.add (*b);
    list.add (c);

    list.callAll();
    list.callAll();
    EXPECT_EQ (r.calls, (std::vector<int> { 1, 3, 1, 3 }));
}

TEST (CallbackList, aSubscriptionMayDestroyItselfFromItsOwnCallback)
{
    CallbackList list;
    Recorder r;
    auto self = std::make_unique<Subscription>();
    Subscription after;
    int captured = 42;
    // The id is captured by value, so it lives in the callback, and it is pushed before reset()
    // destroys the subscription that was given this callback. The pass must still go on to the
    // next subscriber, which gives 42, 7 and then 7 alone.
    self->setCallback ([&, captured] { r.calls.push_back (captured); self.reset(); });
    after.setCallback (r.record (7));
    list.add (*self);
    list.add (after);

    list.callAll();
    list.callAll();
    EXPECT_EQ (r.calls, (std::vector<int> { 42, 7, 7 }));
}

TEST (CallbackList, aPassStartedInsideAnotherPassKeepsTheOuterPassOnTrack)
{
    CallbackList list;
    Recorder r;
    Subscription a, c;
    auto b = std::make_unique<Subscription>();
    bool nested = false;
    a.setCallback ([&] {
        r.calls.push_back (1);
        // The nested pass calls this same callback again. Without the flag each call would start a
        // further pass and the recursion would not end.
        if (! nested)
        {
            nested = true;
            b.reset();         // leaves a hole in the list
            list.callAll();    // a nested pass (a modal loop inside a tick does this)
        }
    });
    b->setCallback (r.record (2));
    c.setCallback (r.record (3));
    list.add (a);
    list.add (*b);
    list.add (c);

    list.callAll();
    // outer: 1, nested: 1 3, outer continues with 3 (not skipped, not repeated wrongly)
    EXPECT_EQ (r.calls, (std::vector<int> { 1, 1, 3, 3 }));
}

TEST (CallbackList, addingTwiceBeforeAFlushMakesItActiveOnce)
{
    CallbackList list;
    Recorder r;
    Subscription a;
    a.setCallback (r.record (1));
    list.add (a);
    // The second add comes while the first still waits for a pass to take it in, so a duplicate
    // has to be caught among the waiting ones.
    list.add (a);
    list.callAll();
    EXPECT_EQ (r.calls.size(), 1u);
}

TEST (CallbackList, afterDetachAllDestroyingSubscriptionsLeavesTheListAlone)
{
    auto list = std::make_unique<CallbackList>();
    auto active = std::make_unique<Subscription>();
    auto pending = std::make_unique<Subscription>();
    list->add (*active);
    list->callAll();
    // By now a pass has taken in active, whereas pending has only been added. detachAll has to
    // make both forget the list, since both are destroyed after it.
    list->add (*pending);
    list->detachAll();
    EXPECT_TRUE (list->isEmpty());
    list.reset();
    active.reset();   // must not touch the deleted list
    pending.reset();
}

TEST (CallbackList, detachAllInsideAPassStopsThatPassAtOnce)
{
    // Whichever subscriber forgets the list, the ones after it are not called, neither
    // in this pass nor later; destroying them afterwards leaves the list alone.
    for (int forgetter = 0; forgetter < 4; ++forgetter)
    {
        SCOPED_TRACE (forgetter);
        auto list = std::make_unique<CallbackList>();
        Recorder r;
        std::vector<std::unique_ptr<Subscription>> subscribers;
        for (int id = 0; id < 4; ++id)
        {
            subscribers.push_back (std::make_unique<Subscription>());
            // The id is copied because the loop variable is gone when the callback runs. The
            // forgetter logs itself first and detaches afterwards.
            subscribers.back()->setCallback ([&, id] {
                r.calls.push_back (id);
                if (id == forgetter)
                    list->detachAll();
            });
            list->add (*subscribers.back());
        }

        list->callAll();
        list->callAll();

        std::vector<int> expected;
        // With forgetter 2 the expected calls are 0, 1, 2. The second callAll adds nothing, since
        // no subscriber is left.
        for (int id = 0; id <= forgetter; ++id)
            expected.push_back (id);
        EXPECT_EQ (r.calls, expected);
        EXPECT_TRUE (list->isEmpty());

        list.reset();
        subscribers.clear();
    }
}

TEST (SharedTimer, tickCallsSubscribersAndDestroyedSubscriptionsStopBeingCalled)
{
    int count = 0;
    auto subscription = std::make_unique<Subscription> ([&] { ++count; });
    TestHelpers::tickSharedTimer (3);
    EXPECT_EQ (count, 3);
    subscription.reset();
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (count, 3);
}

TEST (SharedTimer, runsOnTheMessageLoopEveryTenMilliseconds)
{
    int count = 0;
    Subscription subscription ([&] { ++count; });
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return count >= 3; }, 2000));
}

// Nothing to call, nothing woken: the timer runs from the first subscription on and stops
// at the tick after the last one went; a new subscription starts it again.
TEST (SharedTimer, runsOnlyWhileItHasSubscribers)
{
    auto& timer = *ZB::Events::SharedTimer::getInstance();
    ASSERT_TRUE (timer.callbacks.isEmpty()) << "no test leaves a subscription behind";
    // The timer stops only at a tick that finds nobody, so one that still runs after an earlier
    // test needs the loop to reach that tick.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! timer.isTicking(); }));

    // The second round shows that a timer that has stopped starts again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        int count = 0;
        {
            Subscription first ([&] { ++count; });
            // The timer must be running as soon as the constructor returns, before the loop has
            // run at all.
            EXPECT_TRUE (timer.isTicking());
            Subscription second ([] {});
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return count >= 2; }));
        }
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! timer.isTicking(); }));
        // Taken once the timer has stopped, so a call during the further loop run would show as a
        // difference.
        const int seen = count;
        TestHelpers::runMessageLoop (50);
        EXPECT_EQ (count, seen);
    }
}

// A subscription made on another thread while the timer stops (the last one has just gone)
// is ticked all the same.
TEST (SharedTimer, aSubscriptionFromAnotherThreadStartsTheTimer)
{
    auto& timer = *ZB::Events::SharedTimer::getInstance();
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        std::atomic<int> count { 0 };
        auto leaving = std::make_unique<Subscription> ([] {});
        std::unique_ptr<Subscription> made;
        // Creation here and the reset below run at the same time in no fixed order. The rounds are
        // repeated to meet different interleavings of a stopping timer and a new subscription.
        std::thread other ([&] { made = std::make_unique<Subscription> ([&] { ++count; }); });
        leaving.reset();
        TestHelpers::runMessageLoop (15);
        // made is written by the other thread, so this thread may touch it only after the join.
        other.join();
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return count.load() >= 2; }));
        // Leaves the timer without subscribers, so that in the next round leaving is again the
        // last one to go.
        made.reset();
    }
}

TEST (CallbackFunc, runsOnTheMessageThreadThroughCallAsync)
{
    bool ran = false;
    // The function is only queued here. ran stays false until the message loop runs it.
    juce::MessageManager::callAsync (ZB::CallbackFunc { [&] { ran = true; } });
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ran; }));
}
