#include "EngineRig.h"
#include "support/NoteWatch.h"
#include "support/TempoGrid.h"
#include <gtest/gtest.h>

// A running pattern while the tempo in force changes: the host's tempo (a jump, a ramp), the
// tempo multiplier, the pattern's tempo source. What is scheduled and has not begun comes
// where the new tempo puts it, a hit that sounds ends on time, and nothing doubles or drops.

namespace
{
    constexpr double rate = 48000.0;
    constexpr int key = 60;

    juce::int64 at (double seconds) { return (juce::int64) std::llround (seconds * rate); }

    /** Step i of the pattern plays shapes[i] hits (0: none) at `gate` percent; four steps a
        bar of 4/4. */
    std::function<void (SequenceState&)> withShapes (std::vector<int> shapes, int gate = 80)
    {
        return [=] (SequenceState& p)
        {
            for (size_t i = 0; i < p.steps.size(); ++i)
            {
                auto& s = p.steps[i];
                s.shapeValue = i < shapes.size() ? shapes[i] : 0;
                s.applyShapeDefaults();
                s.gateVec.fill (gate);
            }
            p.noOfBarsIdx = (int) shapes.size() / 4 - 1;
            p.blendInputVelocity = false;
        };
    }

    /** The shapes of a pattern with only `filled` steps playing one hit, over `bars` bars. */
    std::vector<int> oneHitOn (std::vector<int> filled, int bars)
    {
        std::vector<int> shapes ((size_t) bars * 4, 0);
        for (int step : filled)
            shapes[(size_t) step] = 1;
        return shapes;
    }

    std::vector<int> sixteenOf (std::vector<int> cycle)
    {
        std::vector<int> shapes;
        for (size_t i = 0; i < (size_t) SequenceState::numSteps; ++i)
            shapes.push_back (cycle[i % cycle.size()]);
        return shapes;
    }

    /** A pattern played with the key held from sample 0 and the host's transport running, in
        blocks cut so that every change is made at a block's start. */
    struct TempoRun
    {
        std::function<void (SequenceState&)> pattern;
        int mode = dawMode;
        std::function<void (EngineRig&)> setUp;
        /** The host's tempo for a block starting at this sample. */
        std::function<double (juce::int64)> hostTempo;
        std::vector<std::pair<juce::int64, std::function<void (EngineRig&)>>> changes;
        juce::int64 length = 0;
        /** The longest a hit may sound and the pattern stay silent (at the slowest tempo). */
        double longestHit = 0.0, longestSilence = 0.0;

        struct Result
        {
            std::vector<TimedEvent> out;
            std::string failure;                        // what the note watch found
            std::vector<std::pair<juce::int64, double>> tempos; // each block's start and host tempo
        };

        Result play (const std::function<int (int)>& blockSize) const
        {
            EngineRig rig;
            rig.model.parameters.mode.set (mode);
            rig.playHead.info.setIsPlaying (true);
            rig.editPattern (pattern);
            if (setUp)
                setUp (rig);

            Result result;
            size_t next = 0;
            rig.beforeBlock = [&] (juce::int64 start)
            {
                const double bpm = hostTempo (start);
                rig.playHead.info.setBpm (bpm);
                result.tempos.push_back ({ start, bpm });
                while (next < changes.size() && changes[next].first <= start)
                    changes[next++].second (rig);
            };
            auto cut = [&] (int index)
            {
                auto size = (juce::int64) blockSize (index);
                for (const auto& change : changes)
                    if (change.first > rig.elapsed && change.first < rig.elapsed + size)
                        size = change.first - rig.elapsed;
                return (int) size;
            };
            result.out = rig.run ({ noteOn (0, key) }, length, cut);

            // The output watched in windows of its own (the watch reads times only).
            NoteWatch::Watcher watcher;
            constexpr int window = 512;
            size_t e = 0;
            for (juce::int64 start = 0; start < length && result.failure.empty(); start += window)
            {
                juce::MidiBuffer midi;
                for (; e < result.out.size() && result.out[e].time < start + window; ++e)
                    midi.addEvent (result.out[e].message, (int) (result.out[e].time - start));
                NoteWatch::Situation now;
                now.longestHit = longestHit;
                now.longestSilence = longestSilence;
                now.shouldPlay = true;
                now.keyHeld[(size_t) key] = true;
                result.failure = watcher.block (midi, start, window, now);
            }
            return result;
        }
    };

    std::vector<juce::int64> onTimes (const std::vector<TimedEvent>& out)
    {
        std::vector<juce::int64> times;
        for (const auto& e : noteOns (out))
            if (e.note == key)
                times.push_back (e.time);
        return times;
    }

    std::vector<juce::int64> offTimes (const std::vector<TimedEvent>& out)
    {
        std::vector<juce::int64> times;
        for (const auto& e : noteOffs (out))
            if (e.note == key && (times.empty() || times.back() != e.time))
                times.push_back (e.time);
        return times;
    }

