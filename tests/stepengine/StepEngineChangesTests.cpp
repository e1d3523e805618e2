#include "EngineRig.h"
#include "support/NoteWatch.h"
#include <gtest/gtest.h>

// What a running pattern does when what it plays changes under held keys: a time signature
// that shortens the cycle while a hit sounds, and a pattern emptied and filled again.

namespace
{
    constexpr int stepSamples = 24000; // 120 bpm, 48 kHz, a quarter note
    const std::vector<int> chord { 48, 55, 60, 63 };
    constexpr int passedVelocity = 1; // the keys' own: no hit of the pattern has it

    std::vector<TimedEvent> pressChord (juce::int64 at)
    {
        std::vector<TimedEvent> input;
        for (int note : chord)
            input.push_back (noteOn (at, note, passedVelocity));
        return input;
    }

    /** A run of the rig that applies timed changes before the blocks that start at or after
        them, and watches every block's output with the chord held. */
    struct WatchedRun
    {
        EngineRig& rig;
        std::vector<std::pair<juce::int64, std::function<void()>>> changes;
        NoteWatch::Watcher watcher;
        std::string failure;
        std::vector<TimedEvent> output;

        std::function<bool (juce::int64)> shouldPlay = [] (juce::int64 at) { return at > 2 * stepSamples; };

        std::vector<TimedEvent> play (const std::vector<TimedEvent>& input, juce::int64 total, int blockSize)
        {
            size_t next = 0;
            rig.beforeBlock = [&] (juce::int64 start)
            {
                while (next < changes.size() && changes[next].first <= start)
                    changes[next++].second();
            };
            output.clear();
            while (rig.elapsed < total)
            {
                const auto blockStart = rig.elapsed;
                std::vector<TimedEvent> blockInput;
                for (const auto& e : input)
                    if (e.time >= blockStart && e.time < blockStart + blockSize)
                        blockInput.push_back (e);
                const auto block = rig.run (blockInput, blockSize, blockSize);
                juce::MidiBuffer midi;
                for (const auto& e : block)
                    midi.addEvent (e.message, (int) (e.time - blockStart));

                NoteWatch::Situation now;
                now.longestHit = stepSamples;
                now.longestSilence = 4 * stepSamples;
                now.shouldPlay = shouldPlay (blockStart);
                now.passedVelocity = passedVelocity;
                for (int note : chord)
                    now.keyHeld[(size_t) note] = true;
                const auto problem = watcher.block (midi, blockStart, blockSize, now);
                if (failure.empty() && ! problem.empty())
                    failure = problem;
                output.insert (output.end(), block.begin(), block.end());
            }
            return output;
        }
    };

    void dawWithTransport (EngineRig& rig)
    {
        rig.model.parameters.mode.set (dawMode);
        rig.playHead.info.setIsPlaying (true);
    }

    /** A pattern as the editor's TIME menu leaves it: the signature published with the steps,
        and the one in use set beside it (before or after the publish). */
    void publishTimeSignature (EngineRig& rig, const std::function<void (SequenceState&)>& edit, int index, bool signatureFirst)
    {
        const auto signature = SequenceState::timeSignatures[index];
        auto setInUse = [&]
        {
            rig.model.timeSigNumerator.store (signature.numerator);
            rig.model.timeSigDenominator.store (signature.denominator);
        };
        if (signatureFirst)
            setInUse();
        rig.editPattern ([&] (SequenceState& p) { edit (p); p.timeSigIdx = index; p.limitBarsToTimeSignature(); });
        if (! signatureFirst)
            setInUse();
    }
}

