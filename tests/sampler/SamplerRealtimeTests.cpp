/*
 * Counts heap allocations and frees around processBlock while dense MIDI keeps the voices busy.
 * The first test renders prepared blocks on one thread at two block sizes. The second renders on
 * its own thread while the test thread swaps samples, resets the engine and changes the decay.
 * MIDI buffers are built before each counting scope opens, so only the rendering is charged.
 */
#include "AllocationCounter.h"
#include "SamplerTestKit.h"
#include "support/TestHelpers.h"
#include <atomic>
#include <thread>

using namespace SamplerTestKit;

namespace
{
    struct Realtime : SamplerFixture {};

    // A busy minute of playing squeezed into blocks: chords, stealing, bends,
    // sustain pedal, note-offs and gain changes.
    juce::MidiBuffer busyBlock (int blockIndex, int blockSize)
    {
        juce::MidiBuffer midi;
        // The root climbs 7 semitones a block and stays within 36 to 95, so the top chord note is
        // at most 107.
        const int note = 36 + (blockIndex * 7) % 60;
        for (int i = 0; i < 5; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1 + (i % 3), note + i * 3, 0.3f + 0.1f * (float) i), (i * 13) % blockSize);
        // Ends the previous block's root: block 1 has root 43 and releases 36. After a wrap it
        // matches nothing from the block before, as block 9 has root 39 and releases 32 while
        // block 8 played 92.
        midi.addEvent (juce::MidiMessage::noteOff (1, note - 7), blockSize / 2);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (blockIndex * 977) % 16384), blockSize / 3);
        // Sent on the last sample, so a pedal change governs the following block; it is down after
        // blocks 0 to 3 and up after 4 to 7.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, (blockIndex % 8) < 4 ? 127 : 0), blockSize - 1);
        if (blockIndex % 17 == 0)
            midi.addEvent (juce::MidiMessage::allNotesOff (2), 0);
        return midi;
    }
}

TEST_F (Realtime, renderingNeverAllocatesOrFrees)
{
    TINDRAL_SKIP_WHERE_COUNTERS_STEP_ASIDE();
    loadConstant (24000);
    for (int blockSize : { 64, 512 })
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        std::vector<juce::MidiBuffer> blocks;
        for (int b = 0; b < 400; ++b)
        {
            blocks.push_back (busyBlock (b, blockSize));
            blocks.back().ensureSize (4096);
        }

        int allocations = 0, frees = 0;
        for (int b = 0; b < (int) blocks.size(); ++b)
        {
            // Falls outside the counting scope, so only the rendering that follows the gain change
            // is measured. Block 25 sets -4 dB, block 75 sets -5 dB.
            if (b % 50 == 25)
                engine().setGainDb ((float) -(b % 7));
            AllocationCounter::Scope counter;
            sampler.processBlock (buffer, blocks[(size_t) b]);
            allocations += counter.allocations();
            frees += counter.frees();
        }
        EXPECT_EQ (allocations, 0) << blockSize;
        EXPECT_EQ (frees, 0) << blockSize;
    }
}

TEST_F (Realtime, replacingTheSampleWhileNotesSoundFreesNothingOnTheAudioThread)
{
    TINDRAL_SKIP_WHERE_COUNTERS_STEP_ASIDE();
    loadConstant (48000);
    std::atomic<bool> running { true };
    std::atomic<int> audioThreadAllocations { 0 }, audioThreadFrees { 0 }, blocksRendered { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int b = 0; running; ++b)
        {
            auto midi = busyBlock (b, 256);
            AllocationCounter::Scope counter;
            sampler.processBlock (buffer, midi);
            audioThreadAllocations += counter.allocations();
            audioThreadFrees += counter.frees();
            ++blocksRendered;
        }
    });

    const auto a = file ("a.wav", SampleFiles::constant (1, 48000, 0.5f));
    const auto b = file ("b.wav", SampleFiles::constant (2, 30000, 0.5f));
    for (int i = 0; i < 30; ++i)
    {
        engine().loadSample (i % 2 == 0 ? a : b);
        if (i % 10 == 9)
            engine().reset();
        engine().setDecay (0.05f * (float) (i % 5));
        // Waits for three more finished blocks, so rendering meets each new sample before the next
        // one replaces it.
        const int target = blocksRendered + 3;
        while (blocksRendered < target)
            std::this_thread::yield();
    }

    // The flag must fall before the join, or the audio loop would never end. The thread uses this
    // function's locals by reference, so it has to be joined before they go; the totals are final
    // only then.
    running = false;
    audio.join();
    EXPECT_EQ (audioThreadAllocations.load(), 0);
    EXPECT_EQ (audioThreadFrees.load(), 0);
}
