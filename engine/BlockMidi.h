#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

/** Gives the host's MIDI buffer enough room for what the engine sends back.

    The engine exchanges storage with the block's buffer instead of copying it, so the
    block buffer must be as roomy as the engine's own. Hosts hand in a buffer of their
    own with a small reserve (the framework's wrappers keep one of 2 kB across blocks).
    The first block after prepare() swaps a roomy buffer in, with the input copied
    over, so the host's buffer keeps roomy storage from then on and growing it is a
    no-op; only a host that hands in a fresh small buffer every block would make it grow. */
class BlockMidi
{
public:
    /** minimumBytes: what the engine that exchanges storage with the buffer reserves. */
    void prepare (int maximumBlockSize, int minimumBytes = 0)
    {
        capacity = juce::jmax (16384, maximumBlockSize * 64, minimumBytes);
        spare.ensureSize ((size_t) capacity);
        swapPending = true;
    }

    void makeRoomy (juce::MidiBuffer& midi) noexcept
    {
        if (swapPending)
        {
            swapPending = false;
            spare.clear();
            for (const auto meta : midi)
                spare.addEvent (meta.data, meta.numBytes, meta.samplePosition);
            midi.swapWith (spare);
        }

        midi.ensureSize ((size_t) capacity);
    }

private:
    juce::MidiBuffer spare;
    int capacity = 16384;
    bool swapPending = false;
};
