#include "EngineRig.h"
#include <gtest/gtest.h>
#include <array>

// Play modes, the input rules and the releases, from the worked examples.

namespace
{
    std::vector<int> notesAt (const std::vector<NoteEvent>& events)
    {
        std::vector<int> notes;
        for (const auto& e : events)
            notes.push_back (e.note);
        return notes;
    }

    std::vector<juce::int64> timesOf (const std::vector<NoteEvent>& events)
    {
        std::vector<juce::int64> times;
        for (const auto& e : events)
            times.push_back (e.time);
        return times;
    }

    // Sixteen one-hit steps of 24000 samples: one hit per step.
    void oneHitSteps (EngineRig& rig)
    {
        rig.editPattern ([] (SequenceState& p)
        {
            for (auto& s : p.steps) { s.shapeValue = 1; s.applyShapeDefaults(); }
            p.blendInputVelocity = false;
        });
    }
}

TEST (StepEngineModes, KeyRangeDecidesWhichNotesDrive)
{
    for (bool rangeOff : { false, true })
    {
        EngineRig rig;
        rig.editPattern ([] (SequenceState& p) { p.lowKey = 36; p.highKey = 48; });
        rig.model.keyRangeOff = rangeOff;
        const auto out = rig.run ({ noteOn (10, 60) }, 4096, 512);

        const auto ons = noteOns (out);
        ASSERT_EQ (ons.size(), 1u);
        if (rangeOff)
        {
            EXPECT_NE (ons[0].velocity, 100) << "the pattern's hit, not the key";
            EXPECT_EQ (rig.model.heldNotes.size(), 1);
        }
        else
        {
            EXPECT_EQ (ons[0].velocity, 100) << "passed through unchanged";
            EXPECT_EQ (rig.model.passThroughNotes.size(), 1);
            EXPECT_TRUE (rig.model.heldNotes.isEmpty());
        }
    }
}

TEST (StepEngineModes, WithoutCollectingSecondKeyPassesAndFirstReleaseEndsTheRun)
{
    EngineRig rig;
    oneHitSteps (rig);
    rig.editPattern ([] (SequenceState& p) { p.collectAllNotes = false; });
    const auto out = rig.run ({ noteOn (0, 60), noteOn (1000, 64), noteOff (30000, 60) }, 60000, 512);

    // Step 0 at 0 for note 60, the passed key 64 at 1000, step 1 at 24000; nothing after release.
    const std::vector<NoteEvent> expected { { 0, 60, 75 }, { 1000, 64, 100 }, { 24000, 60, 75 } };
    EXPECT_EQ (noteOns (out), expected);
    EXPECT_EQ (rig.model.currentStep.load(), 0);
    EXPECT_EQ (rig.model.passThroughNotes.size(), 1);
}

TEST (StepEngineModes, PerformRestartsFromStepZeroOnEveryPress)
{
    EngineRig rig;
    rig.editPattern ([] (SequenceState& p) { p.blendInputVelocity = false; });
    // Default pattern: shapes 1, 2, 3, 4. Hold through step 1, release, press again.
    const auto out = rig.run ({ noteOn (0, 60), noteOff (30000, 60), noteOn (40000, 60) }, 50000, 256);
    const std::vector<juce::int64> expected { 0, 24000, 40000 };
    EXPECT_EQ (timesOf (noteOns (out)), expected);
}

TEST (StepEngineModes, ArpeggiatorTakesKeysInTurnAndANewKeyJoinsAtTheEnd)
{
    const auto out = runWithEveryBlockSize ({ [] (EngineRig& rig) { oneHitSteps (rig); rig.model.parameters.arp.set (true); },
                                              { noteOn (0, 60), noteOn (0, 64), noteOn (0, 67), noteOn (60000, 70) },
                                              24000 * 8 });
    const std::vector<int> expected { 60, 64, 67, 70, 60, 64, 67, 70 }; // 70 arrives before the fourth hit
    EXPECT_EQ (notesAt (noteOns (out)), expected);
}

