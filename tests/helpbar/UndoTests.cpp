#include "HelpBarRig.h"

namespace
{
    /** An undo history driven the way the editor drives it: an edit writes the pattern
        and the main panel takes a snapshot; the buttons act on their request counters. */
    struct UndoRig : ProcessorRig
    {
        UndoRig()
        {
            state.takeSnapshot();   // the editor opens: S0
        }

        /** Edit number n: swing n and a step shape, as a step edit would. */
        void edit (int n)
        {
            pattern().globalSwing = n;
            pattern().steps[(size_t) (n % 16)].shapeValue = 1 + n % 8;
            state.takeSnapshot();
        }

        void undoByKey() { ++state.undoRequests; TestHelpers::tickSharedTimer(); }
        void redoByKey() { ++state.redoRequests; TestHelpers::tickSharedTimer(); }

        UndoRedoButton undoButton { UndoRedoButton::undoName, state };
        UndoRedoButton redoButton { UndoRedoButton::redoName, state };
    };
}

TEST (UndoRedo, WorkedSequenceS0ToS3)
{
    UndoRig rig;
    const int s0 = rig.pattern().globalSwing;
    rig.edit (1);
    rig.edit (2);
    EXPECT_EQ (rig.state.historyPosition, 2);

    rig.undoByKey();
    EXPECT_EQ (rig.pattern().globalSwing, 1);
    rig.undoByKey();
    EXPECT_EQ (rig.pattern().globalSwing, s0);
    rig.undoByKey();   // nothing left
    EXPECT_EQ (rig.state.historyPosition, 0);
    EXPECT_EQ (rig.pattern().globalSwing, s0);

    rig.redoByKey();
    EXPECT_EQ (rig.pattern().globalSwing, 1);

    rig.edit (3);   // S3 replaces S2: nothing to redo
    ASSERT_EQ (rig.state.undoHistory.size(), 3u);
    EXPECT_EQ (rig.state.undoHistory[2].globalSwing, 3);
    rig.redoByKey();
    EXPECT_EQ (rig.pattern().globalSwing, 3);
    EXPECT_EQ (rig.state.historyPosition, 2);
}

TEST (UndoRedo, NothingToUndoAtOpenNothingToRedoAfterAnEdit)
{
    UndoRig rig;
    const int counter = rig.state.historyCounter;
    rig.undoButton.mouseDown (clickAt (rig.undoButton, 1, 1));
    EXPECT_EQ (rig.state.historyCounter, counter);
    EXPECT_FALSE (rig.model.patternPreset.isModified());

    rig.edit (1);
    rig.redoButton.mouseDown (clickAt (rig.redoButton, 1, 1));
    EXPECT_EQ (rig.state.historyPosition, 1);
    EXPECT_EQ (rig.pattern().globalSwing, 1);
}

TEST (UndoRedo, ThirtyEditsThenTwentyFiveUndosReachTheOldestKept)
{
    UndoRig rig;
    for (int n = 1; n <= 30; ++n)
        rig.edit (n);
    ASSERT_EQ ((int) rig.state.undoHistory.size(), EditorState::maxHistory);

    for (int i = 0; i < 25; ++i)
        rig.undoByKey();
    EXPECT_EQ (rig.state.historyPosition, 0);
    EXPECT_EQ (rig.pattern().globalSwing, 5);   // S5 is the oldest of S5..S30

    rig.undoByKey();   // a 26th does nothing
    EXPECT_EQ (rig.pattern().globalSwing, 5);
    EXPECT_EQ (rig.state.historyPosition, 0);
}

TEST (UndoRedo, AnEditOnTheOldestOfAFullHistoryKeepsThatEntry)
{
    UndoRig rig;
    for (int n = 1; n <= 25; ++n)
        rig.edit (n);
    ASSERT_EQ ((int) rig.state.undoHistory.size(), 26);
    for (int i = 0; i < 25; ++i)
        rig.undoByKey();
    ASSERT_EQ (rig.state.historyPosition, 0);

    rig.edit (99);
    ASSERT_EQ (rig.state.undoHistory.size(), 2u);
    rig.undoByKey();   // back to the state just before the edit
    EXPECT_EQ (rig.pattern().globalSwing, rig.state.undoHistory[0].globalSwing);
    EXPECT_EQ (rig.state.undoHistory[0].globalSwing, 0);   // S0, the pattern as the editor opened
    rig.redoByKey();
    EXPECT_EQ (rig.pattern().globalSwing, 99);
}

