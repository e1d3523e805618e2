#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

/** Whether a block's MIDI buffer holds no event, read straight from its storage. */
inline bool isEmptyMidi (const juce::MidiBuffer& midi) noexcept { return midi.data.isEmpty(); }

/** A MIDI buffer the engine fills in time order. Events that do not go earlier than
    the last one are appended in constant time (the framework's own add scans the
    whole buffer for every event, which is quadratic for a note-off sweep); an earlier
    event falls back to the ordinary sorted insertion. Storage is reserved up front so
    that steady-state blocks never allocate. */
class MidiOutput
{
public:
    void reserve (int bytes) { buffer.ensureSize ((size_t) bytes); }

    void clear() noexcept
    {
        buffer.data.clearQuick();
        lastTime = std::numeric_limits<int>::min();
    }

    bool isEmpty() const noexcept { return isEmptyMidi (buffer); }

    void add (const juce::uint8* bytes, int size, int time) noexcept
    {
        if (time < lastTime || size <= 0 || size > 3)
        {
            buffer.addEvent (bytes, size, time);
            if (time >= lastTime)
                lastTime = time;
            return;
        }

        // The framework's layout of one event: time (int32), size (uint16), bytes.
        juce::uint8 record[sizeof (juce::int32) + sizeof (juce::uint16) + 3];
        juce::writeUnaligned<juce::int32> (record, time);
        juce::writeUnaligned<juce::uint16> (record + sizeof (juce::int32), (juce::uint16) size);
        std::memcpy (record + sizeof (juce::int32) + sizeof (juce::uint16), bytes, (size_t) size);
        buffer.data.addArray (static_cast<const juce::uint8*> (record), (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + size);
        lastTime = time;
    }

    void add3 (int status, int data1, int data2, int time) noexcept
    {
        const juce::uint8 bytes[3] = { (juce::uint8) status, (juce::uint8) data1, (juce::uint8) data2 };
        add (bytes, 3, time);
    }

    void addNoteOff (int channel, int note, int time) noexcept { add3 (0x80 | ((channel - 1) & 15), note, 64, time); }
    void addNoteOn (int channel, int note, int velocity, int time) noexcept { add3 (0x90 | ((channel - 1) & 15), note, velocity, time); }

    /** Adds every event of another buffer, keeping the order. */
    void addAll (const juce::MidiBuffer& other) noexcept
    {
        for (const auto meta : other)
            add (meta.data, meta.numBytes, meta.samplePosition);
    }

    /** Exchanges contents with the block's buffer; this one is cleared afterwards by
        the next clear() and keeps whichever storage it received. */
    void swapWith (juce::MidiBuffer& other) noexcept
    {
        buffer.swapWith (other);
        lastTime = std::numeric_limits<int>::max(); // unknown order: fall back until cleared
    }

    juce::MidiBuffer& get() noexcept { return buffer; }
    const juce::MidiBuffer& get() const noexcept { return buffer; }

private:
    juce::MidiBuffer buffer;
    int lastTime = std::numeric_limits<int>::min();
};
