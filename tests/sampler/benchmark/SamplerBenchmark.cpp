// Cost of the internal sampler per voice and output sample at 48 kHz.
//
// Timed:    tindral_bench_sampler
// Counted:  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*countedBlocks*' \
//               tindral_bench_sampler --count <blockSize> <voices> <blocks> [attack]
//           then instructions per voice and sample =
//               (Ir with N voices - Ir with 0 voices) / (N x blockSize x blocks).
//           Held notes are in their sustain; "attack" restarts every note at every block.
#include "sound/SamplerProcessor.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <iostream>

namespace
{
    constexpr double sampleRate = 48000.0;

    // A prepared sampler holding a long stereo sample, so no note ends while measured.
    struct Rig
    {
        explicit Rig (int blockSize)
        {
            auto folder = juce::File::createTempFile ("").getParentDirectory().getChildFile ("tindral-bench-sampler");
            folder.createDirectory();
            sampleFile = folder.getChildFile ("bench.wav");

            if (! sampleFile.existsAsFile())
            {
                const int frames = (int) sampleRate * 120;
                juce::AudioBuffer<float> audio (2, frames);
                juce::Random random (7);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < frames; ++i)
                        audio.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

                juce::WavAudioFormat wav;
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (sampleFile), sampleRate, 2, 24, {}, 0));
                writer->writeFromAudioSampleBuffer (audio, 0, frames);
            }

            sampler.prepareToPlay (sampleRate, blockSize);
            sampler.getEngine().loadSample (sampleFile);
            buffer.setSize (2, blockSize);
        }

        /** Holds `voices` notes (45 upwards, at most the root's speed); retriggers any that
            ended, or all of them at every block when `restart` is set (notes in their attack). */
        void holdNotes (int voices, bool restart = false)
        {
            midi.clear();
            auto& synth = sampler.getEngine().getSynthesiser();
            int active = 0;
            for (int i = 0; i < synth.getNumVoices(); ++i)
                active += synth.getVoice (i)->isVoiceActive() ? 1 : 0;

            if (active < voices || restart)
            {
                synth.allNotesOff (0, false);
                for (int v = 0; v < voices; ++v)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 45 + v, 0.8f), 0);
            }
        }

        void block()
        {
            sampler.processBlock (buffer, midi);
            midi.clear();
        }

        juce::File sampleFile;
        SamplerProcessor sampler { juce::File() };
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    void samplerVoices (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        const int voices = (int) state.range (1);
        Rig rig (blockSize);
        rig.holdNotes (voices);
        rig.block();

        for (auto _ : state)
        {
            rig.holdNotes (voices);
            rig.block();
            benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        }

        const double perIteration = (double) blockSize * juce::jmax (1, voices);
        state.counters["voice_samples"] = benchmark::Counter (perIteration, benchmark::Counter::kIsIterationInvariantRate);
    }
}

BENCHMARK (samplerVoices)->ArgsProduct ({ { 64, 512 }, { 0, 1, 16 } });

namespace
{
    __attribute__ ((noinline)) void warmUpBlocks (Rig& rig, int voices, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            rig.holdNotes (voices);
            rig.block();
        }
    }
}

__attribute__ ((noinline)) void countedBlocks (Rig& rig, int voices, int blocks, bool restart)
{
    for (int b = 0; b < blocks; ++b)
    {
        rig.holdNotes (voices, restart);
        rig.block();
    }
}

int main (int argc, char** argv)
{
    if ((argc == 5 || argc == 6) && std::strcmp (argv[1], "--count") == 0)
    {
        const int blockSize = std::atoi (argv[2]), voices = std::atoi (argv[3]), blocks = std::atoi (argv[4]);
        const bool restart = argc == 6 && std::strcmp (argv[5], "attack") == 0;
        Rig rig (blockSize);
        warmUpBlocks (rig, voices, 8); // starts the notes
        countedBlocks (rig, voices, blocks, restart);
        std::cout << "rendered " << blocks << " blocks of " << blockSize << " with " << voices << " voices\n";
        return 0;
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
