/*
 * Checks the hand-over of whole patterns from a writer, which edits working and publishes it, to a
 * reader, which takes the newest copy through acquireLatest. The reader keeps its slot until the
 * next take, and publishing must not write to that slot. Writers share one lock, and the audio
 * thread's publish gives up instead of waiting for it. The last test runs both sides at once and
 * uses stamp and stampOf to detect a copy mixed from two publishes.
 */
#include "model/SequenceStateChannel.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
    /** Writes the publish number into every field a torn copy would mix up. */
    void stamp (SequenceState& state, int k)
    {
        state.globalGate = k;
        state.globalSwing = k;
        state.dynamics = k;
        state.internalTempo = k;
        for (auto* step : { &state.previewStep })
            step->velocityVec.fill (k);
        for (auto& step : state.steps)
        {
            step.delay = (float) k;
            step.velocityVec.fill (k);
            step.gateVec.fill (k);
            step.tieVec.fill (k);
        }
    }

    /** The publish number of a copy, or -1 when the copy mixes two publishes. */
    int stampOf (const SequenceState& state)
    {
        const int k = state.globalGate;
        bool whole = state.globalSwing == k && state.dynamics == k && state.internalTempo == k;
        for (auto v : state.previewStep.velocityVec)
            whole = whole && v == k;
        for (auto& step : state.steps)
        {
            // The comparison is exact because a float holds whole numbers up to 16,777,216 without
            // rounding.
            whole = whole && step.delay == (float) k;
            for (auto v : step.velocityVec) whole = whole && v == k;
            for (auto v : step.gateVec) whole = whole && v == k;
            for (auto v : step.tieVec) whole = whole && v == k;
        }
        // Publish numbers start at 0, so -1 cannot be mistaken for one.
        return whole ? k : -1;
    }
}

TEST (SequenceStateChannel, StartsOnACopyOfTheWorkingPattern)
{
    SequenceStateChannel channel (SequenceState (false));
    EXPECT_FALSE (channel.hasNewState());
    ASSERT_NE (channel.readerSlot, nullptr);
    EXPECT_EQ (*channel.readerSlot, channel.working);
    // With nothing new published, a take returns the slot the reader already has.
    EXPECT_EQ (channel.acquireLatest(), channel.readerSlot);
}

TEST (SequenceStateChannel, ReaderTakesTheNewestOfManyPublishes)
{
    SequenceStateChannel channel (SequenceState (false));
    auto* held = channel.readerSlot;
    // A copy by value, since held points at the slot whose contents must stay unchanged.
    const SequenceState before = *held;

    for (int k = 1; k <= 10; ++k)
    {
        stamp (channel.working, k);
        channel.publish();
        EXPECT_EQ (*held, before) << "the held copy was written by publish " << k;
    }

    EXPECT_TRUE (channel.hasNewState());
    auto* taken = channel.acquireLatest();
    EXPECT_EQ (*taken, channel.working);
    EXPECT_FALSE (channel.hasNewState());
}

TEST (SequenceStateChannel, PublishReportsAnUnreadCopy)
{
    SequenceStateChannel channel (SequenceState (false));
    // The result is 0 when the previous copy had been taken, and 1 when this publish replaces one
    // nobody read.
    EXPECT_EQ (channel.publish(), 0);
    EXPECT_EQ (channel.publish(), 1);
    channel.acquireLatest();
    EXPECT_EQ (channel.publish(), 0);
}

TEST (SequenceStateChannel, AudioThreadPublishDefersWhileAnotherWriterHoldsTheLock)
{
    SequenceStateChannel channel (SequenceState (false));
    channel.working.randomiserType = "Synth";
    channel.publish();
    // Taking the "Synth" copy leaves nothing unread, so the later hasNewState check speaks for the
    // refused attempt alone.
    channel.acquireLatest();

    std::atomic<int> attempt { 0 };
    {
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        channel.working.steps[2].shapeValue = 7;
        // Needs a thread of its own, because the lock admits the thread that already holds it, as
        // the last test shows by publishing under it. A result of 2 means refused; 0 would mean
        // the attempt never ran.
        std::thread audio ([&] { attempt = channel.tryPublishFromAudioThread() ? 1 : 2; });
        audio.join();
    }
    EXPECT_EQ (attempt.load(), 2);
    EXPECT_FALSE (channel.hasNewState());

    channel.working.randomiserType = "Bass";
    EXPECT_TRUE (channel.tryPublishFromAudioThread());
    auto* taken = channel.acquireLatest();
    // The edit made before the refused publish stayed in working and arrives with the next one.
    EXPECT_EQ (taken->steps[2].shapeValue, 7);
    EXPECT_NE (taken->randomiserType, "Bass");   // the audio thread leaves the category alone
}

// Two threads: every copy the reader takes must come whole from one publish, and
// copies never go back in time.
TEST (SequenceStateChannel, EveryTakenCopyIsWholeAndFromOnePublish)
{
    SequenceStateChannel channel (SequenceState (false));
    // Publish 0 is taken before the reader starts, which matches last = 0 below.
    stamp (channel.working, 0);
    channel.publish();
    channel.acquireLatest();

    constexpr int minimumPublishes = 20000, minimumTakes = 2000;
    std::atomic<bool> done { false };
    std::atomic<int> taken { 0 };
    // Plain ints are enough: the reader thread alone changes them, and they are read after join.
    int torn = 0, backwards = 0, last = 0;

    std::thread reader ([&] {
        while (! done.load())
        {
            if (! channel.hasNewState())
                continue;

            auto* copy = channel.acquireLatest();
            const int k = stampOf (*copy);
            // stampOf does not look at shapeValue, so this write cannot disturb the check.
            copy->previewStep.shapeValue = 3;   // the reader owns its copy and may write it
            ++taken;
            if (k < 0) ++torn;
            else if (k < last) ++backwards;
            else last = k;
        }
    });

    // Publish until both sides have done enough work while the other ran.
    int k = 0;
    // The count of takes matters as much as the publishes; otherwise the writer could finish
    // before the reader had met it often enough.
    while (k < minimumPublishes || taken.load() < minimumTakes)
    {
        ++k;
        // Held across both the stamping and the publish, so another writer could not publish a
        // half-stamped pattern.
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        stamp (channel.working, k);
        if (k % 2 == 0)
            channel.publish();
        else
            ASSERT_TRUE (channel.tryPublishFromAudioThread());
    }

    done = true;
    reader.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (backwards, 0);
    // Holds whether or not the reader got to the final publish: acquireLatest returns either the
    // new copy or the slot already taken, and both carry k.
    EXPECT_EQ (stampOf (*channel.acquireLatest()), k);
}