    void setMultiplier (EngineRig& rig, int index) { rig.model.parameters.tempoMultiplier.set (index); }

    void setTempoSource (EngineRig& rig, int source, double internalTempo)
    {
        rig.editPattern ([=] (SequenceState& p) { p.tempoSource = source; p.internalTempo = internalTempo; });
    }
}

TEST (StepEngineTempo, aTempoChangeTimesWhatIsLeftOfTheStepAndOfTheSkipInTheNewLength)
{
    // The hit before the change, its end, and the hits after it, in seconds. What is left of
    // the step (or of the skip over empty steps) when the change comes is measured in the new
    // step length; a pattern that brings a new tempo is taken only when no hit sounds.
    struct Case
    {
        const char* name;
        std::function<void (SequenceState&)> pattern;
        int mode;
        double from, to;                // the host's tempo before and after the change
        double changeAt;
        std::function<void (EngineRig&)> setUp, change;
        double hitBefore, itsEnd, nextHit, period, length;
    };

    const auto lastOfABar = withShapes (oneHitOn ({ 3 }, 1));
    const auto sixteenth = withShapes (oneHitOn ({ 15 }, 4));
    const auto all = withShapes (sixteenOf ({ 1 }));
    const auto firstOfABar = withShapes (oneHitOn ({ 0 }, 1));
    const std::vector<Case> cases {
        // 1 s steps until 3.2 s, then 0.25 s: the 0.8 s left of the step take 0.2 s, then three
        // empty steps take 0.75 s (not the 3 s they would at the tempo the hit began in).
        { "one filled step, the host 60 to 240 bpm during its hit", lastOfABar, dawMode, 60, 240, 3.2, {}, {},
          3.0, 3.35, 4.15, 1.0, 9.0 },
        { "step 16 of four bars, the host 30 to 300 bpm during its hit", sixteenth, dawMode, 30, 300, 31.0, {}, {},
          30.0, 31.06, 34.1, 3.2, 41.0 },
        { "sixteen filled steps, the host 30 to 300 bpm during the last one's hit", all, dawMode, 30, 300, 31.0, {}, {},
          30.0, 31.06, 31.1, 0.2, 33.0 },
        { "one filled step, the host 240 to 60 bpm during its hit", lastOfABar, dawMode, 240, 60, 0.8, {}, {},
          0.75, 1.4, 4.6, 4.0, 13.0 },
        { "one filled step, the host 240 to 60 bpm in the empty steps", lastOfABar, dawMode, 240, 60, 2.1, {}, {},
          1.75, 1.95, 4.7, 4.0, 13.0 },
        { "the multiplier 1/2x to 2x during the hit", lastOfABar, dawMode, 120, 120, 3.2,
          [] (EngineRig& r) { setMultiplier (r, 0); }, [] (EngineRig& r) { setMultiplier (r, 2); },
          3.0, 3.35, 4.15, 1.0, 9.0 },
        { "the multiplier 2x to 1/2x in the empty steps", lastOfABar, dawMode, 120, 120, 2.1,
          [] (EngineRig& r) { setMultiplier (r, 2); }, [] (EngineRig& r) { setMultiplier (r, 0); },
          1.75, 1.95, 4.7, 4.0, 13.0 },
        { "the host's 60 bpm to an internal 240 in the empty steps", lastOfABar, dawMode, 60, 60, 4.6,
          {}, [] (EngineRig& r) { setTempoSource (r, internalTempoSource, 240.0); },
          3.0, 3.8, 5.2, 1.0, 9.0 },
        { "an internal 240 bpm to the host's 60 in the empty steps", lastOfABar, dawMode, 60, 60, 2.1,
          [] (EngineRig& r) { setTempoSource (r, internalTempoSource, 240.0); },
          [] (EngineRig& r) { setTempoSource (r, hostTempo, 240.0); },
          1.75, 1.95, 4.7, 4.0, 13.0 },
        // The pattern waits for the step's end (4.0 s at the old tempo), then three 0.25 s steps.
        { "the host's 60 bpm to an internal 240 during the hit", lastOfABar, dawMode, 60, 60, 3.2,
          {}, [] (EngineRig& r) { setTempoSource (r, internalTempoSource, 240.0); },
          3.0, 3.8, 4.75, 1.0, 9.0 },
        { "SHAPE HOLD, the host 60 to 240 bpm during its hit", firstOfABar, shapeHoldMode, 60, 240, 0.2, {}, {},
          0.0, 0.35, 0.4, 0.25, 3.0 },
    };

    const auto sizes = blockSizeVariants();
    const auto names = blockSizeVariantNames();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto change = at (c.changeAt);
        TempoRun run;
        run.pattern = c.pattern;
        run.mode = c.mode;
        run.setUp = c.setUp;
        run.hostTempo = [&] (juce::int64 start) { return start < change ? c.from : c.to; };
        run.changes.push_back ({ change, c.change ? c.change : [] (EngineRig&) {} });
        run.length = at (c.length);
        const double slowest = rate * 60.0 / 30.0;
        run.longestHit = slowest;
        run.longestSilence = 16 * slowest;

        std::vector<juce::String> reference;
        for (size_t v = 0; v < sizes.size(); ++v)
        {
            SCOPED_TRACE ("blocks of " + names[v]);
            const auto result = run.play (sizes[v]);
            EXPECT_EQ (result.failure, "");

            // Every block size plays alike.
            const auto lines = describe (result.out);
            if (v == 0)
                reference = lines;
            else
            {
                const auto differs = std::mismatch (lines.begin(), lines.end(), reference.begin(), reference.end());
                EXPECT_TRUE (differs.first == lines.end() && differs.second == reference.end())
                    << "first difference: " << (differs.first == lines.end() ? "(none)" : *differs.first)
                    << " where blocks of 512 have " << (differs.second == reference.end() ? "(none)" : *differs.second);
                continue;
            }

            const auto ons = onTimes (result.out);
            const auto firstAfter = std::lower_bound (ons.begin(), ons.end(), change);
            ASSERT_NE (firstAfter, ons.begin());
            EXPECT_EQ (*(firstAfter - 1), at (c.hitBefore)) << "the hit before the change";

            std::vector<juce::int64> expected, played (firstAfter, ons.end());
            for (double t = c.nextHit; at (t) < run.length; t += c.period)
                expected.push_back (at (t));
            EXPECT_EQ (played, expected) << "the hits after the change";

            const auto offs = offTimes (result.out);
            const auto end = std::upper_bound (offs.begin(), offs.end(), at (c.hitBefore));
            ASSERT_NE (end, offs.end());
            EXPECT_EQ (*end, at (c.itsEnd)) << "the end of the hit before the change";
        }
    }
}