TEST (StepEngineModes, TransposedOutOfRangeSendsNoNoteButStillSweeps)
{
    const auto out = runWithEveryBlockSize ({ [] (EngineRig& rig) { oneHitSteps (rig); rig.model.parameters.globalTranspose.set (12); },
                                              { noteOn (0, 100), noteOn (0, 120) }, 24000 });

    std::vector<int> ons = notesAt (noteOns (out));
    EXPECT_EQ (ons, std::vector<int> { 112 });

    // The sweep of 120 covers 96..127; 100's covers 76..124.
    std::set<int> swept;
    for (const auto& off : noteOffs (out))
        if (off.time == 12000)
            swept.insert (off.note);
    EXPECT_EQ (*swept.begin(), 76);
    EXPECT_EQ (*swept.rbegin(), 127);
}

TEST (StepEngineModes, SweepSparesNotesPassingThrough)
{
    EngineRig rig;
    oneHitSteps (rig);
    rig.editPattern ([] (SequenceState& p) { p.lowKey = 60; p.highKey = 60; });
    const auto out = rig.run ({ noteOn (0, 60), noteOn (10, 55) }, 24000, 512);
    for (const auto& off : noteOffs (out))
        EXPECT_NE (off.note, 55);
}

TEST (StepEngineModes, BlendedVelocityIsTheMeanOfKeyAndStep)
{
    EngineRig rig;
    oneHitSteps (rig);
    rig.editPattern ([] (SequenceState& p) { p.blendInputVelocity = true; });
    const auto out = rig.run ({ noteOn (0, 60, 127) }, 512, 512);
    ASSERT_EQ (noteOns (out).size(), 1u);
    EXPECT_EQ (noteOns (out)[0].velocity, 101);
}

TEST (StepEngineModes, ShapeHoldPlaysTheSameForEveryBlockSize)
{
    const auto out = runWithEveryBlockSize ({ [] (EngineRig& rig)
                                              {
                                                  rig.model.parameters.mode.set (shapeHoldMode);
                                                  rig.editPattern ([] (SequenceState& p)
                                                  {
                                                      for (auto& s : p.steps) s.shapeValue = 0;
                                                      p.steps[0].shapeValue = 3;
                                                      p.steps[2].shapeValue = 2;
                                                      p.globalSwing = 25;
                                                  });
                                              },
                                              { noteOn (30, 60), noteOff (47000, 60), noteOn (50000, 62),
                                                noteOff (90000, 62), noteOn (91000, 64) },
                                              120000 });
    // Step 0 (hits 8000 apart, hit 1 swung 666.7 late), then step 2 (12000 apart, hit 1
    // 1000 late), then step 0 again.
    const std::vector<juce::int64> expected { 30, 8697, 16030, 24030, 32697, 40030,
                                              50000, 63000, 74000, 87000, 91000, 99667, 107000, 115000 };
    EXPECT_EQ (timesOf (noteOns (out)), expected);
}

TEST (StepEngineModes, ShapeHoldRepeatsOneStepAndMovesOnWithEachPress)
{
    EngineRig rig;
    rig.model.parameters.mode.set (shapeHoldMode);
    rig.editPattern ([] (SequenceState& p)
    {
        for (auto& s : p.steps) s.shapeValue = 0;
        p.steps[0].shapeValue = 3;
        p.steps[2].shapeValue = 2;
        p.globalSwing = 0;
    });

    // First press: step 0's three hits of 8000 samples, repeated (0, 8000, ... 40000).
    auto out = rig.run ({ noteOn (0, 60), noteOff (47000, 60) }, 48000, 333);
    EXPECT_EQ (timesOf (noteOns (out)), (std::vector<juce::int64> { 0, 8000, 16000, 24000, 32000, 40000 }));
    EXPECT_EQ (rig.model.currentStep.load(), 2);

    // Second press: step 2's two hits of 12000 samples.
    out = rig.run ({ noteOn (48000, 62), noteOff (48000 + 30000, 62) }, 48000, 333);
    EXPECT_EQ (timesOf (noteOns (out)), (std::vector<juce::int64> { 48000, 60000, 72000 }));
    EXPECT_EQ (rig.model.currentStep.load(), 0);
}

