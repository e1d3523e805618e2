// The step grid, its cells and the note-value tiles on a real processor: keys, presses,
// drops (with what the engine then plays), the hand-over while notes play, and Ctrl-append.
#include "GridRig.h"
#include "editor/lowerband/NoteValueComp.h"
#include <numeric>

using namespace GridTest;

namespace
{
    // Ties a StepsHolder to a rig's state and look for one test. It keeps a reference to the rig,
    // so the rig must be declared first and outlive it.
    struct Grid
    {
        Rig& rig;
        StepsHolder holder { rig.state };

        explicit Grid (Rig& r) : rig (r)
        {
            holder.setLookAndFeel (&rig.look);
            holder.setSize (785, 191);
        }
        // The look belongs to the rig, so the holder lets go of it before its own destruction
        // starts.
        ~Grid() { holder.setLookAndFeel (nullptr); }

        // The index must name an existing cell. The expectation records a failure but does not
        // stop the test, and the pointer is dereferenced right after it.
        StepComp& cell (int i)
        {
            auto* c = holder.getCell (i);
            EXPECT_NE (c, nullptr) << "no cell " << i;
            return *c;
        }

        // Expects the key to be consumed, which also covers keys that change nothing, such as a
        // digit beyond the hits or a digit with Shift.
        void key (const juce::KeyPress& k) { EXPECT_TRUE (holder.keyPressed (k)); }
    };

    // Gives the listed steps a shape and leaves the others as they are; an empty list changes
    // nothing. The shape goes in first because applyShapeDefaults takes no argument and has just
    // the step itself to work from.
    void fill (SequenceState& pattern, std::initializer_list<int> steps, int shape = 2)
    {
        for (int i : steps)
        {
            pattern.steps[(size_t) i].shapeValue = shape;
            pattern.steps[(size_t) i].applyShapeDefaults();
        }
    }

    // Keeps the order of playing and spans every pass of the cycle in the recording, so a step
    // with two hits heard over two passes gives four velocities.
    std::vector<int> velocitiesHeardAt (const std::vector<Heard>& heard, int step)
    {
        std::vector<int> result;
        for (const auto& h : heard)
            if (h.step == step)
                result.push_back (h.velocity);
        return result;
    }

    /** The velocities of the first time the step played. */
    std::vector<int> firstPass (const std::vector<Heard>& heard, int step, int hits)
    {
        // With two hits and 100, 90, 100, 90 heard, this keeps 100, 90. A shorter recording is
        // returned as it is, so a missing hit shows up as a vector of the wrong length.
        auto all = velocitiesHeardAt (heard, step);
        if ((int) all.size() > hits)
            all.resize ((size_t) hits);
        return all;
    }
}

TEST (StepGrid, CellsFollowTheNumerator)
{
    Rig rig;
    Grid grid (rig);
    // Pairs of a time-signature index and its cell count. The counts are whole bars and so differ
    // from sixteen: 9/8 (index 6) has one bar of nine, 5/4 (index 2) two bars of five, 4/4 (index
    // 0) four bars of four.
    const std::pair<int, int> cases[] = { { 6, 9 }, { 2, 10 }, { 5, 14 }, { 0, 16 }, { 10, 15 }, { 1, 12 } };
    for (const auto& [index, cells] : cases)
    {
        // The same grid serves all the cases, so each change must rebuild the cells of a live
        // holder. The count is asserted because the loop below indexes by it.
        rig.setTimeSignature (index);
        ASSERT_EQ (grid.holder.getNumCells(), cells) << index;
        const int n = SequenceState::timeSignatures[index].numerator;
        for (int i = 0; i < cells; ++i)
        {
            const auto place = *StepGridRules::cellPosition (i, n);
            EXPECT_EQ (grid.cell (i).getBounds(), juce::Rectangle<int> ((int) place.x, (int) place.y, 92, 92)) << index << " " << i;
        }
    }
}

