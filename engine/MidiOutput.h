#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <utility>

/** Whether a block's MIDI buffer holds no event, read straight from its storage. */
inline bool isEmptyMidi (const juce::MidiBuffer& midi) noexcept { return midi.data.isEmpty(); }

/** A MIDI buffer the engine fills in time order. Events that do not go earlier than
    the last one are appended in constant time (the framework's own add scans the
    whole buffer for every event, which is quadratic for a note-off sweep); an earlier
    event falls back to the ordinary sorted insertion.

    Storage is reserved up front and the buffer never grows past it: an event that
    would not fit is dropped (and counted), so adding never allocates. Note-ons may be
    asked to leave room for the note-offs that will end them. */
class MidiOutput
{
public:
    /** Bytes one short event takes in the buffer: time, size and up to three bytes. */
    static constexpr int bytesPerEvent = (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + 3;

    void reserve (int bytes)
    {
        capacity = juce::jmax (capacity, bytes);
        buffer.ensureSize ((size_t) capacity);
    }

    int getCapacity() const noexcept { return capacity; }

    void clear() noexcept
    {
        buffer.data.clearQuick();
        lastTime = std::numeric_limits<int>::min();
    }

    bool isEmpty() const noexcept { return isEmptyMidi (buffer); }

    /** Events refused since the last call because the reserve was full. */
    int takeDroppedCount() noexcept { return std::exchange (dropped, 0); }

    bool hasRoomFor (int bytes) const noexcept { return buffer.data.size() + bytes <= capacity; }

    void add (const juce::uint8* bytes, int size, int time) noexcept
    {
        if (! hasRoomFor ((int) (sizeof (juce::int32) + sizeof (juce::uint16)) + juce::jmax (0, size)))
        {
            ++dropped;
            return;
        }

        if (time < lastTime || size <= 0 || size > 3)
        {
            buffer.addEvent (bytes, size, time);
            if (time >= lastTime)
                lastTime = time;
            return;
        }

        append (bytes, size, time);
    }

    /** Note-offs at one time for the keys low..high of a channel that `skip` does not
        name, with the room for all of them checked once. */
    template <typename Skip>
    void addNoteOffRange (int channel, int low, int high, int time, Skip&& skip) noexcept
    {
        const juce::uint8 status = (juce::uint8) (0x80 | ((channel - 1) & 15));
        if (time < lastTime || ! hasRoomFor ((high - low + 1) * bytesPerEvent))
        {
            for (int n = low; n <= high; ++n)
                if (! skip (n))
                    add3 (status, n, 64, time);
            return;
        }

        for (int n = low; n <= high; ++n)
        {
            if (skip (n))
                continue;
            const juce::uint8 bytes[3] = { status, (juce::uint8) n, 64 };
            append (bytes, 3, time);
        }
    }

    void add3 (int status, int data1, int data2, int time) noexcept
    {
        const juce::uint8 bytes[3] = { (juce::uint8) status, (juce::uint8) data1, (juce::uint8) data2 };
        add (bytes, 3, time);
    }

    void addNoteOff (int channel, int note, int time) noexcept { add3 (0x80 | ((channel - 1) & 15), note, 64, time); }
    /** A note-on, unless fewer than keepFree bytes would be left after it; false when
        it was left out. */
    bool addNoteOn (int channel, int note, int velocity, int time, int keepFree = 0) noexcept
    {
        if (! hasRoomFor (bytesPerEvent + keepFree))
        {
            ++dropped;
            return false;
        }
        add3 (0x90 | ((channel - 1) & 15), note, velocity, time);
        return true;
    }

    /** Adds every event of another buffer, keeping the order. */
    void addAll (const juce::MidiBuffer& other) noexcept
    {
        for (const auto meta : other)
            add (meta.data, meta.numBytes, meta.samplePosition);
    }

    /** Exchanges contents with the block's buffer; this one is cleared afterwards by
        the next clear(). Storage received that is smaller than the reserve is grown back
        here (only a host that hands in small buffers makes this allocate). */
    void swapWith (juce::MidiBuffer& other) noexcept
    {
        buffer.swapWith (other);
        buffer.ensureSize ((size_t) capacity);
        lastTime = std::numeric_limits<int>::max(); // unknown order: fall back until cleared
    }

    juce::MidiBuffer& get() noexcept { return buffer; }
    const juce::MidiBuffer& get() const noexcept { return buffer; }

private:
    // Appends one short event after the last one (room and order already checked).
    void append (const juce::uint8* bytes, int size, int time) noexcept
    {
        // The framework's layout of one event: time (int32), size (uint16), bytes.
        juce::uint8 record[sizeof (juce::int32) + sizeof (juce::uint16) + 3];
        juce::writeUnaligned<juce::int32> (record, time);
        juce::writeUnaligned<juce::uint16> (record + sizeof (juce::int32), (juce::uint16) size);
        std::memcpy (record + sizeof (juce::int32) + sizeof (juce::uint16), bytes, (size_t) size);
        buffer.data.addArray (static_cast<const juce::uint8*> (record), (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + size);
        lastTime = time;
    }

    juce::MidiBuffer buffer;
    int lastTime = std::numeric_limits<int>::min();
    int capacity = 0;
    int dropped = 0;
};
