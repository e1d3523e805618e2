// The whole instrument's cost per block: Processor::processBlock at 48 kHz with the
// host's transport playing at 120 bpm and the internal sampler as the sound source,
// its default factory sample ("Felt Keys.wav", drawn by scripts/make-factory-samples.py
// into a factory folder of its own) loaded the way a new instance loads it.
//
//   tindral_bench_processor                     timings (Google Benchmark)
//   tindral_bench_processor --count S B N       warms up, then runs scenario S (a or b)
//                                               for N blocks of B samples; meant for
//                                               valgrind --tool=callgrind
//                                               --toggle-collect='Processor::processBlock*'
//                                               (count-instructions.sh takes the difference
//                                               of N and 2N blocks, so set-up drops out)
//
// Scenarios: (a) no key held and no voice sounding; (b) one key held on the default
// pattern, its hits played by the sampler.

#include "engine/Processor.h"
#include "platform/PresetRoots.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    constexpr double sampleRate = 48000.0;

    /** The factory folder with the sampler's three samples, drawn once and kept. */
    juce::File factoryFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tindral-bench-factory");
        if (! folder.getChildFile ("Samples").getChildFile (SamplerEngine::builtInSamples[0].fileName).existsAsFile())
        {
            const auto script = juce::File (TINDRAL_SOURCE_DIR).getChildFile ("scripts/make-factory-samples.py");
            juce::ChildProcess python;
            if (! python.start (juce::StringArray { "python3", script.getFullPathName(), folder.getFullPathName() })
                || ! python.waitForProcessToFinish (120000) || python.getExitCode() != 0)
            {
                std::fprintf (stderr, "could not draw the factory samples with %s\n", script.getFullPathName().toRawUTF8());
                std::exit (1);
            }
        }
        return folder;
    }

    struct PlayingHost : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setIsPlaying (true);
            info.setTimeInSamples (samples);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            return info;
        }

        juce::int64 samples = 0;
    };

    struct Rig
    {
        Rig (char scenario, int blockSizeToUse)
            : roots (factoryFolder(), juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tindral-bench-user")),
              blockSize (blockSizeToUse),
              buffer (2, blockSizeToUse)
        {
            processor = std::make_unique<Processor> (false);

            // The sampler loads its default sample through the message thread, as in a host.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            if (! processor->sampler.getEngine().getCurrentFile().existsAsFile())
            {
                std::fprintf (stderr, "the sampler has no factory sample\n");
                std::exit (1);
            }

            processor->setPlayHead (&host);
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
            midi.ensureSize (2048); // what the framework's plug-in wrappers keep

            // The transport starts, then the key goes down; the pattern then runs.
            runBlock();
            if (scenario == 'b')
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            runBlock();

            // A whole cycle of the default pattern (four steps at 120 bpm), so the
            // sampler's voices are in their steady state.
            for (int i = 0; i < (int) (2.0 * sampleRate) / blockSize; ++i)
                runBlock();
        }

        void runBlock()
        {
            // A host hands in its own channels every block, never marked silent.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), blockSize);
            processor->processBlock (block, midi);
            midi.clear();
            host.samples += blockSize;
        }

        int soundingVoices()
        {
            auto& synth = processor->sampler.getEngine().getSynthesiser();
            int sounding = 0;
            for (int i = 0; i < synth.getNumVoices(); ++i)
                sounding += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
            return sounding;
        }

        ZB::ScopedPresetRoots roots;
        std::unique_ptr<Processor> processor;
        PlayingHost host;
        int blockSize;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    void runScenario (benchmark::State& state, char scenario)
    {
        Rig rig (scenario, (int) state.range (0));
        for (auto _ : state)
        {
            rig.runBlock();
            benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        }
    }

    void noKeyNoVoice (benchmark::State& state) { runScenario (state, 'a'); }
    void oneKeyDefaultPattern (benchmark::State& state) { runScenario (state, 'b'); }
}

BENCHMARK (noKeyNoVoice)->Arg (64)->Arg (512);
BENCHMARK (oneKeyDefaultPattern)->Arg (64)->Arg (512);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc == 5 && std::strcmp (argv[1], "--count") == 0)
    {
        Rig rig (argv[2][0], std::atoi (argv[3]));
        const long blocks = std::atol (argv[4]);
        long voiceBlocks = 0;
        for (long i = 0; i < blocks; ++i)
        {
            voiceBlocks += rig.soundingVoices();
            rig.runBlock();
        }
        std::printf ("scenario %c, %s-sample blocks: %ld blocks, %.2f voices sounding per block\n", argv[2][0], argv[3],
                     blocks, (double) voiceBlocks / (double) blocks);
        return 0;
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
