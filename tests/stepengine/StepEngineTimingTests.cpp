#include "EngineRig.h"
#include <gtest/gtest.h>

// Hit timing from the worked examples, run with every block size: each variant must give
// exactly the reference output, and the reference must hold the example's positions.

namespace
{
    // Step 0 with shape 4 (velocities 75 65 68 77), step 1 with shape 2, as in the examples.
    void shapeFourFirst (EngineRig& rig, const std::function<void (SequenceState&)>& more = {})
    {
        rig.editPattern ([&] (SequenceState& p)
        {
            p.steps[0].shapeValue = 4;
            p.steps[0].applyShapeDefaults();
            p.steps[1].shapeValue = 2;
            p.steps[1].applyShapeDefaults();
            p.blendInputVelocity = false;
            if (more)
                more (p);
        });
    }

    std::vector<juce::int64> onTimes (const std::vector<TimedEvent>& events)
    {
        std::vector<juce::int64> times;
        for (const auto& e : noteOns (events))
            times.push_back (e.time);
        return times;
    }

    int offsetIn512Blocks (juce::int64 time) { return (int) (time % 512); }
}

TEST (StepEngineTiming, FourHitStepPlaysAtTheSameSamplesForEveryBlockSize)
{
    const auto out = runWithEveryBlockSize ({ [] (EngineRig& rig) { shapeFourFirst (rig); },
                                              { noteOn (100, 60) }, 40000 });

    const std::vector<NoteEvent> expected {
        { 100, 60, 75 }, { 6100, 60, 65 }, { 12100, 60, 68 }, { 18100, 60, 77 },
        { 24100, 60, 75 }, { 36100, 60, 68 } };
    EXPECT_EQ (noteOns (out), expected);

    // Block 11 offset 468, block 23 offset 324, block 35 offset 180 in 512-sample blocks.
    EXPECT_EQ (6100 / 512, 11);   EXPECT_EQ (offsetIn512Blocks (6100), 468);
    EXPECT_EQ (12100 / 512, 23);  EXPECT_EQ (offsetIn512Blocks (12100), 324);
    EXPECT_EQ (18100 / 512, 35);  EXPECT_EQ (offsetIn512Blocks (18100), 180);

    // Each hit ends 3000 samples after it starts, with a sweep of 49 note-offs (36..84).
    const std::vector<juce::int64> offTimes { 3100, 9100, 15100, 21100, 30100 };
    EXPECT_EQ (noteOffTimes (out), offTimes);

    int sweepSize = 0;
    for (const auto& off : noteOffs (out))
        if (off.time == 3100)
        {
            EXPECT_GE (off.note, 36);
            EXPECT_LE (off.note, 84);
            ++sweepSize;
        }
    EXPECT_EQ (sweepSize, 49);
}

TEST (StepEngineTiming, SwingDelaysOddHits)
{
    const auto out = runWithEveryBlockSize ({ [] (EngineRig& rig)
                                              { shapeFourFirst (rig, [] (SequenceState& p) { p.globalSwing = 30; }); },
                                              { noteOn (100, 60) }, 24000 });

    const std::vector<juce::int64> expected { 100, 6700, 12100, 18700 };
    EXPECT_EQ (onTimes (out), expected);
}

TEST (StepEngineTiming, DelayedStepIsCutAtItsEndAndTheNextStepKeepsItsOwnDelay)
{
    const auto out = runWithEveryBlockSize ({ [] (EngineRig& rig)
                                              {
                                                  shapeFourFirst (rig, [] (SequenceState& p)
                                                  {
                                                      p.steps[0].delay = 480.0f; // 12000 samples at 120 bpm
                                                      p.steps[1].delay = 96.0f;  // 2400 samples
                                                  });
                                              },
                                              { noteOn (0, 60) }, 48000 });

    // Hits 0 and 1 at 12000 and 18000; hit 2 would fall on the step's end, so the step is
    // cut and step 1 starts at its boundary plus its own delay.
    const std::vector<juce::int64> expected { 12000, 18000, 26400, 38400 };
    EXPECT_EQ (onTimes (out), expected);
}

TEST (StepEngineTiming, HitsPastTheirStepEndAreEndedOnTheStepsLastSample)
{
    const auto out = runWithEveryBlockSize ({ [] (EngineRig& rig)
                                              { shapeFourFirst (rig, [] (SequenceState& p) { p.steps[0].gateVec[3] = 100; }); },
                                              { noteOn (100, 60) }, 30000 });

    // Hit 3 starts at 18100 with a full gate; its step ends at 24100 (the run began at 100).
    const auto times = noteOffTimes (out);
    EXPECT_NE (std::find (times.begin(), times.end(), (juce::int64) 24099), times.end());
    EXPECT_EQ (std::find (times.begin(), times.end(), (juce::int64) 24100), times.end());
}

