/*
 * Drives a step engine through rig.run, which takes timed events, a length in samples and a block
 * size, then reads the outcome from the returned events or from the engine and the model. Times
 * are absolute and carry on from run to run on the same rig: after a run of 512 the next one
 * starts at sample 512, so later input is timed from there. Parameters, pattern and play head are
 * changed between runs and show their effect in the next one.
 */
#include "EngineRig.h"
#include <gtest/gtest.h>

// Tempo, step length, host transport, the stop countdown, pedal, pitch wheel and the
// blocks in which no branch plays.

TEST (StepEngineTransport, StepLengthFollowsTempoMultiplierAndDenominator)
{
    struct Case { int multiplier; int timeSigIdx; double expected; };
    // The first two numbers are choices, not factors: multiplier 0 runs at half tempo and so
    // doubles the step from 24000 to 48000 samples, and time signature choice 4 halves it to
    // 12000.
    for (const auto& c : { Case { 1, 0, 24000.0 }, Case { 0, 0, 48000.0 }, Case { 1, 4, 12000.0 } })
    {
        EngineRig rig;
        rig.model.parameters.tempoMultiplier.set (c.multiplier);
        rig.editPattern ([&] (SequenceState& p) { p.timeSigIdx = c.timeSigIdx; });
        rig.run ({}, 512, 512);
        EXPECT_DOUBLE_EQ (rig.engine.getSamplesPerStep(), c.expected);
    }
}

TEST (StepEngineTransport, CountdownLimitFollowsBlockLengthAndTempo)
{
    struct Case { double bpm; int block; int expected; };
    // The limit counts blocks, so at 120 bpm 100 blocks of 512 and 200 of 256 are the same 51200
    // samples; at 60 bpm the wait doubles to 102400.
    for (const auto& c : { Case { 120.0, 512, 100 }, Case { 120.0, 256, 200 }, Case { 60.0, 512, 200 } })
    {
        EngineRig rig;
        rig.playHead.info.setBpm (c.bpm);
        rig.run ({}, c.block, c.block);
        EXPECT_EQ (rig.engine.getStopCountdownLimit(), c.expected);
    }
}

TEST (StepEngineTransport, TransportStartSwitchesToDawUnlessShapeHold)
{
    for (int mode : { performMode, shapeHoldMode })
    {
        EngineRig rig;
        rig.model.parameters.mode.set (mode);
        rig.editPattern ([] (SequenceState& p) { p.steps[0].shapeValue = 0; });
        // Step 3 is neither expected result, so 0 or 1 afterwards shows that the start moved the
        // position. DAW mode goes to step 0 although it is empty.
        rig.model.currentStep = 3;
        rig.run ({}, 512, 512);

        rig.playHead.info.setIsPlaying (true);
        const auto out = rig.run ({}, 512, 512);

        if (mode == performMode)
        {
            EXPECT_EQ (rig.model.parameters.mode->getIndex(), (int) dawMode);
            EXPECT_EQ (rig.model.currentStep.load(), 0);
            // DAW with no key: the block's output is the 128 note-offs at sample 0.
            ASSERT_EQ (noteOffs (out).size(), 128u);
            EXPECT_EQ (noteOffs (out).front().time, 512);
        }
        else
        {
            EXPECT_EQ (rig.model.parameters.mode->getIndex(), (int) shapeHoldMode);
            EXPECT_EQ (rig.model.currentStep.load(), 1); // the first non-empty step
        }
    }
}

TEST (StepEngineTransport, StopDuringDawCountdownEndsTheRunAtTheNextFreeBlock)
{
    EngineRig rig;
    rig.playHead.info.setIsPlaying (true);
    rig.run ({}, 512, 512);
    ASSERT_EQ (rig.model.parameters.mode->getIndex(), (int) dawMode);

    rig.run ({ noteOn (1000, 60) }, 2048, 512);
    // The key has been down for most of four blocks and the count is still 0: it does not advance
    // while a key is held. With no countdown running it reads -1.
    ASSERT_EQ (rig.engine.getStopCountdown(), 0);

    rig.playHead.info.setIsPlaying (false);
    rig.run ({}, 512, 512);
    EXPECT_EQ (rig.model.parameters.mode->getIndex(), (int) dawMode); // the key is still down

    rig.run ({ noteOff (rig.elapsed, 60) }, 512, 512);
    rig.run ({}, 512, 512);
    EXPECT_EQ (rig.model.parameters.mode->getIndex(), (int) performMode);
    EXPECT_EQ (rig.engine.getStopCountdown(), -1);
}

TEST (StepEngineTransport, CountdownEndsWhenTheLimitDropsBelowTheCount)
{
    EngineRig rig;
    rig.model.parameters.mode.set (dawMode);
    rig.run ({ noteOn (0, 60), noteOff (100, 60) }, 512 * 60, 512); // count 59 of 100
    // The count has to be past 50 here; a lower one could still meet the new limit exactly, and
    // the test would not cover a limit already left behind.
    ASSERT_GT (rig.engine.getStopCountdown(), 50);

    rig.playHead.info.setBpm (240.0); // the limit becomes 50: passed, not met
    rig.run ({}, 512, 512);
    EXPECT_EQ (rig.engine.getStopCountdown(), -1);
}

