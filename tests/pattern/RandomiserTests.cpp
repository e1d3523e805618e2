/*
 * Checks the pattern randomisers and the number generator behind them. Tests of whole-pattern
 * edits build an EditorStateRig, seed state.random, set the meter in the context and then call the
 * editor state, which changes its pattern in place. Seeding has to come before the edit, or a
 * failing run could not be repeated. markedPattern gives its steps delays of 100 and up, so that
 * afterwards sourceOf can tell steps that were kept or moved from drawn ones. Where chance decides
 * the outcome, loops over seeds or thousands of draws check the rule and not one fixed result.
 */
#include "PatternTestRig.h"
#include <gtest/gtest.h>
#include <set>

namespace
{
    /** A source pattern whose steps can be told apart: step j has delay 100 + j and
        shape j mod 8 + 1. Drawn steps have delay 0. */
    SequenceState markedPattern()
    {
        SequenceState pattern (false);
        for (int j = 0; j < 16; ++j)
        {
            auto& step = pattern.steps[(size_t) j];
            step.shapeValue = j % 8 + 1;
            step.delay = 100.0f + (float) j;
            // Comes after shapeValue is set, because the defaults depend on the shape.
            step.applyShapeDefaults();
        }
        return pattern;
    }

    // Recovers the source index from the delay: 107 gives 7, while the delay 0 of a drawn or empty
    // step gives -1.
    int sourceOf (const StepSettings& step) { return step.delay >= 100.0f ? (int) step.delay - 100 : -1; }

    std::vector<int> shapesOf (const SequenceState& pattern)
    {
        std::vector<int> shapes;
        for (auto& step : pattern.steps)
            shapes.push_back (step.shapeValue);
        return shapes;
    }
}

