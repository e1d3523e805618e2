// The step engine's cost per block at 48 kHz.
//
//   tindral_bench_stepengine                      timings (Google Benchmark)
//   tindral_bench_stepengine --count S B N        runs scenario S (a, b or c) for N blocks
//                                                 of B samples and prints the events emitted;
//                                                 meant for valgrind --tool=callgrind
//                                                 --toggle-collect='StepEngine::processBlock*'
//
// Scenarios: (a) no held note; (b) one held note, default pattern; (c) eight held notes,
// eight-hit steps on all sixteen steps, arpeggiator on. No sound source.

#include "engine/StepEngine.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

namespace
{
    struct FixedPlayHead : juce::AudioPlayHead
    {
        FixedPlayHead() { info.setBpm (120.0); info.setIsPlaying (false); }
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    struct Bench
    {
        Bench (char scenario, int blockSize) : block (blockSize)
        {
            engine.setRunsStandalone (false);
            engine.prepare (48000.0, blockSize);
            midi.ensureSize (1 << 16);

            int notes = 0;
            if (scenario == 'b')
                notes = 1;
            if (scenario == 'c')
            {
                notes = 8;
                model.parameters.arp.set (true);
                const SequenceStateChannel::ScopedWrite lock (model.channel.getWriterLock());
                for (auto& s : model.channel.working.steps) { s.shapeValue = 8; s.applyShapeDefaults(); }
                model.channel.publish();
            }

            for (int k = 0; k < notes; ++k)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * k, (juce::uint8) 100), 0);
            engine.processBlock (midi, block, &playHead);
            midi.clear();
        }

        int runBlock()
        {
            midi.clear();
            engine.processBlock (midi, block, &playHead);
            return midi.getNumEvents();
        }

        ProcessorModel model { nullptr, false };
        StepEngine engine { model };
        FixedPlayHead playHead;
        juce::MidiBuffer midi;
        int block;
    };

    void runScenario (benchmark::State& state, char scenario)
    {
        Bench bench (scenario, (int) state.range (0));
        long events = 0;
        for (auto _ : state)
            events += bench.runBlock();
        state.counters["events/block"] = benchmark::Counter ((double) events / (double) state.iterations());
    }

    void noHeldNote (benchmark::State& state) { runScenario (state, 'a'); }
    void oneHeldNote (benchmark::State& state) { runScenario (state, 'b'); }
    void eightNotesArp (benchmark::State& state) { runScenario (state, 'c'); }
}

BENCHMARK (noHeldNote)->Arg (64)->Arg (512);
BENCHMARK (oneHeldNote)->Arg (64)->Arg (512);
BENCHMARK (eightNotesArp)->Arg (64)->Arg (512);

int main (int argc, char** argv)
{
    if (argc == 5 && std::strcmp (argv[1], "--count") == 0)
    {
        Bench bench (argv[2][0], std::atoi (argv[3]));
        const long blocks = std::atol (argv[4]);
        long events = 0;
        for (long i = 0; i < blocks; ++i)
            events += bench.runBlock();
        std::printf ("scenario %c, %s-sample blocks: %ld blocks, %ld events\n", argv[2][0], argv[3], blocks, events);
        return 0;
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