TEST (StepEngineModes, DawKeyDuringCountdownKeepsTimeAndAfterItRestarts)
{
    EngineRig rig;
    oneHitSteps (rig);
    rig.model.parameters.mode.set (dawMode);

    // Released at 5000: the run goes on; a key at 30000 joins in time (step 1 at 24000,
    // step 2 at 48000).
    auto out = rig.run ({ noteOn (0, 60), noteOff (5000, 60), noteOn (30000, 62) }, 50000, 512);
    EXPECT_EQ (timesOf (noteOns (out)), (std::vector<juce::int64> { 0, 48000 }));

    // After release the countdown (100 blocks of 512 at 120 bpm) ends the run ...
    out = rig.run ({ noteOff (50000, 62) }, 512 * 120, 512);
    EXPECT_EQ (rig.engine.getStopCountdown(), -1);
    EXPECT_EQ (rig.model.currentStep.load(), 0);

    // ... and the next key starts again from its own block.
    const juce::int64 start = rig.elapsed + 100;
    out = rig.run ({ noteOn (start, 60) }, 1024, 512);
    EXPECT_EQ (timesOf (noteOns (out)), (std::vector<juce::int64> { start }));
}

TEST (StepEngineModes, PreviewPlaysTheShapeForNote60AndEndsItself)
{
    for (const auto& blockSizes : blockSizeVariants())
    {
        EngineRig rig;
        rig.model.previewRequest = 2;
        const auto out = rig.run ({}, 48000, blockSizes);

        // Two hits of 12000 samples for note 60 (the preview's own velocity blended in).
        EXPECT_EQ (timesOf (noteOns (out)), (std::vector<juce::int64> { 0, 12000 }));
        for (const auto& on : noteOns (out))
            EXPECT_EQ (on.note, 60);
        EXPECT_EQ (rig.model.previewRequest.load(), -1);
        EXPECT_FALSE (rig.engine.isPreviewRunning());
        EXPECT_TRUE (rig.model.heldNotes.isEmpty());
        EXPECT_EQ (rig.engine.getPlayingState().previewStep.shapeValue, 0);
    }
}

TEST (StepEngineModes, PreviewWaitsWhileAKeyIsHeld)
{
    EngineRig rig;
    rig.run ({ noteOn (0, 64) }, 512, 512);
    rig.model.previewRequest = 3;
    rig.run ({}, 2048, 512);
    EXPECT_FALSE (rig.engine.isPreviewRunning());
    rig.run ({ noteOff (2560, 64) }, 512, 512);
    rig.run ({}, 512, 512);
    EXPECT_TRUE (rig.engine.isPreviewRunning());
}

//==============================================================================
// Mended faults.

TEST (StepEngineModes, PerformPressStartsAtStepZeroWhereverShapeHoldLeftTheStep)
{
    // Default pattern: steps 0..3 with 1, 2, 3 and 4 hits. Each SHAPE HOLD press moves
    // the step on; the PERFORM press after it still plays steps 0, 1, 2, 3 in time.
    std::vector<juce::int64> reference;
    for (int holdPresses : { 0, 1, 2, 3, 5 })
    {
        SCOPED_TRACE (holdPresses);
        EngineRig rig;
        rig.editPattern ([] (SequenceState& p) { p.blendInputVelocity = false; });
        rig.model.parameters.mode.set (shapeHoldMode);
        for (int i = 0; i < holdPresses; ++i)
            rig.run ({ noteOn (rig.elapsed, 60), noteOff (rig.elapsed + 1000, 60) }, 2048, 512);
        if (holdPresses > 0)
            EXPECT_EQ (rig.model.currentStep.load(), holdPresses % 4);

        rig.model.parameters.mode.set (performMode);
        const juce::int64 press = rig.elapsed + 100;
        const auto out = rig.run ({ noteOn (press, 60) }, 4 * 24000, 512);

        std::vector<juce::int64> times;
        for (auto t : timesOf (noteOns (out)))
            times.push_back (t - press);
        ASSERT_EQ (times.size(), 10u);
        if (reference.empty())
            reference = times;
        EXPECT_EQ (times, reference);
        EXPECT_EQ (times[1], 24000); // step 1 follows one step after the press
    }
}