TEST (PatternRandom, RangeContract)
{
    PatternRandom random (1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
    {
        // Both bounds belong to the range, so four different values are possible; nextInt below
        // leaves its bound out, and 101 gives 0 to 100.
        const int v = random.randomInt (5, 8);
        ASSERT_GE (v, 5);
        ASSERT_LE (v, 8);
        seen.insert (v);

        const int n = random.nextInt (101);
        ASSERT_GE (n, 0);
        ASSERT_LE (n, 100);
    }
    EXPECT_EQ (seen.size(), 4u);   // both ends come up
    EXPECT_EQ (random.nextInt (1), 0);
    // Bounds without a real choice still give a defined result: an empty range yields 0, and
    // reversed bounds yield the first argument.
    EXPECT_EQ (random.nextInt (0), 0);
    EXPECT_EQ (random.randomInt (3, 3), 3);
    EXPECT_EQ (random.randomInt (7, 2), 7);
}

TEST (PatternRandom, SeededSequencesRepeatAndInstancesDiffer)
{
    PatternRandom a (42), b (42);
    std::vector<int> first, second;
    for (int i = 0; i < 50; ++i)
    {
        first.push_back (a.nextInt (1000000));
        second.push_back (b.nextInt (1000000));
    }
    EXPECT_EQ (first, second);

    // Made back to back, so a seed taken from a coarse clock alone could be the same for both.
    PatternRandom c, d;   // unseeded instances made one after the other
    std::vector<int> third, fourth;
    for (int i = 0; i < 50; ++i)
    {
        third.push_back (c.nextInt (1000000));
        fourth.push_back (d.nextInt (1000000));
    }
    EXPECT_NE (third, fourth);
}

TEST (Randomisers, SameSeedSameResult)
{
    // Runs four edits in a row on one generator. A change in how many numbers an early edit draws
    // therefore also shifts what the later ones get.
    auto run = [] (std::uint64_t seed)
    {
        EditorStateRig rig;
        rig.state.random.setSeed (seed);
        *rig.state.pattern = markedPattern();
        rig.state.randomiseSequence (5, 4);
        rig.state.randomiseSteps();
        rig.state.generateSequence();
        // randomiseStepShape changes nothing on a step that is not marked random.
        rig.state.pattern->steps[3].isRandom = true;
        rig.state.randomiseStepShape (3);
        return shapesOf (*rig.state.pattern);
    };

    EXPECT_EQ (run (7), run (7));
    // Two seeds may agree by chance, so it is enough that one of the four others gives a different
    // pattern.
    bool anyDiffers = false;
    for (std::uint64_t seed = 8; seed < 12; ++seed)
        anyDiffers = anyDiffers || run (seed) != run (7);
    EXPECT_TRUE (anyDiffers);
}

//==============================================================================
TEST (RandomiseSequence, LaysTheSourceBarsOntoTheTimeSignature)
{
    struct Case { int numerator, denominator, timeSigIdx, maxBars; };
    // timeSigIdx is -1 for 7/16. maxBars is not simply 16 divided by the numerator: 3/4 stops at 4
    // bars although 5 would fit, and 5/4 stops at 2 although 3 bars take 15 steps.
    const Case cases[] = { { 4, 4, 0, 4 }, { 3, 4, 1, 4 }, { 5, 4, 2, 2 }, { 9, 8, 6, 1 }, { 7, 16, -1, 2 } };

    for (const auto& c : cases)
    {
        std::set<int> barCounts;
        // Forty seeds give each allowed bar count a good chance to turn up, which the size check
        // after the loop relies on.
        for (std::uint64_t seed = 0; seed < 40; ++seed)
        {
            EditorStateRig rig;
            rig.state.random.setSeed (seed);
            *rig.state.pattern = markedPattern();
            rig.state.randomiseSequence (c.numerator, c.denominator);

            const auto& pattern = *rig.state.pattern;
            const int bars = pattern.noOfBarsIdx + 1;
            barCounts.insert (bars);
            EXPECT_EQ (pattern.timeSigIdx, c.timeSigIdx);
            EXPECT_EQ (rig.context.numerator, c.numerator);
            ASSERT_LE (bars, c.maxBars);
            ASSERT_LE (bars * c.numerator, 16);

            for (int j = 0; j < 16; ++j)
            {
                const auto& step = pattern.steps[(size_t) j];
                // The source is read as bars of four steps, and bar b of the result starts from
                // source step 4 * b. In 3/4, step 3 is bar 1, beat 0 and holds source step 4. In
                // 5/4, steps 5, 6 and 7 hold source steps 4, 5 and 6, but step 8 (bar 1, beat 3)
                // fails j < 8 and is drawn, as is step 9, beyond the fourth beat.
                const int bar = j / c.numerator, beat = j % c.numerator;
                if (j >= bars * c.numerator)
                    EXPECT_EQ (step, StepSettings()) << "past the pattern: empty";
                else if (beat < 4 && j < 4 * (bar + 1))
                    EXPECT_EQ (sourceOf (step), 4 * bar + beat) << c.numerator << "/" << c.denominator << " step " << j;
                else
                {
                    EXPECT_EQ (sourceOf (step), -1);
                    EXPECT_GE (step.shapeValue, 1);
                    EXPECT_LE (step.shapeValue, 8);
                }
            }
        }
        EXPECT_EQ ((int) barCounts.size(), c.maxBars) << "every allowed bar count comes up";
    }
}

//==============================================================================
TEST (RandomiseSteps, RedrawsLastBeatsAndNeverRepeatsANeighbour)
{
    for (std::uint64_t seed = 0; seed < 60; ++seed)
    {
        EditorStateRig rig;
        rig.state.random.setSeed (seed);
        // Even seeds run in 4/4 and odd ones in 6/8, so two bars cover 8 or 12 steps.
        rig.context.numerator = (seed % 2 == 0) ? 4 : 6;
        rig.context.denominator = (seed % 2 == 0) ? 4 : 8;
        *rig.state.pattern = markedPattern();
        // Set after the pattern is assigned, since the assignment replaces the bar count too.
        rig.state.pattern->noOfBarsIdx = 1;
        rig.state.randomiseSteps();

        const auto& pattern = *rig.state.pattern;
        const int q = rig.context.numerator, active = 2 * q;
        for (int i = 0; i < 16; ++i)
        {
            const auto& step = pattern.steps[(size_t) i];
            const bool redrawn = sourceOf (step) == -1;
            if (i >= active)
            {
                // markedPattern filled all 16 steps, so a zero here shows that the edit cleared
                // what lies past the last bar.
                EXPECT_EQ (step.shapeValue, 0);
                continue;
            }
            // These are steps 3 and 7 in 4/4, and steps 5 and 11 in 6/8. Other steps may be
            // redrawn or kept.
            if (i % q == q - 1)
                EXPECT_TRUE (redrawn) << "last beat of a bar, step " << i;
            if (redrawn)
            {
                EXPECT_GE (step.shapeValue, 1);
                // A redrawn step must differ from the one before it, whether that was kept or
                // redrawn. The step after it is compared just when it was redrawn as well.
                if (i > 0)
                    EXPECT_NE (step.shapeValue, pattern.steps[(size_t) i - 1].shapeValue) << i;
                if (i + 1 < active && sourceOf (pattern.steps[(size_t) i + 1]) == -1)
                    EXPECT_NE (step.shapeValue, pattern.steps[(size_t) i + 1].shapeValue) << i;
            }
            else
            {
                EXPECT_EQ (step.shapeValue, i % 8 + 1) << "kept steps keep their shape";
            }
        }
    }
}

TEST (RandomiseSteps, EmptyStepsStayEmptyAndThePlayingStepComesBack)
{
    EditorStateRig rig;
    rig.state.random.setSeed (3);
    // A new pattern has shapes in its first four steps, so they are cleared first.
    for (auto& step : rig.state.pattern->steps)
        step.reset();
    rig.state.randomiseSteps();
    for (auto& step : rig.state.pattern->steps)
        EXPECT_EQ (step.shapeValue, 0);

    *rig.state.pattern = markedPattern();
    // The saved step is filled by hand here. Step 3 is the last beat of a 4/4 bar and would be
    // redrawn with delay 0, so finding 55 and shape 6 afterwards proves that it was put back.
    rig.state.savedStep.shapeValue = 6;
    rig.state.savedStep.delay = 55.0f;
    rig.context.notesHeld = true;
    rig.context.currentStep = 3;
    rig.state.randomiseSteps();
    EXPECT_EQ (rig.state.pattern->steps[3].delay, 55.0f);
    EXPECT_EQ (rig.state.pattern->steps[3].shapeValue, 6);
}

//==============================================================================
TEST (GenerateSequence, BuildsTwoBarPhrases)
{
    for (std::uint64_t seed = 0; seed < 60; ++seed)
    {
        EditorStateRig rig;
        rig.state.random.setSeed (seed);
        rig.context.numerator = 3;
        // Four bars of 3/4 use 12 steps, and a two-bar phrase is 6 of them. Steps 12 to 15 must be
        // empty.
        rig.state.pattern->noOfBarsIdx = 3;
        rig.state.generateSequence();

        const auto& pattern = *rig.state.pattern;
        int restsInFirstPhrase = 0;
        for (int i = 0; i < 16; ++i)
        {
            const int shape = pattern.steps[(size_t) i].shapeValue;
            ASSERT_GE (shape, 0);
            ASSERT_LE (shape, 8);
            if (i >= 12)
                EXPECT_EQ (shape, 0);
            else if (i < 6 && shape == 0)
                ++restsInFirstPhrase;
            // The rule concerns sounding steps; a rest may follow a rest.
            if (i > 0 && shape > 0)
                EXPECT_NE (shape, pattern.steps[(size_t) i - 1].shapeValue) << "seed " << seed << " step " << i;
        }
        EXPECT_LE (restsInFirstPhrase, 1);
    }
}

TEST (GenerateSequence, KeepsThePlayingStepWhileNotesAreHeld)
{
    EditorStateRig rig;
    rig.state.random.setSeed (11);
    // Changes just the delay, so the step keeps the default shape 3 that the last check expects.
    rig.state.pattern->steps[2].delay = 77.0f;
    rig.context.currentStep = 2;
    rig.context.notesHeld = true;
    rig.state.generateSequence();
    // generateSequence itself stores the playing step in savedStep before building, then puts it
    // back.
    EXPECT_EQ (rig.state.savedStep.delay, 77.0f);
    EXPECT_EQ (rig.state.pattern->steps[2].delay, 77.0f);
    EXPECT_EQ (rig.state.pattern->steps[2].shapeValue, 3);
}

//==============================================================================
TEST (RandomiseStepShape, DrawsAnotherShapeWithTheRightOdds)
{
    // before is the shape of the step ahead of the tested one, and expectedLow is the share of
    // draws expected to land in 1 to lowMax.
    struct Case { int denominator; int index; int before; int lowMax; double expectedLow; };
    const Case cases[] = {
        { 8, 4, 0, 5, 0.94 },    // eighths: 1..5 most of the time
        { 4, 0, 0, 4, 0.69 },    // first step: no earlier shape, counted as large
        { 4, 4, 2, 4, 0.26 },    // after a small shape: mostly large
    };

    for (const auto& c : cases)
    {
        EditorStateRig rig;
        rig.state.random.setSeed (99);
        rig.context.denominator = c.denominator;
        auto& pattern = *rig.state.pattern;
        for (auto& step : pattern.steps)
            step.shapeValue = 0;
        // Step 0 has nothing ahead of it, and index - 1 would fall outside the array.
        if (c.index > 0)
            pattern.steps[(size_t) c.index - 1].shapeValue = c.before;
        pattern.steps[(size_t) c.index].isRandom = true;

        constexpr int draws = 4000;
        int low = 0;
        for (int i = 0; i < draws; ++i)
        {
            // A draw may not repeat the shape already there, so successive draws depend on one
            // another and the share is measured over the whole chain.
            const int previous = pattern.steps[(size_t) c.index].shapeValue;
            ASSERT_TRUE (Randomisers::randomiseStepShape (pattern, rig.state.random, c.denominator, c.index));
            const int shape = pattern.steps[(size_t) c.index].shapeValue;
            ASSERT_NE (shape, previous);
            ASSERT_GE (shape, 1);
            ASSERT_LE (shape, 8);
            low += shape <= c.lowMax ? 1 : 0;
        }
        // With 4000 independent draws at 0.69 the spread would be about 0.007, so a margin of 0.05
        // leaves wide room for chance while still separating the three cases.
        EXPECT_NEAR ((double) low / draws, c.expectedLow, 0.05) << "denominator " << c.denominator << " step " << c.index;
    }
}

TEST (RandomiseStepShape, LeavesOtherStepsAlone)
{
    SequenceState pattern (false);
    PatternRandom random (1);
    EXPECT_FALSE (Randomisers::randomiseStepShape (pattern, random, 4, 2));   // not marked random
    // Indexes just outside 0 to 15 are refused with false, and the comparison below shows that
    // none of the three refused calls touched the pattern.
    EXPECT_FALSE (Randomisers::randomiseStepShape (pattern, random, 4, -1));
    EXPECT_FALSE (Randomisers::randomiseStepShape (pattern, random, 4, 16));
    EXPECT_EQ (pattern, SequenceState (false));

    pattern.steps[2].isRandom = true;
    const auto velocities = pattern.steps[2].velocityVec;
    EXPECT_TRUE (Randomisers::randomiseStepShape (pattern, random, 4, 2));
    EXPECT_EQ (pattern.steps[2].velocityVec, velocities);   // only the shape changes
}
