// The built plug-ins, played by hosts of their own kind with a key held and the transport
// running while the host's tempo jumps or ramps, or a state brings an internal tempo: every
// hit comes, and ends, where the quarter notes of the tempo in force put it.
#include "PlayedBlock.h"
#include "Vst2Host.h"
#include "Vst3Host.h"
#include "support/NoteWatch.h"
#include "support/TempoGrid.h"
#include "support/TestHelpers.h"
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include <gtest/gtest.h>

using namespace HostReports;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int key = 60;
    constexpr int gate = 50;
    constexpr double restoredTempo = 240.0;

    // One run of the test. The host's tempo is a function of time, so jumps and ramps go through
    // the same loop, and the negative default of restoreAt means that no state arrives during the
    // run.
    struct Scenario
    {
        const char* name;
        std::vector<int> shapes;                    // of the sixteen steps
        std::function<double (double)> hostTempo;   // at a block's start (seconds)
        double restoreAt = -1.0;                    // a state with an internal tempo arrives here
    };

    /** A state of the edition in DAW mode with the shapes given (every hit at the gate), at the
        host's tempo or at an internal one. */
    template <typename Edition>
    juce::MemoryBlock stateWith (const std::vector<int>& shapes, bool internalTempo)
    {
        Edition edition;
        edition.model.parameters.mode.set (dawMode);
        {
            // The writer lock lives in its own scope, so it is released before the state is saved
            // below. The loop reads shapes[i] for each step of the pattern, so shapes needs at
            // least that many entries.
            const SequenceStateChannel::ScopedWrite lock (edition.model.channel.getWriterLock());
            auto& pattern = edition.model.channel.working;
            for (size_t i = 0; i < pattern.steps.size(); ++i)
            {
                auto& step = pattern.steps[i];
                step.shapeValue = shapes[i];
                step.applyShapeDefaults();
                // The gate is filled in after the shape's defaults, so every step ends up with it
                // whatever shape it has.
                step.gateVec.fill (gate);
            }
            pattern.noOfBarsIdx = 3;
            pattern.blendInputVelocity = false;
            if (internalTempo)
            {
                pattern.tempoSource = internalTempoSource;
                pattern.internalTempo = restoredTempo;
            }
            edition.model.channel.publish();
        }
        juce::MemoryBlock block;
        edition.getStateInformation (block);
        return block;
    }

    // The two hosts keep their tempo in different places; these overloads let play() serve both.
    void setTempo (Vst2Host& host, double bpm) { host.time.tempo = bpm; }
    void setTempo (Vst3Host& host, double bpm) { host.tempo = bpm; }

    /** Plays the scenario for 14 s with the key held from sample 0; returns what went wrong. */
    template <typename Edition, typename Host>
    std::string play (Host& host, const Scenario& scenario)
    {
        host.restore (stateWith<Edition> (scenario.shapes, false));
        // Built before playing starts, with the same shapes, so one list of expected hits holds on
        // both sides of the restore.
        const auto restored = stateWith<Edition> (scenario.shapes, true);
        const auto length = (juce::int64) (14.0 * rate);
        TempoGrid::Timeline grid (rate, 0);
        NoteWatch::Watcher watcher;
        std::string failure;
        bool restoredYet = false;

        while (host.position < length)
        {
            // The tempo is read once per block, so a change takes effect at the first block that
            // starts at or after it: 3.2 s is sample 153600, exactly block 300, while 2.0 s is
            // sample 96000, inside a block, and counts from 96256.
            const auto blockStart = host.position;
            const double seconds = (double) blockStart / rate;
            const double bpm = scenario.hostTempo (seconds);
            setTempo (host, bpm);
            if (scenario.restoreAt >= 0.0 && ! restoredYet && seconds >= scenario.restoreAt)
            {
                host.restore (restored);
                restoredYet = true;
            }
            // The grid gets the tempo in force for the same block the host is about to play. After
            // the restore that is the internal one, though the host still reports its own.
            grid.block (blockStart, blockSize, restoredYet ? restoredTempo : bpm);

            std::vector<std::pair<int, juce::MidiMessage>> input;
            if (blockStart == 0)
                input.push_back ({ 0, juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) });
            const auto midi = playBlock (host, blockSize, input);
            NoteWatch::Situation now;
            now.longestHit = rate;              // a quarter note at 60 bpm, the slowest here
            now.longestSilence = 16.0 * rate;
            now.shouldPlay = true;
            now.keyHeld[(size_t) key] = true;
            // The watcher sees every block even after a problem, but only the first problem is
            // kept.
            if (auto problem = watcher.block (midi, blockStart, blockSize, now); failure.empty() && ! problem.empty())
                failure = problem + "\n";
        }

        std::vector<juce::int64> ons, offs;
        for (const auto& [time, message] : host.midiOut)
        {
            // Note-offs for the key at one sample count as a single end, while every note-on is
            // kept, so a doubled start still shows in the comparison.
            if (message.isNoteOn() && message.getNoteNumber() == key)
                ons.push_back (time);
            else if (message.isNoteOff() && message.getNoteNumber() == key && (offs.empty() || offs.back() != time))
                offs.push_back (time);
        }
        // The limit is one second before the end. A hit lasts at most half a quarter note at 60
        // bpm, 24000 samples, so one that starts before the limit has its end inside the run.
        return failure + TempoGrid::differences (TempoGrid::hitsOf (grid, scenario.shapes, gate), ons, offs, length - (juce::int64) rate);
    }

    std::vector<Scenario> scenarios()
    {
        std::vector<int> sparse (16, 0), full;
        sparse[3] = sparse[10] = 1;
        for (int i = 0; i < 16; ++i)
            full.push_back (i % 4 + 1);
        // Both helpers capture by value because the returned function outlives their arguments. A
        // ramp holds its final tempo: from 70 to 220 over 12 s gives 145 at 6 s and 220 from 12 s
        // on.
        auto ramp = [] (double from, double to, double seconds)
        {
            return [=] (double t) { return from + (to - from) * juce::jlimit (0.0, 1.0, t / seconds); };
        };
        auto jump = [] (double from, double to, double at) { return [=] (double t) { return t < at ? from : to; }; };
        // In the first scenario step 4 starts at 3.0 s and would end at 3.5 s. The jump at 3.2 s
        // leaves 0.3 of a quarter note, which takes 0.075 s at 240 bpm, so the end moves to 3.275
        // s.
        return {
            { "sparse, the host jumps from 60 to 240 bpm during a hit", sparse, jump (60, 240, 3.2) },
            { "full, the host jumps from 200 to 70 bpm", full, jump (200, 70, 2.0) },
            { "full, the host ramps from 70 to 220 bpm", full, ramp (70, 220, 12) },
            { "sparse, the host ramps from 220 to 70 bpm", sparse, ramp (220, 70, 12) },
            { "sparse, a state with an internal 240 bpm arrives between hits", sparse, jump (60, 60, 0), 4.6 },
        };
    }
}

TEST (PlayingThroughTempo, theVst2EditionKeepsTimeWhenTheTempoJumpsOrRamps)
{
    for (const auto& scenario : scenarios())
    {
        SCOPED_TRACE (scenario.name);
        // A new host for each scenario starts again at position 0 with no recorded notes, which
        // play() relies on for the key press and the comparison.
        Vst2Host host (TestHelpers::findInBuild ("libTindral MFX.so"));
        ASSERT_TRUE (host.isLoaded()) << "the MIDI-effect edition was not built or does not load";
        EXPECT_EQ (play<MfxProcessor> (host, scenario), "");
    }
}

TEST (PlayingThroughTempo, theVst3InstrumentKeepsTimeWhenTheTempoJumpsOrRamps)
{
    for (const auto& scenario : scenarios())
    {
        SCOPED_TRACE (scenario.name);
        Vst3Host host (TestHelpers::findInBuild ("Tindral.vst3"));
        ASSERT_TRUE (host.isLoaded()) << "the instrument was not built or does not load";
        // Processing is started with the block size that play() uses for every block.
        ASSERT_TRUE (host.startProcessing (blockSize));
        EXPECT_EQ (play<Processor> (host, scenario), "");
    }
}