TEST (StepGrid, Keyboard)
{
    using K = juce::KeyPress;
    // Bars is a zero-based index, so 0 means one bar, and -1 stands for no selection. The
    // published flag covers both the hand-over to the engine and the preset's modified mark;
    // snapshot means exactly one undo request.
    struct Case
    {
        const char* name;
        std::vector<int> filled;
        int bars, selected;
        K key;
        int selectedAfter;
        bool published, snapshot;
    };
    // The arrow rows search the active, filled steps. With two bars of 4/4, steps 0 to 7 are
    // active: Right from 6 finds 7 empty and wraps to 0, and Left from 11 passes over the filled
    // 10, which is inactive, and stops at 2. With one bar, a filled step 9 counts for nothing and
    // the selection stays.
    const Case cases[] = {
        { "right from none selects 0, empty or not", {}, 0, -1, K (K::rightKey), 0, false, false },
        { "left from none selects 0", { 3 }, 0, -1, K (K::leftKey), 0, false, false },
        { "right wraps to the first filled", { 0, 3, 6 }, 1, 6, K (K::rightKey), 0, false, false },
        { "left wraps to the last filled", { 0, 3, 6 }, 1, 0, K (K::leftKey), 6, false, false },
        { "right skips empty steps", { 0, 3, 6 }, 1, 3, K (K::rightKey), 6, false, false },
        { "right with no active step filled stays", { 9 }, 0, 2, K (K::rightKey), 2, false, false },
        { "left with no active step filled stays", {}, 0, 2, K (K::leftKey), 2, false, false },
        { "right from an inactive cell goes to 0", { 0, 2 }, 1, 11, K (K::rightKey), 0, false, false },
        { "left from an inactive cell searches the active ones", { 0, 2, 10 }, 1, 11, K (K::leftKey), 2, false, false },
        { "escape drops the selection", { 1 }, 0, 1, K (K::escapeKey), -1, false, false },
        { "a digit beyond the hits does nothing", { 1 }, 0, 1, K ('4'), 1, false, false },
        { "a digit makes a rest, with an undo step", { 1 }, 0, 1, K ('2'), 1, true, true },
        { "up adds a hit, with an undo step", { 1 }, 0, 1, K (K::upKey), 1, true, true },
        { "down at one hit does nothing", { 1 }, 0, 1, K (K::downKey), 1, false, false },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.setUp ([&] (SequenceState& p)
        {
            fill (p, {});
            // Filled steps get three hits, so that digit 2 has a hit to silence and digit 4 has
            // none. The row for Down at one hit is recognised by its name and gets shape 1;
            // renaming it there alone would leave Down a hit to remove.
            for (int i : c.filled)
                fill (p, { i }, c.name == std::string ("down at one hit does nothing") ? 1 : 3);
            p.noOfBarsIdx = c.bars;
            p.selectedStep = c.selected;
        });
        // The sequence tab is shown exactly when no step is selected. The start must agree with
        // that, since the rows where nothing moves check it too.
        rig.model.sequenceTabShown = c.selected < 0;
        Grid grid (rig);
        // Discards what the set-up published, so that a pattern taken later can come from the key
        // alone.
        rig.takePublished();
        const int snapshots = rig.state.snapshotRequests;
        const int panel = rig.state.shapeChangedCounter.load();

        grid.key (c.key);

        EXPECT_EQ (rig.pattern.selectedStep, c.selectedAfter) << c.name;
        EXPECT_EQ (rig.model.sequenceTabShown.load(), c.selectedAfter < 0) << c.name;
        EXPECT_EQ (rig.takePublished() != nullptr, c.published) << c.name;
        EXPECT_EQ (rig.state.snapshotRequests - snapshots, c.snapshot ? 1 : 0) << c.name;
        EXPECT_EQ (rig.model.patternPreset.isModified(), c.published) << c.name;
        // Up and Down count as a shape change even when they alter nothing: Down at one hit
        // publishes no pattern, yet raises this counter by one.
        if (c.key == K (K::upKey) || c.key == K (K::downKey))
            EXPECT_EQ (rig.state.shapeChangedCounter.load() - panel, 1) << c.name;
        EXPECT_EQ (brokenRules (rig.pattern, 4), "") << c.name;
    }
}