TEST (StepEngineTransport, PitchWheelIsRepeatedUntilCentred)
{
    EngineRig rig;
    rig.run ({ { 10, juce::MidiMessage::pitchWheel (1, 10000) } }, 512, 512);
    // This run has no input and spans two blocks, so both wheel messages are the engine's own
    // repeats, one at the start of each block.
    auto out = rig.run ({}, 1024, 512);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].time, 512);
    EXPECT_EQ (out[0].message.getPitchWheelValue(), 10000);
    EXPECT_EQ (out[1].time, 1024);

    rig.run ({ { rig.elapsed, juce::MidiMessage::pitchWheel (1, 8192) } }, 512, 512);
    out = rig.run ({}, 1024, 512);
    EXPECT_TRUE (out.empty());
}

TEST (StepEngineTransport, StandaloneAlwaysPlaysAtTheInternalTempo)
{
    EngineRig rig;
    rig.engine.setRunsStandalone (true);
    rig.playHeadToUse = nullptr;
    // The pattern asks for the host's tempo and there is no play head, yet the standalone engine
    // must take the 60 bpm stored here.
    rig.editPattern ([] (SequenceState& p) { p.tempoSource = hostTempo; p.internalTempo = 60.0; });
    rig.run ({}, 512, 512);
    EXPECT_EQ (rig.engine.getPlayingState().tempoSource, (int) internalTempoSource);
    EXPECT_DOUBLE_EQ (rig.model.currentTempo.load(), 60.0);
    EXPECT_DOUBLE_EQ (rig.engine.getSamplesPerStep(), 48000.0);
}

TEST (StepEngineTransport, SustainPedalTogglesBypassOrKeyRange)
{
    for (int pedalMode : { 1, 2 })
    {
        EngineRig rig;
        rig.editPattern ([&] (SequenceState& p) { p.sustainPedalMode = pedalMode; });
        rig.run ({}, 512, 512);
        // Press and release come in one block and the flag is still set afterwards, so the press
        // alone toggles it.
        const auto out = rig.run ({ { 600, juce::MidiMessage::controllerEvent (1, 64, 127) },
                                    { 700, juce::MidiMessage::controllerEvent (1, 64, 0) } }, 512, 512);
        EXPECT_EQ (rig.model.parameters.sequencerBypass->get(), pedalMode == 1);
        EXPECT_EQ (rig.model.keyRangeOff.load(), pedalMode == 2);
        if (pedalMode == 2)
            EXPECT_TRUE (out.empty()) << "pedal messages are dropped while a branch plays";
    }
}

//==============================================================================
// Blocks in which no branch plays (mended faults).

TEST (StepEngineTransport, BypassPassesTheInputUnchangedAndReleasesHeldNotes)
{
    EngineRig rig;
    rig.run ({ noteOn (0, 60) }, 1024, 512);
    // Key 60 is still down and gets no note-off from the input, so the sweep is what ends it.
    rig.model.parameters.sequencerBypass.set (true);

    const auto out = rig.run ({ noteOn (1100, 64), { 1200, juce::MidiMessage::controllerEvent (1, 7, 99) } }, 512, 512);
    // The input stays, the held note's sweep (36..84 at its last offset) is added.
    int inputs = 0, sweep = 0;
    for (const auto& e : out)
    {
        if (e.message.isNoteOn() && e.message.getNoteNumber() == 64) ++inputs;
        if (e.message.isController()) ++inputs;
        if (e.message.isNoteOff()) ++sweep;
    }
    EXPECT_EQ (inputs, 2);
    EXPECT_EQ (sweep, 49);
    EXPECT_TRUE (rig.model.heldNotes.isEmpty());
}

TEST (StepEngineTransport, NoHostTempoOrAnEmptyBlockIsHarmless)
{
    EngineRig rig;
    rig.run ({ noteOn (0, 60) }, 1024, 512);
    // An empty optional means that the host reports no tempo, which leaves nothing to work out a
    // block count from.
    rig.playHead.info.setBpm ({});
    const auto out = rig.run ({ noteOn (1100, 64) }, 512, 512);
    EXPECT_EQ (rig.engine.getStopCountdownLimit(), std::numeric_limits<int>::max());
    EXPECT_EQ (noteOns (out).size(), 1u); // the input passes
    EXPECT_TRUE (rig.model.heldNotes.isEmpty());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90), 0);
    rig.engine.processBlock (midi, 0, &rig.playHead);
    EXPECT_EQ (midi.getNumEvents(), 1);

    EngineRig unprepared;
    unprepared.model.sampleRate = 0.0;
    EXPECT_TRUE (unprepared.run ({ noteOn (0, 60) }, 2048, 512).size() <= 1u);
}
