// Random sequences of editor operations on a real processor, some made while a note is held
// and random steps play. After each one, every step the engine gets keeps the pattern's rules,
// the metre in use is the pattern's, and every note-on the engine then sends has a velocity
// that getVelocity of the step it plays gives; no undo entry equals its neighbour, and N undos
// then N redos give back the pattern. The operations are a table: a new editor part adds its
// own rows (EditOperations.h).
#include "EditOperations.h"

using namespace GridTest;
using namespace EditOperations;

namespace
{
    /** The grid's operations; other editor parts append theirs. */
    std::vector<Operation> gridOperations()
    {
        using K = juce::KeyPress;
        // Every row draws its choices from w.random, so a seed repeats them. A row that holds a
        // note itself must have "while" in its name: the test looks for that word and then presses
        // no note of its own around it.
        return {
            { "click a cell", [] (World& w) { click (w.anyCell()); } },
            { "right-click a cell", [] (World& w) { rightClick (w.anyCell()); } },
            { "click a drawn hit", [] (World& w)
              {
                  // No row in this table sets the style back, so later clicks of the same seed
                  // meet it too.
                  w.rig.state.stepDisplayStyle = 2;
                  auto& cell = w.anyCell();
                  // With false these are the zones a click is tested against, not the drawn
                  // places: for five hits, bar 1 starts at 40.5 instead of 40. With no bars there
                  // is nothing to aim at.
                  const auto bars = StepGridRules::hitBars (cell.getShownShape(), false);
                  if (bars.empty())
                      return;
                  const auto& bar = bars[(size_t) w.random.nextInt ((int) bars.size())];
                  // Bars are measured in a 92 by 92 cell, so the point is scaled to the real size.
                  // In a cell 184 wide, a bar at 40.5 is clicked at (40.5 + 5) * 2 = 91.
                  const float sx = (float) cell.getWidth() / 92.0f, sy = (float) cell.getHeight() / 92.0f;
                  click (cell, juce::ModifierKeys::leftButtonModifier, { (bar.left + 5.0f) * sx, (bar.top + bar.height * 0.5f) * sy });
              } },
            { "drop a note value", [] (World& w)
              {
                  auto& cell = w.anyCell();
                  const int value = 1 + w.random.nextInt (8);
                  w.detail += " value " + std::to_string (value);
                  drop (cell, -1, value);
              } },
            { "drop the dice", [] (World& w) { drop (w.anyCell(), -1, 9); } },
            { "swap two steps", [] (World& w)
              {
                  // Both draws may give the same cell, which makes it a drop of a step onto
                  // itself. When cell a is empty, dragStep ends after the press and release, and
                  // no drop follows.
                  const int a = w.random.nextInt (w.cells()), b = w.random.nextInt (w.cells());
                  w.detail = " " + std::to_string (a) + " to " + std::to_string (b);
                  w.dragStep (a, b, false);
              } },
            { "copy a step", [] (World& w)
              {
                  const int a = w.random.nextInt (w.cells()), b = w.random.nextInt (w.cells());
                  w.detail = " " + std::to_string (a) + " to " + std::to_string (b);
                  w.dragStep (a, b, true);
              } },
            { "keys", [] (World& w)
              {
                  // The up key is listed three times, so it comes up in three of eight draws. The
                  // digit, 1 to 8, is drawn even when another key is then chosen.
                  const K keys[] = { K (K::upKey), K (K::downKey), K (K::leftKey), K (K::rightKey), K (K::escapeKey),
                                     K ('1' + w.random.nextInt (8)), K (K::upKey), K (K::upKey) };
                  const auto& key = keys[w.random.nextInt ((int) std::size (keys))];
                  // Noted before the key is sent, as the key may move the selection.
                  w.detail = " " + key.getTextDescription().toStdString() + " on " + std::to_string (w.rig.pattern.selectedStep);
                  w.grid.keyPressed (key);
              } },
            { "ctrl-click a note value", [] (World& w)
              {
                  auto& tile = *w.tiles[(size_t) w.random.nextInt (8)];
                  click (tile, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
              } },
            { "change the time signature", [] (World& w) { w.rig.setTimeSignature (w.random.nextInt (SequenceState::numTimeSignatures)); } },
            { "roll the dice (Synth)", [] (World& w)
              {
                  // The type goes in before the counter is raised, so that a roll made during the
                  // tick finds it already set.
                  w.rig.setUp ([] (SequenceState& p) { p.randomiserType = "Synth"; });
                  ++w.rig.state.diceRollCounter;
                  w.rig.tick();
              } },
            { "undo or redo", [] (World& w)
              {
                  if (w.random.nextBool())
                      w.rig.state.undo();
                  else
                      w.rig.state.redo();
              } },
            { "ctrl-click a note value while a note plays", [] (World& w)
              {
                  w.rig.press();
                  // At 480 bpm in x/4 a step lasts 48000 * 60 / 480 = 6000 samples, so the click
                  // falls somewhere within the first four steps, or right after the press when 0
                  // is drawn.
                  w.rig.play (w.random.nextInt (4 * w.rig.samplesPerStep()));
                  auto& tile = *w.tiles[(size_t) w.random.nextInt (8)];
                  click (tile, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
                  w.detail = " step " + std::to_string (tile.getTargetStep());
                  // Forty quarter steps are ten steps of playing at most. The tile's timer is
                  // called by hand after each stretch, so it can try again at a new play position;
                  // the loop ends once it no longer waits.
                  for (int i = 0; i < 40 && tile.isWaitingToCommit(); ++i)
                  {
                      w.rig.play (w.rig.samplesPerStep() / 4);
                      tile.timerCallback();
                  }
                  w.rig.release();
              } },
            { "drop while a note plays", [] (World& w)
              {
                  w.rig.press();
                  w.rig.play (w.random.nextInt (4 * w.rig.samplesPerStep()));
                  auto& cell = w.anyCell();
                  // The cell is looked up again by this index below, and a cell the grid no longer
                  // gives is passed over.
                  const int index = cell.getStepIndex();
                  // Values 1 to 8 are note values and 9 is the dice, so this drop can also make a
                  // step random while it plays.
                  if (w.random.nextBool())
                      drop (cell, -1, 1 + w.random.nextInt (9));
                  else
                      rightClick (cell);
                  // Unlike the tile's loop above, this one runs all its forty rounds, so the note
                  // plays on for about ten steps after the edit has gone through.
                  for (int i = 0; i < 40; ++i)
                  {
                      w.rig.play (w.rig.samplesPerStep() / 4);
                      if (auto* c = w.grid.getCell (index); c != nullptr && c->isWaitingToCommit())
                          c->timerCallback();
                  }
                  w.rig.release();
                  if (auto* c = w.grid.getCell (index); c != nullptr && c->isWaitingToCommit())
                      c->timerCallback(); // nothing held: it goes at its next tick
              } },
        };
    }

    /** The editor window's part of the contract: a replaced pattern asks for its snapshot,
        and every request is taken. */
    struct EditorWindowStandIn
    {
        // Starts from the counter's present value, so a replacement made before this object
        // existed asks for no snapshot.
        explicit EditorWindowStandIn (EditorState& s) : state (s), replacedSeen (s.patternReplacedCounter.load()) {}

        void tick()
        {
            // Only a difference counts, not its size: a counter that went from 3 to 5 between two
            // ticks gives one request.
            if (state.patternReplacedCounter.load() != replacedSeen)
            {
                replacedSeen = state.patternReplacedCounter.load();
                ++state.snapshotRequests;
            }
            // Comes after the request is raised, so a replacement seen in this tick is recorded in
            // the same tick and not one later.
            state.recordPendingEdits();
        }

        EditorState& state;
        int replacedSeen;
    };

    /** Equal but for the steps that draw their shape anew after each play: the engine may
        have redrawn them since the entry was taken. */
    bool sameBesidesRedrawnSteps (const PatternSnapshot& a, const PatternSnapshot& b)
    {
        auto x = a, y = b;
        // Both sides must be random for a step to be evened out. A step that is random in only one
        // snapshot still counts as a difference.
        for (size_t i = 0; i < x.steps.size(); ++i)
            if (x.steps[i].isRandom && y.steps[i].isRandom)
                y.steps[i] = x.steps[i];
        return x == y;
    }

    // Gives the index of each entry that equals the one before it, or an empty string when there
    // is none: a history of A, B, B gives "2 ". The comparison is exact, random steps included.
    std::string equalNeighbours (const EditorState& state)
    {
        std::string found;
        for (size_t i = 1; i < state.undoHistory.size(); ++i)
            if (state.undoHistory[i] == state.undoHistory[i - 1])
                found += std::to_string (i) + " ";
        return found;
    }

    /** N undos, then N redos: the history is as it was and the pattern is its newest entry again. */
    std::string undoRedoRoundTrip (EditorState& state, juce::Random& random)
    {
        PatternSnapshot current;
        state.makeSnapshot (current);
        // A copy, not a reference, as the undos below work on the state's own history.
        const auto history = state.undoHistory;
        const int position = state.historyPosition;
        // Never more undos than the position allows: at position 2 a draw of 4 gives 2. At
        // position 0 both loops are skipped and the checks compare an untouched state.
        const int n = juce::jmin (position, 1 + random.nextInt (5));
        for (int i = 0; i < n; ++i)
            state.undo();
        for (int i = 0; i < n; ++i)
            state.redo();

        PatternSnapshot after;
        state.makeSnapshot (after);
        std::string problems;
        // Undo and redo may only move the position, so after equal numbers of both the entries and
        // the position must match the copies.
        if (state.undoHistory != history || state.historyPosition != position)
            problems += "the history changed; ";
        if (! sameBesidesRedrawnSteps (current, after))
            problems += std::to_string (n) + " undos and redos did not give back the pattern; ";
        return problems;
    }
}

// Each seed gets a fresh rig, grid and tiles and runs 150 rounds. A round makes one edit, lets a
// step pass, checks the history and the metre, lets waiting tiles commit, checks the working
// pattern, and then plays a cycle to check what was published and what was heard. The order
// matters: the cycle can only show an edit that has already been committed.
TEST (GridProperty, RandomEditsKeepThePatternRulesAndTheEnginePlaysGetVelocity)
{
    // The operation is drawn by its index in the joined table, so adding or removing a row changes
    // the sequence every seed gives.
    auto operations = gridOperations();
    for (const auto& row : registeredOperations())
        operations.push_back (row);
    for (const int seed : { 11, 23, 47, 59, 71, 83, 97, 101 })
    {
        Rig rig;
        StepsHolder grid (rig.state);
        grid.setLookAndFeel (&rig.look);
        // Room for eight cells of 92 by two rows at their unscaled places: the last column starts
        // at 693 and the second row at 99, which gives 693 + 92 = 785 and 99 + 92 = 191.
        grid.setSize (785, 191);
        std::vector<std::unique_ptr<NoteValueComp>> tiles;
        for (int i = 0; i < 8; ++i)
            tiles.push_back (std::make_unique<NoteValueComp> (rig.state, i));
        juce::Random random (seed);
        rig.state.random.setSeed ((std::uint64_t) seed); // the rolls and the random steps' draws repeat too
        World world { rig, grid, random, tiles };
        // Taken while the pattern is still empty, so that the first edit has a state to go back
        // to.
        rig.state.takeSnapshot();
        EditorWindowStandIn window (rig.state);
        std::string trail;
        int notesChecked = 0;

        for (int opIndex = 0; opIndex < 150; ++opIndex)
        {
            const auto& op = operations[(size_t) random.nextInt ((int) operations.size())];
            world.detail.clear();
            // Now and then the edit is made while a note is held and steps play (an operation
            // that plays notes itself is left alone).
            const bool held = random.nextInt (3) == 0 && juce::String (op.name).contains ("while") == false;
            if (held)
            {
                rig.press();
                // The edit lands anywhere in the first two steps.
                rig.play (random.nextInt (2 * rig.samplesPerStep()));
            }
            op.run (world);
            if (held)
            {
                // Less than one step passes before the release, so an edit that had to wait may
                // still be waiting when the note ends.
                rig.play (random.nextInt (rig.samplesPerStep()));
                rig.release();
            }
            // Grows over the whole seed, so a failure message lists every operation that led to
            // it, in order.
            trail += std::string (op.name) + world.detail + (held ? " (held)" : "") + " | ";
            // Time passes between edits: a hit the last release cut is over before the next press.
            rig.play (rig.samplesPerStep());
            rig.tick();
            // Pending edits must be in the history before it is checked below.
            window.tick();

            ASSERT_EQ (equalNeighbours (rig.state), "") << "seed " << seed << ": equal neighbours in the history, after " << trail;
            ASSERT_EQ (undoRedoRoundTrip (rig.state, random), "") << "seed " << seed << " after " << trail;
            // An index outside the table has no numerator to compare with, so the check is left
            // out for it.
            if (juce::isPositiveAndBelow (rig.pattern.timeSigIdx, SequenceState::numTimeSignatures))
                ASSERT_EQ (rig.model.timeSigNumerator.load(), SequenceState::timeSignatures[rig.pattern.timeSigIdx].numerator)
                    << "seed " << seed << ": the metre in use is not the pattern's, after " << trail;
            // Nothing is held now: a waiting tile commits at its next tick.
            for (auto& tile : tiles)
                if (tile->isWaitingToCommit())
                    tile->timerCallback();

            const int numerator = rig.model.timeSigNumerator.load();
            // The working pattern is checked before the published one, so a failure here points to
            // the edit itself and not to what the engine received.
            ASSERT_EQ (brokenRules (rig.pattern, numerator), "") << "seed " << seed << " after " << trail;
            // reached starts as false, so the test also fails when the engine never takes the
            // newest pattern and the function below is not called.
            bool reached = false, silentCycle = true;
            std::string publishedProblems;
            const auto heard = rig.playCycle ([&]
            {
                const auto& engine = *rig.model.channel.readerSlot;
                publishedProblems = brokenRules (engine, numerator);
                // Looks only at the steps in the cycle: with two bars of 4/4 those are steps 0 to
                // 7, and a filled step 8 does not make the cycle sound.
                for (int i = 0; i < (engine.noOfBarsIdx + 1) * numerator && i < SequenceState::numSteps; ++i)
                    silentCycle = silentCycle && engine.steps[(size_t) i].shapeValue == 0;
                // Compares all the steps, also those outside the cycle.
                reached = engine.steps == rig.pattern.steps && engine.noOfBarsIdx == rig.pattern.noOfBarsIdx;
                // Names the steps that differ. When only the bars differ it adds nothing, and the
                // check of reached reports it.
                for (int i = 0; i < SequenceState::numSteps && ! reached; ++i)
                {
                    const auto& a = engine.steps[(size_t) i];
                    const auto& b = rig.pattern.steps[(size_t) i];
                    if (! (a == b))
                        publishedProblems += "engine's step " + std::to_string (i) + " shape " + std::to_string (a.shapeValue)
                                             + (a.isRandom ? " random" : "") + " vs " + std::to_string (b.shapeValue)
                                             + (b.isRandom ? " random" : "") + "; ";
                }
            });
            ASSERT_EQ (publishedProblems, "") << "seed " << seed << " published, after " << trail;
            ASSERT_TRUE (reached) << "seed " << seed << ": an edit did not reach the engine, after " << trail;

            // A cycle without hits lets the held note itself through: no step sent it.
            for (const auto& h : silentCycle ? std::vector<Heard>() : heard)
            {
                ++notesChecked;
                // A note passes if any of three steps could have sent it, since a late hit can
                // sound after the play position has moved on.
                auto possible = possibleVelocities (h.settings);
                possible.merge (possibleVelocities (h.earlier));
                possible.merge (possibleVelocities (h.previous));
                if (possible.count (h.velocity) != 1)
                {
                    // Each note is written as step:velocity(shape), so 3:100(4) is velocity 100
                    // from step 3 with four hits. In the shapes list an r marks a random step.
                    std::string all;
                    for (const auto& x : heard)
                        all += std::to_string (x.step) + ":" + std::to_string (x.velocity) + "(" + std::to_string (x.settings.shapeValue) + ") ";
                    std::string shapes;
                    for (const auto& st : rig.pattern.steps)
                        shapes += std::to_string (st.shapeValue) + (st.isRandom ? "r " : " ");
                    ADD_FAILURE() << "heard " << all << "\nworking shapes " << shapes << " bars " << rig.pattern.noOfBarsIdx
                                  << " numerator " << numerator << " denominator " << rig.model.timeSigDenominator.load();
                }
                ASSERT_TRUE (possible.count (h.velocity) == 1)
                    << "seed " << seed << ": step " << h.step << " sent velocity " << h.velocity << ", after " << trail;
            }
            // Checked again because random steps are redrawn while they play.
            ASSERT_EQ (brokenRules (*rig.model.channel.readerSlot, numerator), "") << "seed " << seed << " after playing, after " << trail;
        }
        // Guards against a run that passes because hardly anything sounded: 1000 notes over 150
        // rounds is just under seven a round.
        EXPECT_GT (notesChecked, 1000) << "seed " << seed;
        // The look belongs to the rig, so the grid lets go of it before both are destroyed.
        grid.setLookAndFeel (nullptr);
    }
}
