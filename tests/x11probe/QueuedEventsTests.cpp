#include "MenuClickRound.h"
#include "platform/XEventQueueWatch.h"
#include <gtest/gtest.h>

// Under an X server without a window manager nothing but the user's input wakes the message
// loop; events the client read ahead must still be handled at once.
TEST (QueuedXEvents, AClickedMenuEntryRunsAndTheMenuLeavesTheScreenWithNoFurtherInput)
{
    ZB::XEventQueueWatch::start();
    ASSERT_TRUE (ZB::XEventQueueWatch::isRunning());

    for (const bool readAfterClick : { false, true })
    {
        SCOPED_TRACE (readAfterClick ? "the pointer asked for after the click" : "a plain click");
        const auto round = MenuClickRound::run (readAfterClick);
        MenuClickRound::print (readAfterClick ? "pointer asked after the click" : "plain click", round);
        EXPECT_GE (round.resultAfterMs, 0);
        EXPECT_LT (round.resultAfterMs, 500);
        EXPECT_TRUE (round.menuWindowGone);
        EXPECT_TRUE (round.screenShowsWindowBelow);
    }
}

TEST (QueuedXEvents, TheWatchStartsOnce)
{
    ZB::XEventQueueWatch::start();
    ZB::XEventQueueWatch::start();
    EXPECT_TRUE (ZB::XEventQueueWatch::isRunning());
}