TEST (StepEngineChanges, aShorterTimeSignatureArrivingDuringAHitEndsItAndPlaysTheNewPattern)
{
    // 4/4, one bar, steps 1-3 empty and step 4 one hit at 95 %; the chord held from the
    // start in DAW mode. While step 4's hit sounds, the default pattern arrives in 3/4.
    for (bool signatureFirst : { false, true })
    {
        SCOPED_TRACE (signatureFirst ? "signature in use set before the publish" : "signature in use set after the publish");
        EngineRig rig;
        dawWithTransport (rig);
        rig.editPattern ([] (SequenceState& p)
        {
            for (int i = 0; i < 3; ++i)
                p.steps[(size_t) i].shapeValue = 0;
            p.steps[3].shapeValue = 1;
            p.steps[3].applyShapeDefaults();
            p.steps[3].gateVec[0] = 95;
        });

        const juce::int64 hitStart = 3 * stepSamples + 100;
        const juce::int64 arrival = hitStart + 512;
        WatchedRun run { rig };
        run.changes.push_back ({ arrival, [&] { publishTimeSignature (rig, [] (SequenceState& p) { p = SequenceState(); }, 1, signatureFirst); } });
        const auto out = run.play (pressChord (100), 12 * stepSamples, 512);

        EXPECT_EQ (run.failure, "") << "the pattern stalled";

        // Step 4's hit started, and ended within its gate (and one block).
        bool started = false;
        for (const auto& e : noteOns (out))
            started = started || (e.time == hitStart);
        EXPECT_TRUE (started);
        for (int note : chord)
        {
            bool ended = false;
            for (const auto& e : noteOffs (out))
                ended = ended || (e.note == note && e.time > hitStart && e.time <= hitStart + stepSamples * 95 / 100 + 512);
            EXPECT_TRUE (ended) << "note " << note << " was left on";
        }

        // The 3/4 pattern plays from the step after the hit: within one step of its slot's end.
        bool playedOn = false;
        for (const auto& e : noteOns (out))
            playedOn = playedOn || (e.time >= 4 * stepSamples && e.time < 5 * stepSamples);
        EXPECT_TRUE (playedOn) << "the new pattern did not play within one step";
        EXPECT_EQ (rig.engine.getCycleLength(), 3);
    }
}

TEST (StepEngineChanges, keysHeldThroughAnEmptiedPatternAndModeChangesDriveItWhenItIsFilledAgain)
{
    // DAW mode, chord held: CLEAR ALL, MODE right, MODE left, undo (the pattern back).
    EngineRig rig;
    dawWithTransport (rig);
    const SequenceState full;

    WatchedRun run { rig };
    auto at = [] (double seconds) { return (juce::int64) (seconds * 48000.0) / 512 * 512; };
    run.changes.push_back ({ at (1.0), [&] { rig.editPattern ([] (SequenceState& p)
    {
        for (auto& s : p.steps) s.reset();
        p.noOfBarsIdx = 0;
        p.selectedStep = -1;
    }); rig.model.currentStep.store (-1); } });
    run.changes.push_back ({ at (4.0), [&] { rig.model.parameters.mode.set (performMode); rig.model.currentStep.store (-1); } });
    run.changes.push_back ({ at (5.0), [&] { rig.model.parameters.mode.set (dawMode); rig.model.currentStep.store (-1); } });
    const auto undoAt = at (6.0);
    run.changes.push_back ({ undoAt, [&] { rig.editPattern ([&] (SequenceState& p) { p = full; }); run.watcher.restartSilence (undoAt); } });

    run.shouldPlay = [&] (juce::int64 t) { return (t > 2 * stepSamples && t < at (1.0)) || t > undoAt + 2 * stepSamples; };
    const auto out = run.play (pressChord (100), 10 * 48000, 512);

    // Something plays again after the undo, and for each held key.
    std::vector<int> played;
    for (const auto& e : noteOns (out))
        if (e.time > undoAt)
            played.push_back (e.note);
    for (int note : chord)
        EXPECT_NE (std::find (played.begin(), played.end(), note), played.end()) << "key " << note << " no longer drives the pattern";

    // Nothing sent is ended on the very sample it began.
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].message.isNoteOn())
            for (size_t j = i + 1; j < out.size() && out[j].time == out[i].time; ++j)
                EXPECT_FALSE (out[j].message.isNoteOff() && out[j].message.getNoteNumber() == out[i].message.getNoteNumber()
                              && out[j].message.getChannel() == out[i].message.getChannel())
                    << "note " << out[i].message.getNoteNumber() << " on and off at " << out[i].time;

    EXPECT_EQ (run.failure, "");
}