TEST (StepEngineModes, RangeChangeWhileKeysAreDownLeavesNoStuckNotes)
{
    EngineRig rig;
    rig.editPattern ([] (SequenceState& p) { p.lowKey = 36; p.highKey = 72; });
    rig.run ({ noteOn (0, 60), noteOn (0, 80) }, 1024, 512); // 60 drives, 80 passes

    rig.editPattern ([] (SequenceState& p) { p.lowKey = 70; p.highKey = 90; });
    rig.run ({}, 48000, 512); // adopted between hits
    ASSERT_EQ (rig.engine.getPlayingState().lowKey, 70);

    rig.run ({ noteOff (rig.elapsed, 60), noteOff (rig.elapsed, 80) }, 512, 512);
    EXPECT_TRUE (rig.model.heldNotes.isEmpty());
    EXPECT_TRUE (rig.model.passThroughNotes.isEmpty());
}

TEST (StepEngineModes, EmptyCycleStillReleasesKeys)
{
    EngineRig rig;
    rig.run ({ noteOn (0, 60) }, 512, 512);
    rig.editPattern ([] (SequenceState& p) { for (auto& s : p.steps) s.shapeValue = 0; });
    rig.run ({}, 48000, 512);
    ASSERT_EQ (rig.engine.getPlayingState().steps[0].shapeValue, 0);

    const auto out = rig.run ({ noteOff (rig.elapsed + 5, 60) }, 512, 512);
    EXPECT_TRUE (rig.model.heldNotes.isEmpty());
    ASSERT_EQ (out.size(), 1u);
    EXPECT_TRUE (out[0].message.isNoteOff()); // the block's MIDI passes as it came
}

TEST (StepEngineModes, CycleNeverReachesPastSixteenSteps)
{
    EngineRig rig;
    oneHitSteps (rig);
    // Four bars of 7/8 published before the bars come down: 28 steps.
    rig.editPattern ([] (SequenceState& p) { p.noOfBarsIdx = 3; p.timeSigIdx = 5; });
    const auto out = rig.run ({ noteOn (0, 60) }, 12000 * 20, 512);
    EXPECT_EQ (rig.model.timeSigNumerator.load(), 7);
    EXPECT_EQ (rig.engine.getCycleLength(), 16);
    EXPECT_EQ (rig.model.currentStep.load(), 4);
    EXPECT_EQ (noteOns (out).size(), 20u);
}

TEST (StepEngineModes, RandomStepsAreRedrawnAfterTheyPlayAndTheLastStepIsSelected)
{
    EngineRig rig;
    std::vector<int> redrawn;
    rig.engine.setRandomStepPlayed ([&] (SequenceState&, int index) { redrawn.push_back (index); });
    rig.editPattern ([] (SequenceState& p)
    {
        p.steps[1].isRandom = true;
        p.selectLastPlayedStep = true;
    });
    rig.model.sequenceTabShown = true;

    // Steps 0 and 1 play (0..48000), the key goes up during step 2.
    rig.run ({ noteOn (0, 60), noteOff (50000, 60) }, 60000, 512);
    EXPECT_EQ (redrawn, std::vector<int> { 1 });
    EXPECT_EQ (rig.model.channel.working.selectedStep, -1) << "the audio thread never writes the working pattern";
    EXPECT_EQ (rig.model.channel.takePosted().selection, 2) << "it posts the step for the message thread";
    EXPECT_EQ (rig.model.channel.working.selectedStep, 2);
    EXPECT_EQ (rig.model.currentStep.load(), 0);
}

TEST (StepEngineModes, AnEditReachesARunningPatternAtTheNextStep)
{
    EngineRig rig;
    rig.editPattern ([] (SequenceState& p)
    {
        for (auto& s : p.steps) { s.shapeValue = 1; s.gateVec[0] = 100; }
        p.blendInputVelocity = false;
    });
    rig.run ({ noteOn (0, 60) }, 30000, 4096);
    rig.editPattern ([] (SequenceState& p) { p.steps[2].shapeValue = 2; p.steps[2].applyShapeDefaults(); });
    const auto out = rig.run ({}, 40000, 4096);
    EXPECT_EQ (timesOf (noteOns (out)), (std::vector<juce::int64> { 48000, 60000 }));
}