TEST (UndoRedo, TwoRequestsInOneTickUndoOnce)
{
    UndoRig rig;
    rig.edit (1);
    rig.edit (2);
    rig.state.undoRequests += 2;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (rig.state.historyPosition, 1);
}

TEST (UndoRedo, RestoresTheRecordedFieldsAndLeavesTheRest)
{
    UndoRig rig;
    const auto before = rig.pattern();

    rig.pattern().noOfBarsIdx = 2;
    rig.pattern().timeSigIdx = 3;
    rig.pattern().globalGate = 80;
    rig.pattern().steps[4].shapeValue = 6;
    rig.model.parameters.globalTranspose.set (7);
    rig.model.parameters.globalVelocity.set (30);
    rig.state.takeSnapshot();

    rig.pattern().dynamics = 20;
    rig.pattern().lowKey = 40;
    rig.model.parameters.mode.set (shapeHoldMode);
    rig.takePublished();

    rig.undoByKey();
    EXPECT_EQ (rig.pattern().noOfBarsIdx, before.noOfBarsIdx);
    EXPECT_EQ (rig.pattern().timeSigIdx, before.timeSigIdx);
    EXPECT_EQ (rig.pattern().globalGate, before.globalGate);
    EXPECT_EQ (rig.pattern().steps, before.steps);
    EXPECT_EQ (rig.model.parameters.globalTranspose->get(), 0);
    EXPECT_EQ (rig.model.parameters.globalVelocity->get(), 75);
    // The dynamics comes back with the steps, whose velocities carry its shift.
    EXPECT_EQ (rig.pattern().dynamics, before.dynamics);
    EXPECT_EQ (rig.pattern().lowKey, 40);
    EXPECT_EQ (rig.model.parameters.mode->getIndex(), (int) shapeHoldMode);
    EXPECT_TRUE (rig.takePublished());

    rig.redoByKey();
    EXPECT_EQ (rig.pattern().noOfBarsIdx, 2);
    EXPECT_EQ (rig.model.parameters.globalTranspose->get(), 7);
}

TEST (UndoRedo, MarksThePresetModifiedAndDropsAnEmptiedSelection)
{
    UndoRig rig;
    rig.pattern().steps[3].shapeValue = 0;
    rig.model.patternPreset.setModified (true);   // as every edit does: no longer the pattern opened with
    rig.state.takeSnapshot();
    rig.pattern().steps[3].shapeValue = 4;
    rig.state.takeSnapshot();
    rig.pattern().selectedStep = 3;
    rig.model.sequenceTabShown = false;
    rig.model.patternPreset.setModified (false);

    rig.undoByKey();   // step 3 is empty one entry back
    EXPECT_EQ (rig.pattern().selectedStep, -1);
    EXPECT_TRUE (rig.model.sequenceTabShown.load());
    EXPECT_TRUE (rig.model.patternPreset.isModified());

    // A selection that still has hits stays.
    rig.redoByKey();
    rig.pattern().selectedStep = 3;
    rig.model.sequenceTabShown = false;
    rig.edit (20);   // step 4 gets 5 hits; step 3 keeps its 4
    rig.undoByKey();
    EXPECT_EQ (rig.pattern().selectedStep, 3);
    EXPECT_FALSE (rig.model.sequenceTabShown.load());
}

TEST (UndoRedo, ButtonsLookEnabledOnlyWhenTheyCanAct)
{
    UndoRig rig;
    struct Look { bool undo, redo; };
    auto look = [&] { TestHelpers::tickSharedTimer(); return Look { rig.undoButton.looksEnabled(), rig.redoButton.looksEnabled() }; };

    EXPECT_TRUE (rig.undoButton.isUndoButton());
    EXPECT_FALSE (rig.redoButton.isUndoButton());
    rig.edit (1);
    auto l = look();
    EXPECT_TRUE (l.undo);
    EXPECT_FALSE (l.redo);

    rig.undoButton.mouseDown (clickAt (rig.undoButton, 1, 1));
    l = look();
    EXPECT_FALSE (l.undo);
    EXPECT_TRUE (l.redo);
}
