// The link window: where it opens, what its rows and switches show, and how a link
// made elsewhere (another row, another thread, clear-all) reaches the rows.
#include "WindowTestRig.h"
#include <thread>

namespace
{
struct OpenLinkWindow
{
    OpenLinkWindow (LinkRig& rig, juce::Point<int> at = { 300, 100 })
        : window (rig.table, rig.parameters(), "Fixture", at, [this] { ++closes; window.setVisible (false); })
    {
    }

    LinkingComp& row (int slot) { return *window.getContent().content.rows[(size_t) slot]; }
    LinkParametersComp& content() { return window.getContent(); }

    int closes = 0;
    LinkParamtersWindow window;
};
}

TEST (LinkWindow, OpensBesideTheHostedWindowByItsPosition)
{
    struct Case { juce::Point<int> hosted, expected; };
    const Case cases[] = {
        { { 600, 100 }, { 33, 100 } },  // right of 567: to the left of the hosted window
        { { 568, 10 }, { 1, 10 } },
        { { 567, 100 }, { 767, 70 } },  // not beyond 567, below 40: right of it and up
        { { 300, 100 }, { 500, 70 } },
        { { 300, 41 }, { 500, 11 } },
        { { 300, 40 }, { 300, 40 } },   // neither: at the hosted window's own corner
        { { 300, 20 }, { 300, 20 } },
        { { -5, -5 }, { -5, -5 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LinkParamtersWindow::placementFor (c.hosted), c.expected) << c.hosted.toString();

    LinkRig rig;
    for (const auto& c : { cases[0], cases[3], cases[6] })
    {
        OpenLinkWindow open (rig, c.hosted);
        EXPECT_EQ (open.window.getScreenPosition(), c.expected) << c.hosted.toString();
        EXPECT_TRUE (open.window.isAlwaysOnTop());
        EXPECT_TRUE (open.window.isVisible());
        EXPECT_TRUE (open.window.getName().contains ("Fixture"));
    }
}

TEST (LinkWindow, RowsListTheAutomatableParametersAndShowTheLinks)
{
    LinkRig rig;
    rig.table.link (rig.hosted.param (3), 0);
    rig.table.link (rig.hosted.param (5), 31);
    OpenLinkWindow open (rig);

    EXPECT_EQ (open.content().getWidth(), 562);
    EXPECT_EQ (open.content().getHeight(), 610);
    EXPECT_EQ (open.content().viewport.getBounds(), juce::Rectangle<int> (0, 50, 562, 560));
    EXPECT_EQ (open.window.getContent().content.getHeight(), 1280);

    auto& first = open.row (0);
    auto& box = first.getParameterBox();
    // Ids are list positions + 1; parameters 1 and 4 cannot be automated and get none.
    std::vector<int> ids;
    for (int i = 0; i < box.getNumItems(); ++i)
        ids.push_back (box.getItemId (i));
    EXPECT_EQ (ids, (std::vector<int> { 1, 3, 4, 6 }));
    EXPECT_EQ (box.getItemText (1), "Param 2");

    EXPECT_EQ (first.getParameterBox().getSelectedId(), 4);
    EXPECT_EQ (open.row (31).getParameterBox().getSelectedId(), 6);
    EXPECT_EQ (open.row (5).getParameterBox().getSelectedId(), 0);
    EXPECT_EQ (open.row (5).getParameterBox().getTextWhenNothingSelected(), "Not linked");
    EXPECT_TRUE (open.row (5).getParameterBox().getText().isEmpty());
    EXPECT_EQ (open.row (5).getSlotLabel().getText(), "Control 6");
    EXPECT_EQ (open.row (5).getBounds(), juce::Rectangle<int> (0, 200, 550, 40));
    EXPECT_EQ (first.getSlotLabel().getBounds(), juce::Rectangle<int> (22, 4, 121, 32));
    EXPECT_EQ (first.getParameterBox().getBounds(), juce::Rectangle<int> (187, 4, 231, 32));
    EXPECT_EQ (first.getLearnToggle().getBounds(), juce::Rectangle<int> (462, 6, 66, 28));
}

TEST (LinkWindow, PickingAParameterMovesItFromTheRowThatHadIt)
{
    LinkRig rig;
    rig.table.link (rig.hosted.param (2), 0);
    OpenLinkWindow open (rig);

    open.row (2).getParameterBox().setSelectedId (3, juce::sendNotificationSync); // "Param 2"
    EXPECT_EQ (rig.slot (2).getTarget(), rig.hosted.param (2));
    EXPECT_EQ (rig.slot (0).getTarget(), nullptr);
    EXPECT_EQ (open.row (0).getParameterBox().getSelectedId(), 0);
    EXPECT_EQ (open.row (2).getParameterBox().getSelectedId(), 3);

    // An id that matches nothing of the list unlinks the slot.
    open.window.getContent().content.linkFromList (2, 99);
    EXPECT_EQ (rig.slot (2).getTarget(), nullptr);
    EXPECT_EQ (open.row (2).getParameterBox().getSelectedId(), 0);
}

TEST (LinkWindow, LearnSwitchesSetAndShowTheLearnState)
{
    LinkRig rig;
    rig.table.learnSlot = 5;
    rig.table.learnAll = true;
    {
        OpenLinkWindow open (rig);
        for (int s = 0; s < ForwardingParameterTable::numSlots; ++s)
            EXPECT_EQ (open.row (s).getLearnToggle().getToggleState(), s == 5) << s;
        EXPECT_TRUE (open.content().learnAllToggle.getToggleState());

        // Turning off any row's switch ends all learning, learn-all included.
        open.row (5).getLearnToggle().setToggleState (false, true);
        EXPECT_EQ (rig.table.learnSlot.load(), -1);
        EXPECT_FALSE (rig.table.learnAll.load());
        EXPECT_EQ (rig.table.lastLearnedIndex.load(), -1);
        TestHelpers::tickSharedTimer();
        EXPECT_FALSE (open.content().learnAllToggle.getToggleState());

        // Learn-all with nothing armed starts at slot 0 ...
        open.content().learnAllToggle.setToggleState (true, true);
        EXPECT_EQ (rig.table.learnSlot.load(), 0);
        EXPECT_TRUE (rig.table.learnAll.load());
        TestHelpers::tickSharedTimer();
        EXPECT_TRUE (open.row (0).getLearnToggle().getToggleState());

        // ... and moves on as parameters are learnt; the armed row follows.
        rig.table.learn (rig.hosted, 3);
        TestHelpers::tickSharedTimer();
        EXPECT_FALSE (open.row (0).getLearnToggle().getToggleState());
        EXPECT_TRUE (open.row (1).getLearnToggle().getToggleState());
        open.content().learnAllToggle.setToggleState (false, true);
        EXPECT_EQ (rig.table.learnSlot.load(), -1);

        // With slot 9 armed, learn-all goes on from slot 9.
        open.row (9).getLearnToggle().setToggleState (true, true);
        EXPECT_EQ (rig.table.learnSlot.load(), 9);
        EXPECT_FALSE (rig.table.learnAll.load());
        open.content().learnAllToggle.setToggleState (true, true);
        EXPECT_EQ (rig.table.learnSlot.load(), 9);

        // Clear all unlinks every slot and leaves the learn in progress.
        rig.table.link (rig.hosted.param (0), 4);
        open.content().clearAllButton.mouseUp (pressOn (open.content().clearAllButton));
        for (int s = 0; s < ForwardingParameterTable::numSlots; ++s)
        {
            EXPECT_EQ (rig.slot (s).getTarget(), nullptr) << s;
            EXPECT_EQ (open.row (s).getParameterBox().getSelectedId(), 0) << s;
        }
        EXPECT_EQ (rig.table.learnSlot.load(), 9);
        EXPECT_TRUE (rig.table.learnAll.load());
    }
    // The learn state lives on without the window.
    EXPECT_EQ (rig.table.learnSlot.load(), 9);
}

TEST (LinkWindow, ALinkMadeOnAnotherThreadReachesTheRowOnTheMessageThread)
{
    LinkRig rig;
    auto open = std::make_unique<OpenLinkWindow> (rig);

    std::thread linker ([&] { rig.table.link (rig.hosted.param (5), 7); });
    linker.join();
    EXPECT_EQ (rig.slot (7).getTarget(), rig.hosted.param (5));
    EXPECT_EQ (open->row (7).getParameterBox().getSelectedId(), 0) << "the row is only touched on the message thread";
    TestHelpers::runMessageLoop (50);
    EXPECT_EQ (open->row (7).getParameterBox().getSelectedId(), 6);

    // A change posted for a row that is gone by the time it arrives does nothing.
    std::thread again ([&] { rig.table.link (rig.hosted.param (0), 8); });
    again.join();
    open.reset();
    TestHelpers::runMessageLoop (50);

    // Rows that are gone leave the slots with nothing to call.
    std::thread later ([&] { rig.table.link (rig.hosted.param (2), 9); });
    later.join();
    EXPECT_EQ (rig.slot (9).getTarget(), rig.hosted.param (2));
}

TEST (LinkWindow, EscapeAndTheCloseButtonPostTheClose)
{
    LinkRig rig;
    OpenLinkWindow open (rig);
    EXPECT_TRUE (open.window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (open.window.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (open.closes, 0) << "posted, not run at once";
    TestHelpers::runMessageLoop (30);
    EXPECT_EQ (open.closes, 1);
    open.window.closeButtonPressed();
    TestHelpers::runMessageLoop (30);
    EXPECT_EQ (open.closes, 2);
}