TEST (StepGrid, KeysChangeShapesRestsAndAskForUndo)
{
    Rig rig;
    rig.setUp ([] (SequenceState& p)
    {
        fill (p, { 0 }, 8);
        fill (p, { 1 }, 3);
        p.selectedStep = 0;
    });
    Grid grid (rig);

    // Up at eight hits: a step that draws its shape anew, never a ninth hit.
    grid.key (juce::KeyPress (juce::KeyPress::upKey));
    auto* published = rig.takePublished();
    ASSERT_NE (published, nullptr);
    // A random step is marked by its own flag while shapeValue holds the shape drawn at the
    // moment, so it stays within 1 to 8 and is what the cell shows.
    EXPECT_TRUE (published->steps[0].isRandom);
    EXPECT_GE (published->steps[0].shapeValue, 1);
    EXPECT_LE (published->steps[0].shapeValue, 8);
    EXPECT_EQ (grid.cell (0).getShownShape(), published->steps[0].shapeValue);
    EXPECT_EQ (brokenRules (*published, 4), "");
    // Up on a random step changes nothing; Down brings it back as eight hits.
    grid.key (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (rig.takePublished(), nullptr);
    grid.key (juce::KeyPress (juce::KeyPress::downKey));
    published = rig.takePublished();
    ASSERT_NE (published, nullptr);
    EXPECT_FALSE (published->steps[0].isRandom);
    EXPECT_EQ (published->steps[0].shapeValue, 8);

    // Rests by digit, both ways, each an undo step and a repaint of the page.
    grid.key (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_EQ (rig.pattern.selectedStep, 1);
    const int edits = rig.state.editCounter;
    grid.key (juce::KeyPress ('2'));
    // Digits count from 1 and hits from 0, so key 2 acts on entry 1. A length of 0 is a rest, and
    // the same key sets it back to 1.
    EXPECT_EQ (rig.pattern.steps[1].lengthVec[1], 0);
    EXPECT_TRUE (rig.pattern.steps[1].hasTiesOrRests);
    grid.key (juce::KeyPress ('2'));
    EXPECT_EQ (rig.pattern.steps[1].lengthVec[1], 1);
    EXPECT_FALSE (rig.pattern.steps[1].hasTiesOrRests);
    EXPECT_EQ (rig.state.editCounter - edits, 2);
    // With a modifier a digit is no rest key.
    grid.key (juce::KeyPress ('2', juce::ModifierKeys::shiftModifier, 0));
    // The hit was sounding before this press, so a toggle would have left 0 here.
    EXPECT_EQ (rig.pattern.steps[1].lengthVec[1], 1);

    // Undo and redo keys as the text describes them, in any letter case.
    const int undo = rig.state.undoRequests, redo = rig.state.redoRequests;
    grid.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    grid.key (juce::KeyPress ('Y', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (rig.state.undoRequests - undo, 1);
    EXPECT_EQ (rig.state.redoRequests - redo, 1);

    // A selection left from a signature with more cells: Up and Down do nothing at all.
    rig.setUp ([] (SequenceState& p) { fill (p, { 12 }, 3); p.selectedStep = 12; });
    rig.setTimeSignature (6); // 9/8: nine cells
    // The set-up and the signature change may both have published; this clears the way for the
    // check that the keys publish nothing.
    rig.takePublished();
    const int panel = rig.state.shapeChangedCounter.load();
    grid.key (juce::KeyPress (juce::KeyPress::upKey));
    grid.key (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (rig.pattern.steps[12].shapeValue, 3);
    EXPECT_EQ (rig.takePublished(), nullptr);
    // Unlike Down at one hit, which still raises this counter, a key on a selection outside the
    // cells leaves even the counter alone.
    EXPECT_EQ (rig.state.shapeChangedCounter.load(), panel);
}

TEST (StepCell, PressCreatesAndClickSelects)
{
    Rig rig;
    rig.setUp ([] (SequenceState& p) { fill (p, {}); p.noOfBarsIdx = 0; });
    Grid grid (rig);
    rig.takePublished();

    // Three clicks on one cell do three things: the first gives the empty step one hit without
    // selecting it, the second selects it and hides the sequence tab, and the third deselects it
    // and brings the tab back.
    click (grid.cell (2));
    const auto* published = rig.takePublished();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->steps[2].shapeValue, 1);
    EXPECT_EQ (rig.pattern.selectedStep, -1);
    EXPECT_TRUE (rig.model.patternPreset.isModified());

    click (grid.cell (2));
    EXPECT_EQ (rig.pattern.selectedStep, 2);
    EXPECT_FALSE (rig.model.sequenceTabShown.load());
    click (grid.cell (2));
    EXPECT_EQ (rig.pattern.selectedStep, -1);
    EXPECT_TRUE (rig.model.sequenceTabShown.load());

    // A press in an inactive bar adds bars up to it.
    click (grid.cell (9));
    // Step 9 lies in bar index 9 / 4 = 2, so one bar becomes three.
    EXPECT_EQ (rig.pattern.noOfBarsIdx, 2);
    EXPECT_EQ (brokenRules (rig.pattern, 4), "");
}

TEST (StepCell, RightClickClearsAndTheBarsFollowTheLastStep)
{
    // The bars end with the last active step left with hits: clears shorten the pattern,
    // and steps beyond the active bars (a factory pattern fills all sixteen) never lengthen it.
    std::vector<int> all (16);
    std::iota (all.begin(), all.end(), 0);
    struct Case { const char* what; int signature; std::vector<int> filled; int bars; std::vector<int> cleared; int barsAfter; };
    // Signature and bars are both indices. The expected bar is the last remaining active step
    // divided by the numerator: with 2, 9 and 13 filled in 4/4, clearing 13 leaves 9, and 9 / 4 =
    // 2. In 5/4 with two bars, clearing 8 leaves 1, since 15 is beyond the ten cells, so the
    // result is 0. With no active step left it is 0 as well.
    const Case cases[] = {
        { "4/4: the last step of bar 4 goes", 0, { 2, 9, 13 }, 3, { 13 }, 2 },
        { "4/4: an inner step goes", 0, { 2, 9, 13 }, 3, { 9 }, 3 },
        { "4/4: the only step goes", 0, { 5 }, 1, { 5 }, 0 },
        { "9/8 with a step left beyond its nine cells", 6, { 3, 14 }, 0, { 3 }, 0 },
        { "5/4: two bars, a step beyond the ten cells", 2, { 1, 8, 15 }, 1, { 8 }, 0 },
        { "4/4, 1 bar, all sixteen filled", 0, all, 0, { 2 }, 0 },
        { "4/4, 2 bars, all sixteen filled", 0, all, 1, { 7 }, 1 },
        { "4/4, 3 bars, all sixteen filled, bar 3 emptied", 0, all, 2, { 8, 9, 10, 11 }, 1 },
        { "4/4, 1 bar, all sixteen filled, bar 1 emptied", 0, all, 0, { 0, 1, 2, 3 }, 0 },
        { "3/4, 2 bars, all sixteen filled", 1, all, 1, { 1 }, 1 },
        { "3/4, 2 bars, all sixteen filled, bar 2 emptied", 1, all, 1, { 5, 3, 4 }, 0 },
        { "3/4, 1 bar, all sixteen filled", 1, all, 0, { 2 }, 0 },
        { "6/8, 1 bar, all sixteen filled", 4, all, 0, { 5 }, 0 },
        { "7/8, 2 bars, all sixteen filled, the last active step", 5, all, 1, { 13 }, 1 },
        { "9/8, all sixteen filled", 6, all, 0, { 8 }, 0 },
        { "5/8, 1 bar, content in bar 2 only beyond", 3, { 1, 6, 9 }, 0, { 1 }, 0 },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.setTimeSignature (c.signature);
        rig.setUp ([&] (SequenceState& p)
        {
            for (int i : c.filled)
                fill (p, { i });
            p.noOfBarsIdx = c.bars;
        });
        Grid grid (rig);
        // The bars are checked after each clear, because a pattern could grow on one and shrink
        // back on the next. For 5, 3, 4 in 3/4, the last active step goes from 5 to 4, still in
        // bar index 1, stays at 4, and then drops to 2 in bar index 0.
        for (int i : c.cleared)
        {
            const int before = rig.pattern.noOfBarsIdx;
            rightClick (grid.cell (i));
            EXPECT_EQ (rig.pattern.steps[(size_t) i].shapeValue, 0) << c.what;
            EXPECT_LE (rig.pattern.noOfBarsIdx, before) << c.what << ": a clear lengthened the pattern";
        }
        EXPECT_EQ (rig.pattern.noOfBarsIdx, c.barsAfter) << c.what;
        // The pointer is used without a check: each case clears at least one filled step, and the
        // test relies on a clear publishing. The numerator comes from the model because the cases
        // differ in signature.
        EXPECT_EQ (brokenRules (*rig.takePublished(), rig.model.timeSigNumerator.load()), "") << c.what;
    }
}

TEST (StepCell, HitTogglesInTheDrawnView)
{
    Rig rig;
    rig.state.stepDisplayStyle = 2;
    rig.setUp ([] (SequenceState& p) { fill (p, { 0 }, 3); });
    Grid grid (rig);
    // A note is sounding before the click, so the immediate publishing below is tested under the
    // condition that makes a drop on the playing step wait.
    rig.press();
    rig.play (2000);
    rig.takePublished();
    const int snapshots = rig.state.snapshotRequests;

    // Hit 2 of three lies at 55..65 x 26..66: a rest, published at once although a note is held.
    click (grid.cell (0), juce::ModifierKeys::leftButtonModifier, { 60.0f, 46.0f });
    const auto* published = rig.takePublished();
    ASSERT_NE (published, nullptr);
    // Entry 2 is the third hit, as the hits are counted from 0.
    EXPECT_EQ (published->steps[0].lengthVec[2], 0);
    EXPECT_TRUE (published->steps[0].hasTiesOrRests);
    EXPECT_EQ (rig.state.snapshotRequests - snapshots, 1);
    // The click on a hit also selects the step. The click outside the hits then drops the
    // selection but must leave the rest in place.
    EXPECT_EQ (rig.pattern.selectedStep, 0);
    // Outside every zone: a plain click deselects.
    click (grid.cell (0), juce::ModifierKeys::leftButtonModifier, { 5.0f, 5.0f });
    EXPECT_EQ (rig.pattern.selectedStep, -1);
    EXPECT_EQ (rig.pattern.steps[0].lengthVec[2], 0);
}

TEST (StepCell, DropsAndWhatTheEnginePlaysAfterThem)
{
    // A note value on an empty cell of an inactive bar: bars extended, the shape's velocities.
    {
        Rig rig;
        rig.setUp ([] (SequenceState& p) { fill (p, { 0 }, 1); p.noOfBarsIdx = 0; });
        Grid grid (rig);
        // The second argument is the step a drag came from, with -1 for a note-value tile, and the
        // third is the shape it carries.
        drop (grid.cell (5), -1, 5);
        // Step 5 is in bar index 5 / 4 = 1, so the pattern grows from one bar to two.
        EXPECT_EQ (rig.pattern.noOfBarsIdx, 1);
        EXPECT_EQ (rig.pattern.selectedStep, 5);
        EXPECT_EQ (grid.cell (5).getShownShape(), 5);
        const auto heard = rig.playCycle();
        EXPECT_EQ (firstPass (heard, 5, 5), (std::vector<int> { 77, 65, 65, 65, 75 }));
    }
    // The dice: a step that draws its shape anew, never shape 9.
    {
        Rig rig;
        rig.setUp ([] (SequenceState& p) { fill (p, { 0 }, 1); });
        Grid grid (rig);
        // Shape 9 stands for the dice in a drop. It must turn into the random flag and a drawn
        // shape, and not be stored as it is.
        drop (grid.cell (2), -1, 9);
        const auto& step = rig.pattern.steps[2];
        EXPECT_TRUE (step.isRandom);
        EXPECT_GE (step.shapeValue, 1);
        EXPECT_LE (step.shapeValue, 8);
        EXPECT_EQ (grid.cell (2).getShownShape(), step.shapeValue);
        // How many hits a random step plays cannot be foretold, so the test asks for at least one
        // and for the same velocity, 75, on each.
        const auto heard = rig.playCycle();
        EXPECT_FALSE (velocitiesHeardAt (heard, 2).empty());
        for (int v : velocitiesHeardAt (heard, 2))
            EXPECT_EQ (v, 75);
        EXPECT_EQ (brokenRules (rig.pattern, 4), "");
    }
    // A swap: [100, 90] into a step whose threshold was 60 plays 100 and 90.
    for (const bool copy : { false, true })
    {
        Rig rig;
        rig.setUp ([] (SequenceState& p)
        {
            fill (p, { 0, 1 }, 2);
            p.steps[0].velocityVec[0] = 100;
            p.steps[0].velocityVec[1] = 90;
            p.steps[1].velocityVec[0] = 60;
            p.steps[1].velocityVec[1] = 60;
        });
        Grid grid (rig);
        auto& source = grid.cell (0);
        const auto mods = copy ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)
                               : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        // Whether the drag copies or swaps is settled by the Ctrl key at the press, before
        // anything is dropped.
        source.mouseDown (mouseAt (source, { 5, 5 }, mods));
        EXPECT_EQ (rig.state.dragCopies, copy);
        rig.state.pressedStep = 0; // as the drag's start sets it
        drop (grid.cell (1), 0, 2, &source);
        ++rig.state.stepDropCounter; // the drag container's end of drag
        // The tick notices the raised counter and clears the drag's state; without it pressedStep
        // and dragCopies would keep their values.
        rig.tick();
        EXPECT_EQ (rig.state.pressedStep, -1);
        EXPECT_FALSE (rig.state.dragCopies);

        const auto heard = rig.playCycle();
        EXPECT_EQ (firstPass (heard, 1, 2), (std::vector<int> { 100, 90 })) << copy;
        // The target plays 100 and 90 either way. The source shows the difference: a copy leaves
        // it as it was, while a swap gives it the target's 60 and 60.
        EXPECT_EQ (firstPass (heard, 0, 2), copy ? (std::vector<int> { 100, 90 }) : (std::vector<int> { 60, 60 })) << copy;
        EXPECT_EQ (brokenRules (rig.pattern, 4), "");
    }
    // A cell dropped on itself, or a drop naming no step, changes nothing.
    {
        Rig rig;
        rig.setUp ([] (SequenceState& p) { fill (p, { 0 }, 2); });
        Grid grid (rig);
        rig.takePublished();
        rig.state.pressedStep = 0;
        drop (grid.cell (0), 0, 2);
        rig.state.pressedStep = -1;
        // Step 40 is outside the sixteen steps, and -1 with shape 0 names neither a source step
        // nor a note value. Neither drop may publish, nor may the one on the cell itself.
        drop (grid.cell (3), 40, 2);
        drop (grid.cell (3), -1, 0);
        EXPECT_EQ (rig.takePublished(), nullptr);
        EXPECT_EQ (rig.pattern.steps[3].shapeValue, 0);
    }
}

// An edit goes into the working pattern at once, but its hand-over to the engine can be held back.
// The cell's timer retries it, and readerSlot shows what the engine is really playing from, so the
// two can differ for a while.
TEST (StepCell, AnEditWhileNotesPlayWaitsUntilThePlayPositionMovesOn)
{
    Rig rig;
    rig.setUp ([] (SequenceState& p) { fill (p, { 0, 1, 2, 3, 4, 5, 6, 7 }, 1); p.noOfBarsIdx = 1; });
    Grid grid (rig);
    rig.press();
    // Play until step 3 sounds, then drop a note value on it.
    for (int i = 0; i < 2000 && rig.model.currentStep.load() != 3; ++i)
        rig.block();
    // The loop also stops after 2000 blocks, so a step that never comes fails here instead of
    // hanging the test.
    ASSERT_EQ (rig.model.currentStep.load(), 3);
    rig.takePublished();
    drop (grid.cell (3), -1, 4);
    auto& cell = grid.cell (3);
    EXPECT_TRUE (cell.isWaitingToCommit());
    EXPECT_EQ (rig.pattern.selectedStep, -1); // notes held: the selection stays
    // Step 3 is still playing, so this retry must leave the edit waiting.
    cell.timerCallback();
    EXPECT_TRUE (cell.isWaitingToCommit());
    EXPECT_FALSE (cell.isCommitted());
    EXPECT_LT (cell.getAlpha(), 1.0f); // a waiting cell is dimmed
    // The engine still has the old single hit, and nothing lies ready for it to take either.
    EXPECT_EQ (rig.model.channel.readerSlot->steps[3].shapeValue, 1);
    EXPECT_EQ (rig.takePublished(), nullptr);

    // Step 4 plays: past it, not the last step: it goes.
    for (int i = 0; i < 2000 && rig.model.currentStep.load() != 4; ++i)
        rig.block();
    cell.timerCallback();
    EXPECT_FALSE (cell.isWaitingToCommit());
    EXPECT_TRUE (cell.isCommitted());
    EXPECT_EQ (cell.getAlpha(), 1.0f);
    // Committing just publishes the pattern. The engine has to run on before its own slot changes,
    // hence a whole step of playing before the check.
    rig.play (rig.samplesPerStep()); // taken between two hits
    EXPECT_EQ (rig.model.channel.readerSlot->steps[3].shapeValue, 4);

    // Released notes let a waiting edit go at the next tick.
    for (int i = 0; i < 2000 && rig.model.currentStep.load() != 6; ++i)
        rig.block();
    // A clear of the playing step waits as a drop does. This time the release of the keys frees
    // it, not the play position.
    rightClick (grid.cell (6));
    EXPECT_TRUE (grid.cell (6).isWaitingToCommit());
    rig.release();
    rig.play (2000);
    grid.cell (6).timerCallback();
    EXPECT_FALSE (grid.cell (6).isWaitingToCommit());
    // The commit needs one more block for the engine to take the pattern over.
    rig.block();
    EXPECT_EQ (rig.model.channel.readerSlot->steps[6].shapeValue, 0);
}

TEST (StepCell, EditsOfEveryStepOfAThreeStepCycleReachTheEngineWhileNotesPlay)
{
    // One bar of 3/4. Each step of three filled ones is edited by a drop on its cell while
    // the step before it plays (the hardest moment); and a Ctrl-append of the tile adds the
    // second step to the first and the third to the first two.
    struct Case { bool byAppend; int edited; };
    // Append starts at step 1, because here it needs a filled step before it that can be playing.
    for (const auto c : { Case { false, 0 }, Case { false, 1 }, Case { false, 2 }, Case { true, 1 }, Case { true, 2 } })
    {
        const bool byAppend = c.byAppend;
        const int edited = c.edited;
        Rig rig;
        rig.setTimeSignature (1);
        rig.setUp ([&] (SequenceState& p)
        {
            // For an append just the steps before the edited one are filled, so that the first
            // free place is the step under test.
            for (int i = 0; i < (byAppend ? edited : 3); ++i)
                fill (p, { i }, 1);
            p.noOfBarsIdx = 0;
        });
        Grid grid (rig);
        // The tile takes a zero-based index, so 3 is the tile for shape 4, the same shape the
        // drops use.
        NoteValueComp tile (rig.state, 3);
        tile.setSize (78, 78);
        rig.press();
        // The step before, wrapping round the bar of three: a drop on step 0 waits for step 2, and
        // a drop on 1 for step 0. An append does not wrap, as its first case is step 1.
        const int before = byAppend ? edited - 1 : (edited + 2) % 3;
        for (int i = 0; i < 4000 && rig.model.currentStep.load() != before; ++i)
            rig.block();
        ASSERT_EQ (rig.model.currentStep.load(), before);

        if (byAppend)
            click (tile, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
        else
            drop (grid.cell (edited), -1, 4);
        // The working pattern must have changed already; what remains open is whether the engine
        // gets it.
        ASSERT_EQ (rig.pattern.steps[(size_t) edited].shapeValue, 4);

        // One cycle of blocks, the edit's commit timer ticking in between.
        for (int done = 0; done < rig.samplesPerStep() * 4; done += rig.buffer.getNumSamples())
        {
            rig.block();
            if (byAppend)
                tile.timerCallback();
            else
                grid.cell (edited).timerCallback();
        }
        EXPECT_EQ (rig.model.channel.readerSlot->steps[(size_t) edited].shapeValue, 4)
            << (byAppend ? "append" : "drop") << " of step " << edited;
        rig.release();
    }
}

TEST (NoteValue, CtrlAppendStaysWithinTheCells)
{
    struct Case { const char* name; int signature; std::vector<int> filled; int bars, value, written, barsAfter; };
    // Value counts from 1, and written is -1 where nothing may change. The append goes after the
    // last filled step of the whole pattern: with 0 to 5 filled it writes 6, and 6 / 4 gives bar
    // index 1. In 9/8 a step left at 12 also counts as the last, so nothing is written, although
    // step 1 is free.
    const Case cases[] = {
        { "after the last step, a bar more", 0, { 0, 1, 2, 3, 4, 5 }, 0, 3, 6, 1 },
        { "every step empty: step 0", 0, {}, 0, 3, 0, 0 },
        { "step 15 full: nothing", 0, { 15 }, 3, 3, -1, 3 },
        { "9/8 with nine cells full: nothing", 6, { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, 0, 4, -1, 0 },
        { "a step left beyond the cells: nothing", 6, { 0, 12 }, 0, 4, -1, 0 },
        { "5/4: into the second bar", 2, { 0, 1, 2, 3, 4, 5, 6 }, 1, 2, 7, 1 },
        { "5/4 with ten cells full: nothing", 2, { 9 }, 1, 2, -1, 1 },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.setTimeSignature (c.signature);
        rig.setUp ([&] (SequenceState& p)
        {
            for (int i : c.filled)
                fill (p, { i }, 1);
            p.noOfBarsIdx = c.bars;
        });
        rig.takePublished();
        // A full copy, so the rejected cases can show that no field of any step changed.
        const auto before = rig.pattern;
        const int rebuilds = rig.state.patternReplacedCounter.load();
        NoteValueComp tile (rig.state, c.value - 1);
        tile.setSize (78, 78);
        click (tile, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));

        EXPECT_EQ (rig.pattern.noOfBarsIdx, c.barsAfter) << c.name;
        // With Ctrl held the click must not audition, whether or not it could append; -1 means no
        // request.
        EXPECT_EQ (rig.model.previewRequest.load(), -1) << c.name;
        if (c.written < 0)
        {
            EXPECT_EQ (rig.pattern, before) << c.name;
            EXPECT_EQ (rig.takePublished(), nullptr) << c.name;
            continue;
        }
        const auto* published = rig.takePublished();
        ASSERT_NE (published, nullptr) << c.name;
        EXPECT_EQ (published->steps[(size_t) c.written].shapeValue, c.value) << c.name;
        EXPECT_EQ (published->steps[(size_t) c.written].velocityVec, StepSettings::getShapeVelocities (c.value)) << c.name;
        EXPECT_EQ (brokenRules (*published, rig.model.timeSigNumerator.load()), "") << c.name;
        // One added step still counts as a pattern replacement, which has the page rebuilt, and it
        // must do so exactly once.
        EXPECT_EQ (rig.state.patternReplacedCounter.load() - rebuilds, 1) << c.name;
        EXPECT_TRUE (rig.model.patternPreset.isModified()) << c.name;
    }
}

TEST (NoteValue, PlainClickAuditionsOnlyWhileNothingPlays)
{
    Rig rig;
    rig.setUp ([] (SequenceState& p) { fill (p, { 0 }, 2); }); // a pattern that plays
    NoteValueComp tile (rig.state, 4);
    tile.setSize (78, 78);
    click (tile);
    // The tile with index 4 asks for shape 5. The exchange also resets the request to -1, so a
    // later check cannot see this one.
    EXPECT_EQ (rig.model.previewRequest.exchange (-1), 5);

    rig.press();
    click (tile);
    EXPECT_EQ (rig.model.previewRequest.load(), -1);
    // A drag is no click.
    rig.release();
    tile.mouseDown (mouseAt (tile, { 5, 5 }));
    // The keys were released first, so a held note cannot explain the silence: the tile has to
    // reject the click because the pointer moved.
    tile.mouseUp (mouseAt (tile, { 40, 40 }, {}, true));
    EXPECT_EQ (rig.model.previewRequest.load(), -1);

    EXPECT_EQ (NoteValueComp::pictureName (3, 1), "shape-three.png");
    EXPECT_EQ (NoteValueComp::pictureName (8, 3), "shape-eight-coll.png");
    // Every tile picture and its hover version is looked up for eight values in three themes, so a
    // picture missing from the resources fails here.
    for (int theme = 1; theme <= 3; ++theme)
        for (int value = 1; value <= 8; ++value)
        {
            EXPECT_TRUE (QM::InstantImage::loadResourceImage (NoteValueComp::pictureName (value, theme)).isValid()) << value << " " << theme;
            EXPECT_TRUE (QM::InstantImage::loadResourceImage (NoteValueComp::hoverPictureName (value, theme)).isValid()) << value << " " << theme;
        }
}

TEST (StepCell, DisplayStylesChooseThePictures)
{
    Rig rig;
    // Step 1 gets its random flag before its shape; the picture expected below relies on fill
    // leaving that flag set.
    rig.setUp ([] (SequenceState& p) { fill (p, { 0 }, 3); p.steps[1].isRandom = true; fill (p, { 1 }, 2); });
    Grid grid (rig);
    auto& cell = grid.cell (0);
    ASSERT_NE (cell.getImage(), nullptr);
    EXPECT_EQ (cell.getImage()->getName(), "shape-color-3.png");
    EXPECT_EQ (cell.getImage()->getWidth(), 50);

    rig.state.stepDisplayStyle = 3;
    // A new style takes effect on the tick, not on the assignment.
    rig.tick();
    ASSERT_NE (cell.getImage(), nullptr);
    EXPECT_EQ (cell.getImage()->getName(), "notation-color-3.png");
    EXPECT_EQ (cell.getImage()->getWidth(), 58);
    EXPECT_EQ (grid.cell (1).getImage()->getName(), "r-2.png");

    rig.state.stepDisplayStyle = 2;
    rig.tick();
    // In this style a filled step has no picture, just like an empty one, while a random step
    // keeps the picture it had in style 3.
    EXPECT_EQ (cell.getImage(), nullptr);
    EXPECT_EQ (grid.cell (1).getImage()->getName(), "r-2.png");
    EXPECT_EQ (grid.cell (2).getImage(), nullptr);

    // While anything is dragged the first cell of an empty bar names its bar.
    rig.state.dragInProgress = true;
    rig.tick();
    // Cell 4 opens the second bar of 4/4, which is empty. Cell 0 opens a bar that has steps, and
    // cell 5 is not the first of its bar, so neither gets a label.
    EXPECT_EQ (grid.cell (4).getBarLabel() != nullptr, true);
    EXPECT_EQ (grid.cell (0).getBarLabel(), nullptr);
    EXPECT_EQ (grid.cell (5).getBarLabel(), nullptr);
    rig.state.dragInProgress = false;
    rig.tick();
    EXPECT_EQ (grid.cell (4).getBarLabel(), nullptr);
}

TEST (StepGrid, SynthRollMakesANewPatternAndRebuildsThePage)
{
    Rig rig;
    Grid grid (rig);
    // The dynamics of 20 serve as a marker: a new pattern sets them to 0, so the value tells
    // whether a roll took place.
    rig.setUp ([] (SequenceState& p) { p.dynamics = 20; p.randomiserType = "Synth"; });
    const int rebuilds = rig.state.patternReplacedCounter.load();
    const int snapshots = rig.state.snapshotRequests;
    // A roll is asked for by raising the counter, and the grid acts on it at the next tick.
    ++rig.state.diceRollCounter;
    rig.tick();
    EXPECT_EQ (rig.pattern.dynamics, 0);
    EXPECT_EQ (rig.state.patternReplacedCounter.load() - rebuilds, 1);
    EXPECT_EQ (rig.state.snapshotRequests, snapshots); // the page rebuild takes it
    EXPECT_TRUE (rig.model.patternPreset.isModified());
    const auto* published = rig.takePublished();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (brokenRules (*published, 4), "");

    // Another category is the preset browser's.
    rig.setUp ([] (SequenceState& p) { p.randomiserType = "synth"; p.dynamics = 20; });
    ++rig.state.diceRollCounter;
    rig.tick();
    // The category is compared with its case, so "synth" is not "Synth" and the old pattern stays.
    EXPECT_EQ (rig.pattern.dynamics, 20);
}

TEST (NoteValue, AnAppendWhileNotesPlayWaitsForThePlayPosition)
{
    Rig rig;
    rig.setUp ([] (SequenceState& p) { fill (p, { 0, 1, 2, 3, 4, 5, 6 }, 1); p.noOfBarsIdx = 1; });
    NoteValueComp tile (rig.state, 1);
    tile.setSize (78, 78);
    rig.press();
    for (int i = 0; i < 4000 && rig.model.currentStep.load() != 6; ++i)
        rig.block();
    ASSERT_EQ (rig.model.currentStep.load(), 6);

    // Step 7 plays right after the one playing now: it waits.
    click (tile, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    // Steps 0 to 6 are filled, so the append lands on 7, and it does so in the working pattern
    // even while the hand-over waits.
    EXPECT_EQ (tile.getTargetStep(), 7);
    EXPECT_TRUE (tile.isWaitingToCommit());
    EXPECT_FALSE (rig.model.channel.hasNewState());
    // Step 6 is still playing and 7 comes next, so the retry must not hand anything over.
    tile.timerCallback();
    EXPECT_TRUE (tile.isWaitingToCommit());
    EXPECT_EQ (rig.model.previewRequest.load(), -1);

    // Back at the cycle's start the play position is far enough before it.
    for (int i = 0; i < 4000 && rig.model.currentStep.load() != 0; ++i)
        rig.block();
    // At step 0 there are seven steps to go before the new one, so a single retry is enough.
    tile.timerCallback();
    EXPECT_FALSE (tile.isWaitingToCommit());
    // The engine takes the published pattern as it plays on, so its slot is read after another
    // step of time.
    rig.play (rig.samplesPerStep());
    EXPECT_EQ (rig.model.channel.readerSlot->steps[7].shapeValue, 2);
    EXPECT_EQ (brokenRules (*rig.model.channel.readerSlot, 4), "");
}