TEST (StepEngineModes, DawKeepsTimeAcrossPressesForEveryBlockSize)
{
    const auto out = runWithEveryBlockSize ({ [] (EngineRig& rig)
                                              {
                                                  oneHitSteps (rig);
                                                  rig.model.parameters.mode.set (dawMode);
                                              },
                                              { noteOn (250, 60), noteOn (30000, 64), noteOff (40000, 60) },
                                              100000 });

    // Steps every 24000 samples from the first press; the second key joins without a
    // restart and plays on alone once the first is up.
    const std::vector<NoteEvent> expected { { 250, 60, 75 }, { 24250, 60, 75 }, { 48250, 64, 75 },
                                            { 72250, 64, 75 }, { 96250, 64, 75 } };
    EXPECT_EQ (noteOns (out), expected);
}

TEST (StepEngineModes, BypassGoingOffWithKeysDownEndsTheirSoundAndPlaysThePatternForThem)
{
    // Keys pressed while bypassed go out as they came; when the bypass goes off (between
    // blocks, as a host or the pedal sets it) the raw notes end at once and the keys drive
    // the pattern as a fresh press. With the pedal toggling it in a block, the same.
    for (bool byPedal : { false, true })
    {
        SCOPED_TRACE (byPedal ? "pedal" : "parameter");
        EngineRig rig;
        oneHitSteps (rig);
        rig.editPattern ([] (SequenceState& p) { p.sustainPedalMode = 1; });
        rig.model.parameters.sequencerBypass.set (true);
        const auto raw = rig.run ({ noteOn (100, 60), noteOn (200, 64) }, 1024, 512);
        ASSERT_EQ (noteOns (raw).size(), 2u) << "bypassed keys pass unchanged";

        std::vector<TimedEvent> input;
        if (byPedal)
            input.push_back ({ 1024, juce::MidiMessage::controllerEvent (1, 64, 127) });
        else
            rig.model.parameters.sequencerBypass.set (false);
        const auto out = rig.run (input, 48000, 512);

        const auto offs = noteOffs (out);
        for (int note : { 60, 64 })
            EXPECT_TRUE (std::any_of (offs.begin(), offs.end(), [note] (const NoteEvent& e) { return e.time == 1024 && e.note == note; }))
                << "raw note " << note << " should end at once";
        EXPECT_EQ (timesOf (noteOns (out)), (std::vector<juce::int64> { 1024, 1024, 25024, 25024 }));
        EXPECT_EQ (notesAt (noteOns (out)), (std::vector<int> { 60, 64, 60, 64 }));
    }
}

TEST (StepEngineModes, ANewModeTakesTheKeysAsTheyArrivedAndTheTransportStillForgetsThem)
{
    // An out-of-range key and a driving one held through a mode change: both are taken as
    // pressed again (the range key passes again, the other drives). A transport start
    // switching to DAW itself forgets the keys, as before.
    EngineRig rig;
    oneHitSteps (rig);
    rig.editPattern ([] (SequenceState& p) { p.lowKey = 48; p.highKey = 72; p.followTransport = true; });
    rig.run ({ noteOn (0, 60), noteOn (10, 30) }, 1024, 512);

    rig.model.parameters.mode.set (shapeHoldMode);
    const auto out = rig.run ({}, 1024, 512);
    auto notes = notesAt (noteOns (out));
    std::sort (notes.begin(), notes.end());
    EXPECT_EQ (notes, (std::vector<int> { 30, 60 })) << "the range key passes again; the other plays the hit";
    EXPECT_EQ (rig.model.passThroughNotes.size(), 1);
    EXPECT_EQ (rig.model.heldNotes.size(), 1);

    rig.model.parameters.mode.set (performMode);
    rig.run ({}, 1024, 512);
    rig.playHead.info.setIsPlaying (true);
    rig.run ({}, 1024, 512);
    EXPECT_EQ (rig.model.parameters.mode->getIndex(), dawMode);
    EXPECT_TRUE (rig.model.heldNotes.isEmpty());
    const auto later = rig.run ({}, 48000, 512);
    EXPECT_TRUE (noteOns (later).empty()) << "keys the transport forgot play only when pressed again";
}