TEST (StepEngineChanges, anotherStepLengthTakenBetweenTwoHitsTimesTheNewPatternInItsOwnSteps)
{
    // PERFORM, the chord held from sample 0. The pattern in play has only step 0 filled (one
    // hit, gate 100), so the new one, published while that hit sounds, is taken at the
    // step's end, in the middle of a block. The new pattern has only step 0 filled too: two
    // hits, the first tied, delayed 60 ticks (1500 samples). Its step 0 is due after the
    // rest of its cycle, in its own step length, and sounds no longer than its own step.
    struct Case
    {
        const char* name;
        int from, to;               // time signature indices
        juce::int64 firstHit;       // the new pattern's step 0
        juce::int64 cycle;          // the new pattern's cycle, in samples
    };
    const Case cases[] {
        { "11/8 to 3/4", 8, 1, 12000 + 2 * 24000 + 1500, 3 * 24000 },
        { "3/4 to 11/8", 1, 8, 24000 + 10 * 12000 + 1500, 11 * 12000 },
    };

    auto onlyFirstStep = [] (SequenceState& p, int shape)
    {
        for (auto& s : p.steps)
            s.shapeValue = 0;
        auto& first = p.steps[0];
        first.shapeValue = shape;
        first.applyShapeDefaults();
        first.gateVec.fill (shape == 1 ? 100 : 50);
        first.tieVec[0] = shape == 2 ? 1 : 0;
        first.delay = shape == 2 ? 60.0f : 0.0f;
        p.noOfBarsIdx = 0;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig rig;
        rig.model.parameters.mode.set (performMode);
        publishTimeSignature (rig, [&] (SequenceState& p) { onlyFirstStep (p, 1); }, c.from, true);

        WatchedRun run { rig };
        run.shouldPlay = [] (juce::int64) { return false; }; // the new cycle's first silence is longer than the watch allows
        run.changes.push_back ({ 2048, [&] { publishTimeSignature (rig, [&] (SequenceState& p) { onlyFirstStep (p, 2); }, c.to, false); } });
        const auto out = run.play (pressChord (0), c.firstHit + c.cycle + 24000, 512);

        std::vector<juce::int64> starts;
        for (const auto& e : noteOns (out))
            if (e.note == chord[0])
                starts.push_back (e.time);
        const std::vector<juce::int64> expected { 0, c.firstHit, c.firstHit + c.cycle };
        EXPECT_EQ (starts, expected);

        // The tied pair ends with its second hit's gate, within the new step.
        const auto hit = (c.cycle / (c.to == 1 ? 3 : 11)) / 2;
        bool ended = false;
        for (const auto& e : noteOffs (out))
            ended = ended || (e.note == chord[0] && e.time == c.firstHit + hit + hit / 2);
        EXPECT_TRUE (ended) << "the new step's notes did not end with its second hit";
        EXPECT_EQ (run.failure, "");
    }
}

TEST (StepEngineChanges, keysStartedAfreshByAModeChangeAreSortedByThePatternTheyGoOnToDrive)
{
    // SHAPE HOLD plays with keys 60 and 78 held: the key range in play, 48..70, lets 60
    // drive and passes 78 on. A pattern with the range 48..87 is published while the hits
    // sound, so it waits; then MODE goes to PERFORM and the keys start afresh, both driving.
    EngineRig rig;
    rig.model.parameters.mode.set (shapeHoldMode);
    rig.editPattern ([] (SequenceState& p) { p.lowKey = 48; p.highKey = 70; });

    constexpr juce::int64 published = 24064, modeChanged = 48128; // block starts
    int highKeyBeforeTheModeChange = -1;
    rig.beforeBlock = [&] (juce::int64 start)
    {
        if (start == published)
            rig.editPattern ([] (SequenceState& p) { p.lowKey = 48; p.highKey = 87; });
        if (start == modeChanged)
        {
            highKeyBeforeTheModeChange = rig.engine.getPlayingState().highKey;
            rig.model.parameters.mode.set (performMode);
            rig.model.currentStep.store (-1);
        }
    };
    const auto out = rig.run ({ noteOn (0, 60, passedVelocity), noteOn (0, 78, passedVelocity) }, 4 * stepSamples, 128);

    EXPECT_EQ (highKeyBeforeTheModeChange, 70) << "the new pattern was taken while SHAPE HOLD sounded";
    std::vector<int> drivenBefore, drivenAfter;
    for (const auto& e : noteOns (out))
        if (e.velocity != passedVelocity)
            (e.time < modeChanged ? drivenBefore : drivenAfter).push_back (e.note);
    EXPECT_EQ (std::count (drivenBefore.begin(), drivenBefore.end(), 78), 0);
    EXPECT_GT (std::count (drivenAfter.begin(), drivenAfter.end(), 60), 0);
    EXPECT_GT (std::count (drivenAfter.begin(), drivenAfter.end(), 78), 0) << "key 78 did not drive the pattern after the mode change";

    // Key 78 went out as it came while it passed on, and no longer does after the change.
    for (const auto& e : noteOns (out))
        if (e.note == 78 && e.velocity == passedVelocity)
            EXPECT_LE (e.time, modeChanged);
}

