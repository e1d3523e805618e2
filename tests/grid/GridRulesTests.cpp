// The grid's arithmetic: cells and their places per numerator, the commit rule, the
// hit zones of the drawn-hits view, the bar reach, and the velocity floor.
#include "GridRig.h"

using namespace GridTest;

TEST (GridRules, CellsAndPositionsPerNumerator)
{
    struct Case
    {
        int numerator, cells;
        std::vector<std::pair<int, juce::Point<float>>> places;
    };
    const Case cases[] = {
        { 4, 16, { { 0, { 0, 0 } }, { 3, { 297, 0 } }, { 4, { 396, 0 } }, { 7, { 693, 0 } }, { 8, { 0, 99 } }, { 12, { 396, 99 } }, { 15, { 693, 99 } } } },
        { 3, 12, { { 2, { 198, 0 } }, { 3, { 396, 0 } }, { 5, { 594, 0 } }, { 6, { 0, 99 } }, { 9, { 396, 99 } }, { 11, { 594, 99 } } } },
        { 5, 10, { { 4, { 396, 0 } }, { 5, { 0, 99 } }, { 9, { 396, 99 } } } },
        { 6, 12, { { 5, { 495, 0 } }, { 6, { 0, 99 } }, { 11, { 495, 99 } } } },
        { 7, 14, { { 6, { 594, 0 } }, { 7, { 0, 99 } }, { 13, { 594, 99 } } } },
        { 9, 9, { { 7, { 693, 0 } }, { 8, { 0, 99 } } } },
        { 10, 10, { { 9, { 99, 99 } } } },
        { 11, 11, { { 10, { 198, 99 } } } },
        { 13, 13, { { 12, { 396, 99 } } } },
        { 15, 15, { { 14, { 594, 99 } } } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (StepGridRules::cellCount (c.numerator), c.cells) << c.numerator;
        for (const auto& [index, place] : c.places)
            EXPECT_EQ (StepGridRules::cellPosition (index, c.numerator), std::optional (place)) << c.numerator << " cell " << index;
        // Bars never reach past the cells.
        EXPECT_LE ((StepGridRules::maxBarIndex (c.numerator) + 1) * c.numerator, c.cells) << c.numerator;
        EXPECT_EQ (StepGridRules::maxBarIndex (c.numerator), PatternEdits::maxBarIndexFor (c.numerator)) << c.numerator;
    }
    EXPECT_FALSE (StepGridRules::cellPosition (0, 0).has_value());
    EXPECT_FALSE (StepGridRules::cellPosition (0, 17).has_value());
    // A cell reached from a signature with more cells than this one shows stays within the bars allowed.
    EXPECT_EQ (StepGridRules::barIndexReaching (14, 5), 1);
    EXPECT_EQ (StepGridRules::barIndexReaching (12, 9), 0);
    EXPECT_EQ (StepGridRules::barIndexReaching (9, 4), 2);
}

TEST (GridRules, CommitRule)
{
    struct Case { int edited, playing, total; bool held, commits; };
    const Case cases[] = {
        { 5, 5, 16, false, true },   // nothing held: always
        { 5, 5, 16, true, false },   // the edited step plays
        { 5, 4, 16, true, false },   // the step just before it plays
        { 5, 3, 16, true, true },    // two before it
        { 5, 6, 16, true, true },    // past it
        { 5, 15, 16, true, true },   // on the last active step, the cycle comes back round two before it
        { 1, 2, 3, true, true },     // a 3-step cycle: the second step, while the third plays
        { 1, 0, 3, true, false },
        { 0, 3, 4, true, false },    // the last step plays: step 0 comes next
        { 0, -1, 16, true, false },  // nothing played yet: step 0 comes next
        { 1, -1, 16, true, true },
        { 0, 15, 16, true, false },
        { 3, 7, 8, true, true },     // the last step plays, four before it round the cycle
        { 7, 6, 8, true, false },
        { 3, 6, 8, true, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (StepGridRules::mayCommit (c.edited, c.playing, c.total, c.held), c.commits)
            << c.edited << " " << c.playing << " " << c.total << " " << c.held;
}

TEST (GridRules, TheCommitRuleCountsOnlyTheStepsThatPlay)
{
    // Step 0 alone plays in one bar of 4/4: a step appended after it goes while step 0
    // plays, as there is no step between to wait for.
    const auto onlyFirst = [] (int i) { return i == 0; };
    EXPECT_TRUE (StepGridRules::mayCommit (1, 0, 4, true, onlyFirst));
    // Steps 0 and 3 play: an edit of step 2 waits while 0 plays (2 comes next) ...
    const auto firstAndLast = [] (int i) { return i == 0 || i == 3; };
    EXPECT_FALSE (StepGridRules::mayCommit (2, 0, 4, true, firstAndLast));
    // ... and goes while 3 plays (0 lies between).
    EXPECT_TRUE (StepGridRules::mayCommit (2, 3, 4, true, firstAndLast));
    EXPECT_FALSE (StepGridRules::mayCommit (2, 2, 4, true, firstAndLast)) << "never while it plays";
    EXPECT_TRUE (StepGridRules::mayCommit (0, 0, 4, true, onlyFirst)) << "a step that plays alone goes at once";
}

TEST (GridRules, EveryEditWhileNotesPlayReachesTheEngineWithinOneCycle)
{
    for (int total = 1; total <= 16; ++total)
        for (int edited = 0; edited < total; ++edited)
        {
            int positions = 0;
            for (int playing = 0; playing < total; ++playing)
                if (StepGridRules::mayCommit (edited, playing, total, true))
                {
                    ++positions;
                    // Never while the edited step plays, nor just before it, where a cycle allows.
                    if (total >= 3)
                        EXPECT_GE ((edited - playing + total) % total, 2) << total << " " << edited << " " << playing;
                    else if (total == 2)
                        EXPECT_NE (playing, edited) << edited;
                }
            EXPECT_GE (positions, 1) << "total " << total << ", step " << edited;
        }
}

TEST (GridRules, HitZones)
{
    // A 92 x 92 cell and one twice that size: the zones scale with it.
    struct Case { int shape, x, y, hit; };
    const Case cases[] = {
        { 1, 46, 46, 0 }, { 1, 41, 46, -1 }, { 1, 51, 46, -1 }, { 1, 46, 26, -1 }, { 1, 46, 27, 0 }, { 1, 46, 66, -1 },
        { 2, 40, 40, 0 }, { 2, 50, 40, 1 }, { 2, 45, 40, -1 },
        { 3, 60, 30, 2 }, { 3, 30, 30, 0 },
        { 4, 66, 60, 3 }, { 4, 21, 60, 0 },
        { 5, 30, 30, 0 }, { 5, 41, 30, 1 }, { 5, 40, 30, -1 }, { 5, 35, 55, 3 }, { 5, 50, 60, 4 }, { 5, 50, 45, -1 },
        { 6, 30, 60, 3 }, { 6, 58, 68, 5 }, { 6, 58, 69, -1 },
        { 7, 65, 30, 3 }, { 7, 30, 60, 4 }, { 7, 58, 50, 6 },
        { 8, 20, 24, 0 }, { 8, 65, 68, 7 }, { 8, 40, 48, -1 },
        { 0, 46, 46, -1 }, { 9, 46, 46, -1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (StepGridRules::hitAt (c.shape, c.x, c.y, 92.0f, 92.0f), c.hit) << "shape " << c.shape << " at " << c.x << "," << c.y;
        EXPECT_EQ (StepGridRules::hitAt (c.shape, 2 * c.x, 2 * c.y, 184.0f, 184.0f), c.hit) << "shape " << c.shape << " doubled";
    }
    // Drawn, hit 1 of five sits at 40; its zone starts at 40.5.
    EXPECT_EQ (StepGridRules::hitBars (5, true)[1].left, 40.0f);
    EXPECT_EQ (StepGridRules::hitBars (5, false)[1].left, 40.5f);
}

TEST (GridRules, AccentedHitsNeverGoOutBelowFive)
{
    // Sliders can drive stored velocities to 0 or below; the accented hits then played
    // velocity 0, which is a note-off.
    StepSettings step;
    step.shapeValue = 2;
    step.velocityVec[0] = -20;
    step.velocityVec[1] = -40;
    step.updateAccentThreshold();
    step.updateAccents();
    ASSERT_EQ (step.accents[0], 1);
    EXPECT_EQ (step.getVelocity (0), 5);
    EXPECT_EQ (step.getVelocity (1), 5);

    // Neither goes above the MIDI limit, accented or not.
    step.velocityVec = { 300, 200 };
    step.updateAccentThreshold();
    step.updateAccents();
    EXPECT_EQ (step.getVelocity (0), 127);
    EXPECT_EQ (step.accents[1], 0);
    EXPECT_EQ (step.getVelocity (1), 127);
}

TEST (GridRules, ARedrawnRandomStepKeepsItsAccents)
{
    SequenceState pattern (false);
    auto& step = pattern.steps[3];
    step.shapeValue = 8;
    step.applyShapeDefaults();
    step.lengthVec[6] = 0;
    step.isRandom = true;
    PatternRandom random (5);
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE (Randomisers::randomiseStepShape (pattern, random, 4, 3));
        EXPECT_EQ (brokenRules (pattern, 4), "") << "draw " << i;
    }
}