TEST (StepEngineTempo, aRampOfSmallChangesOneABlockKeepsEveryHitOnTheGridOfTheTempo)
{
    // The host's tempo moves a little every block. Every hit starts, and ends at its gate,
    // where the quarter notes of that tempo put it (within a sample of rounding), with none
    // missing, none doubled and nothing left on.
    struct Case
    {
        const char* name;
        std::vector<int> shapes;            // four bars
        std::function<double (double)> bpmAt;
    };

    auto ramp = [] (double from, double to, double seconds)
    {
        return [=] (double t) { return from + (to - from) * juce::jlimit (0.0, 1.0, t / seconds); };
    };
    auto upAndDown = [] (double low, double high, double seconds)
    {
        return [=] (double t) { return high - (high - low) * std::abs (1.0 - 2.0 * juce::jlimit (0.0, 1.0, t / seconds)); };
    };

    const auto sparse = oneHitOn ({ 3, 10 }, 4), full = sixteenOf ({ 1, 2, 3, 4 });
    const std::vector<Case> cases {
        { "sparse, up from 60 to 240 bpm", sparse, ramp (60, 240, 20) },
        { "sparse, down from 240 to 60 bpm", sparse, ramp (240, 60, 20) },
        { "full, up from 60 to 240 bpm", full, ramp (60, 240, 20) },
        { "full, down from 240 to 60 bpm", full, ramp (240, 60, 20) },
        { "full, 80 up to 200 and down again", full, upAndDown (80, 200, 24) },
        { "sparse, 80 up to 200 and down again", sparse, upAndDown (80, 200, 24) },
    };

    for (const auto& c : cases)
    {
        for (int blockSize : { 512, 97 })
        {
            SCOPED_TRACE (juce::String (c.name) + ", blocks of " + juce::String (blockSize));
            TempoRun run;
            run.pattern = withShapes (c.shapes, 50);
            run.hostTempo = [&] (juce::int64 start) { return c.bpmAt ((double) start / rate); };
            run.length = at (26.0);
            run.longestHit = rate;                   // a quarter note at 60 bpm
            run.longestSilence = 16 * rate;
            const auto result = run.play ([blockSize] (int) { return blockSize; });
            EXPECT_EQ (result.failure, "");

            TempoGrid::Timeline grid (rate, 0);
            for (size_t i = 0; i < result.tempos.size(); ++i)
            {
                const auto start = result.tempos[i].first;
                const auto end = i + 1 < result.tempos.size() ? result.tempos[i + 1].first : run.length;
                grid.block (start, (int) (end - start), result.tempos[i].second);
            }
            // The last second is left out: a hit within a sample of the run's end may fall either side.
            EXPECT_EQ (TempoGrid::differences (TempoGrid::hitsOf (grid, c.shapes, 50), onTimes (result.out), offTimes (result.out),
                                               run.length - at (1.0)), "");
        }
    }
}