TEST (StepEngineChanges, aHitTimedAtASlowerTempoEndsWhenTheNextHitStartsInShapeHold)
{
    // SHAPE HOLD with ARP, three keys held, at 120 bpm and 1/2x: step 0 has two hits of
    // 24000 samples, the first (gate 50) tied to the second (gate 100). The multiplier goes to
    // 2x at 18432, after the first hit has ended and before the second starts, whose end was
    // timed at the slower tempo. What is left of both is measured at the new tempo: the second
    // hit starts at 19824 and ends when the next one starts, 6000 samples later, and the first
    // key's note with it.
    EngineRig rig;
    rig.model.parameters.mode.set (shapeHoldMode);
    rig.model.parameters.arp.set (true);
    rig.model.parameters.tempoMultiplier.set (0);
    rig.editPattern ([] (SequenceState& p)
    {
        for (auto& s : p.steps)
            s.shapeValue = 0;
        auto& s = p.steps[0];
        s.shapeValue = 2;
        s.applyShapeDefaults();
        s.gateVec.fill (100);
        s.gateVec[0] = 50;
        s.tieVec[0] = 1;
    });
    rig.beforeBlock = [&] (juce::int64 start)
    {
        if (start == 18432)
            rig.model.parameters.tempoMultiplier.set (2);
    };
    const auto out = rig.run ({ noteOn (0, 60, passedVelocity), noteOn (0, 64, passedVelocity), noteOn (0, 67, passedVelocity) },
                              60000, 512);

    const auto ons = noteOns (out);
    ASSERT_FALSE (ons.empty());
    EXPECT_EQ (ons[0].time, 0);
    const int first = ons[0].note;
    juce::int64 ended = -1;
    for (const auto& e : noteOffs (out))
        if (e.note == first && e.time > 0)
        {
            ended = e.time;
            break;
        }
    EXPECT_EQ (ended, 25824) << "the first key's note was left on past the next hit's start";
    for (const auto& e : ons)
        if (e.time > 0)
        {
            EXPECT_EQ (e.time, 25824) << "the next hit";
            break;
        }
}

TEST (StepEngineChanges, aStepAskedForWhileAHitSoundsIsTakenWhenTheHitEnds)
{
    // DAW, the default pattern (shapes 1 to 4 on steps 1 to 4), the chord held from sample 0.
    // While step 2 plays (24000 to 48000: hits at 24000 and 36000, each 6000 long), the editor
    // asks for a step: none (as a clear or a mode change does) or step 4 (as a step chosen).
    // Wherever in step 2 the request falls, it is kept until step 2 has ended and taken
    // there: the run goes on from the step asked for at 48000.
    struct Case
    {
        const char* name;
        juce::int64 askedAt;        // a block start
        int step;
    };
    const Case cases[] {
        { "none, during the step's first hit", 25600, -1 },
        { "none, between the step's hits", 32768, -1 },
        { "none, during the step's last hit", 38912, -1 },
        { "none, after the step's last hit ended", 43008, -1 },
        { "step 4, during the step's first hit", 25600, 3 },
        { "step 4, after the step's last hit ended", 43008, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig rig;
        dawWithTransport (rig);
        rig.beforeBlock = [&] (juce::int64 start)
        {
            if (start == c.askedAt)
                rig.model.currentStep.store (c.step);
        };
        const auto out = rig.run (pressChord (0), 4 * stepSamples, 512);

        // From 48000 to 96000: step 1 (one hit), then step 2 (two); or step 4 (four), then step 1.
        const std::vector<juce::int64> expected = c.step == -1 ? std::vector<juce::int64> { 48000, 72000, 84000 }
                                                               : std::vector<juce::int64> { 48000, 54000, 60000, 66000, 72000 };
        std::vector<juce::int64> starts;
        for (const auto& e : noteOns (out))
            if (e.note == chord[0] && e.time >= 2 * stepSamples)
                starts.push_back (e.time);
        EXPECT_EQ (starts, expected);

        // Step 2's hits were not cut short by the request.
        std::vector<juce::int64> before;
        for (const auto& e : noteOns (out))
            if (e.note == chord[0] && e.time < 2 * stepSamples)
                before.push_back (e.time);
        EXPECT_EQ (before, (std::vector<juce::int64> { 0, 24000, 36000 }));
    }
}
