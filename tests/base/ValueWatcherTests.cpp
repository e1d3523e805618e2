/*
 * Checks change detection by polling: a watcher refers to a variable owned by the test and
 * compares it with the last value it saw when the shared timer ticks. Plain assignments therefore
 * report nothing until the test runs a tick by hand, which keeps the cases free of real time.
 */
#include "base/events/ValueWatcher.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

TEST (ValueWatcher, CallsBackOnceForEachChangeSeenOnATick)
{
    int counter = 0;
    std::atomic<bool> flag { false };
    juce::String text ("a");
    std::vector<int> seenInts;
    std::vector<bool> seenFlags;
    std::vector<juce::String> seenTexts;

    ValueWatcher<int> intWatcher (counter, [&] (int v) { seenInts.push_back (v); }, true);
    // Without the call-now argument the starting false is never reported, so the list later holds
    // just true.
    ValueWatcher<std::atomic<bool>> flagWatcher (flag, [&] (bool v) { seenFlags.push_back (v); });
    ValueWatcher<juce::String> textWatcher (text, [&] (const juce::String& v) { seenTexts.push_back (v); });

    EXPECT_EQ (seenInts, std::vector<int> { 0 }) << "call-now runs the callback with the current value";

    TestHelpers::tickSharedTimer();
    EXPECT_EQ (seenInts.size(), 1u) << "no change, no call";

    counter = 3;
    counter = 4; // two writes between ticks are one change
    flag = true;
    text = juce::String ("b");
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (seenInts, (std::vector<int> { 0, 4 }));
    EXPECT_EQ (seenFlags, std::vector<bool> { true });
    // Stops the test here if the list is empty, since the next line indexes it.
    ASSERT_EQ (seenTexts.size(), 1u);
    EXPECT_EQ (seenTexts[0], "b");

    text = juce::String ("b"); // same characters, new storage: unchanged
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (seenTexts.size(), 1u);
}

TEST (ValueWatcher, DoublesCompareRelativeToTheSmallerMagnitude)
{
    struct Case { double last, current; bool same; };
    // One step above 120 is about 1.4e-14, a relative gap near 1.2e-16, and counts as equal; 1e-9
    // is about 8e-12 and does not.
    const Case cases[] = {
        { 120.0, 120.0, true },
        { 120.0, std::nextafter (120.0, 200.0), true },
        { 120.0, 120.0 + 1e-9, false },
        { 0.0, 1e-300, false }, // no absolute floor
        { 0.0, 0.0, true },
        { -5.0, 5.0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ValueWatcher<double>::isSame (c.last, c.current), c.same) << c.last << " vs " << c.current;
}

TEST (ValueWatcher, DestroyedWatcherIsNotCalled)
{
    int value = 0, calls = 0;
    {
        ValueWatcher<int> watcher (value, [&] (int) { ++calls; });
    }
    // Changed only after the watcher's scope has ended, so a callback left registered would raise
    // the count on the tick.
    value = 1;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (calls, 0);
}