TEST (StepEngineTiming, RestsAndTiesKeepTheTimingOfTheOtherHits)
{
    struct Case
    {
        const char* name;
        std::function<void (SequenceState&)> edit;
        std::vector<juce::int64> ons, offs;
    };

    const std::vector<Case> cases {
        { "rest on hit 1", [] (SequenceState& p) { p.steps[0].lengthVec[1] = 0; },
          { 100, 12100, 18100 }, { 3100, 15100, 21100 } },
        { "tie from hit 1 to hit 2", [] (SequenceState& p) { p.steps[0].tieVec[1] = 1; },
          { 100, 6100, 18100 }, { 3100, 15100, 21100 } },
        { "tie on the last hit is ignored", [] (SequenceState& p) { p.steps[0].tieVec[3] = 1; },
          { 100, 6100, 12100, 18100 }, { 3100, 9100, 15100, 21100 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = runWithEveryBlockSize ({ [&] (EngineRig& rig) { shapeFourFirst (rig, c.edit); },
                                                  { noteOn (100, 60) }, 24000 });
        EXPECT_EQ (onTimes (out), c.ons);
        EXPECT_EQ (noteOffTimes (out), c.offs);
    }
}

TEST (StepEngineTiming, ShortHitsInLongBlocksAreAllPlayed)
{
    // Eight hits per step at 2x tempo: 1500-sample hits, several per 4096-sample block.
    const auto out = runWithEveryBlockSize ({ [] (EngineRig& rig)
                                              {
                                                  rig.model.parameters.tempoMultiplier.set (2);
                                                  rig.editPattern ([] (SequenceState& p)
                                                  {
                                                      for (auto& s : p.steps) { s.shapeValue = 8; s.applyShapeDefaults(); }
                                                  });
                                              },
                                              { noteOn (7, 60) }, 48000 });

    const auto times = onTimes (out);
    ASSERT_EQ (times.size(), 32u);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ (times[i], 7 + 1500 * (juce::int64) i);
}

TEST (StepEngineTiming, EventOffsetsStayInsideTheBlock)
{
    // Fractional hit lengths (tempo 97) put some events half a sample before a block's end.
    Scenario scenario { [] (EngineRig& rig)
                        {
                            rig.playHead.info.setBpm (97.0);
                            rig.editPattern ([] (SequenceState& p)
                            {
                                for (auto& s : p.steps) { s.shapeValue = 7; s.applyShapeDefaults(); }
                                p.globalSwing = 17;
                            });
                        },
                        { noteOn (3, 60) }, 200000 };
    runWithEveryBlockSize (scenario); // the rig checks 0 <= offset < block length for every event
}

TEST (StepEngineTiming, AStepPulledBeforeItsSlotByANegativeDelayStillPlaysItsOwnSlot)
{
    // Four one-hit steps a quarter apart, gates 50; step 1 starts 100 ticks (2500 samples)
    // early and step 2 has two hits. Step 1 moves on before step 0's slot has ended: it
    // keeps its whole gate, and the steps after it keep their places on the grid.
    const auto out = runWithEveryBlockSize ({ [] (EngineRig& rig)
                                              {
                                                  rig.model.parameters.mode.set (performMode);
                                                  rig.editPattern ([] (SequenceState& p)
                                                  {
                                                      for (int i = 0; i < 4; ++i)
                                                      {
                                                          auto& s = p.steps[(size_t) i];
                                                          s.shapeValue = i == 2 ? 2 : 1;
                                                          s.applyShapeDefaults();
                                                          s.gateVec.fill (50);
                                                      }
                                                      p.steps[1].delay = -100.0f;
                                                      p.blendInputVelocity = false;
                                                  });
                                              },
                                              { noteOn (0, 60) }, 120000 });

    const std::vector<juce::int64> ons { 0, 21500, 48000, 60000, 72000, 96000, 117500 };
    EXPECT_EQ (onTimes (out), ons);

    std::vector<juce::int64> offs;
    for (const auto& e : noteOffs (out))
        if (e.note == 60)
            offs.push_back (e.time);
    const std::vector<juce::int64> expectedOffs { 12000, 33500, 54000, 66000, 84000, 108000 };
    EXPECT_EQ (offs, expectedOffs);
}