TEST (StepEngineModes, SameKeyOnTwoChannelsLeavesWithItsOwnRelease)
{
    // Channel 2's release ends channel 2's entry, not channel 1's: after both releases,
    // landing in the middle of hits, nothing the pattern started still sounds.
    EngineRig rig;
    const auto out = rig.run ({ noteOn (0, 60, 100, 1), noteOn (100, 60, 100, 2), noteOff (30000, 60, 2), noteOff (56100, 60, 1) },
                              120000, 512);

    std::array<bool, 16 * 128> on {};
    for (const auto& e : out)
    {
        const auto& m = e.message;
        if (m.isNoteOn())
            EXPECT_FALSE (m.getChannel() == 2 && e.time >= 30000) << "channel 2 played on after its release at " << e.time;
        if (m.isNoteOn() || m.isNoteOff())
            on[(size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber())] = m.isNoteOn();
    }
    for (size_t i = 0; i < on.size(); ++i)
        EXPECT_FALSE (on[i]) << "channel " << i / 128 + 1 << " note " << i % 128 << " still on";
    EXPECT_TRUE (rig.model.heldNotes.isEmpty());
}

TEST (StepEngineModes, KeysOfOneNumberOnTwoChannelsAreToldApartWhereverTheyAreKept)
{
    // Note 60 on channels 1 and 2, each kept (held, or passed through) by its own channel:
    // what one channel's key does never takes or spares the other's entry.
    struct Case
    {
        const char* name;
        std::function<void (EngineRig&)> play;
    };
    const Case cases[] {
        { "a release on channel 2 while bypassed leaves channel 1's key passing through",
          [] (EngineRig& rig)
          {
              // Key range 48..59: 52 drives, 60 on channel 1 passes through.
              rig.editPattern ([] (SequenceState& p) { p.lowKey = 48; p.highKey = 59; });
              rig.run ({ noteOn (0, 52), noteOn (0, 60) }, 4096, 512);
              ASSERT_EQ (rig.model.passThroughNotes.size(), 1);
              rig.model.parameters.sequencerBypass.set (true);
              rig.run ({ noteOn (4200, 60, 100, 2), noteOff (6000, 60, 2) }, 4096, 512);
              EXPECT_EQ (rig.model.passThroughNotes.size(), 1) << "channel 1's key 60, still held, left the pass-through list";
          } },
        { "a sweep on channel 2 ends the pattern's 60 there while channel 1's 60 passes through",
          [] (EngineRig& rig)
          {
              // 52 on channel 2 drives, transposed up to 60; 60 on channel 1 passes through.
              rig.editPattern ([] (SequenceState& p) { p.lowKey = 48; p.highKey = 59; });
              rig.model.parameters.globalTranspose.set (8);
              const auto out = rig.run ({ noteOn (0, 52, 100, 2), noteOn (0, 60, 100, 1) }, 24000, 512);
              bool ended = false;
              for (const auto& e : out)
                  ended = ended || (e.message.isNoteOff() && e.message.getChannel() == 2 && e.message.getNoteNumber() == 60 && e.time == 12000);
              EXPECT_TRUE (ended) << "the first hit's note 60 on channel 2 did not end at its gate";
          } },
        { "a release on channel 2 of a key passed on leaves channel 1's key driving",
          [] (EngineRig& rig)
          {
              // Only the first key drives: 60 on channel 2 comes second and passes through.
              rig.editPattern ([] (SequenceState& p) { p.collectAllNotes = false; });
              const auto out = rig.run ({ noteOn (0, 60, 100, 1), noteOn (100, 60, 100, 2), noteOff (30000, 60, 2) }, 48000, 512);
              EXPECT_EQ (rig.model.heldNotes.size(), 1);
              bool playedOn = false;
              for (const auto& e : out)
                  playedOn = playedOn || (e.message.isNoteOn() && e.message.getChannel() == 1 && e.time > 30000);
              EXPECT_TRUE (playedOn) << "channel 1's key stopped driving the pattern";
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig rig;
        c.play (rig);
    }
}
