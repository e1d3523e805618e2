#pragma once
#include <juce_core/juce_core.h>
#include <array>
#include <atomic>

/** A note the step engine holds: the key that drives the pattern, as it arrived. */
struct HeldNote
{
    int note = 0;
    int channel = 1;
    int velocity = 0;
};

/** A list of fixed capacity in arrival order, written only by the audio thread.
    Its size is mirrored in an atomic so that other threads can ask whether it is
    empty without racing the writer. Adding to a full list fails (the entry is dropped). */
template <typename Entry, int capacity>
class FixedNoteList
{
public:
    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    const Entry& operator[] (int index) const noexcept { return entries[(size_t) index]; }
    const Entry* begin() const noexcept { return entries.data(); }
    const Entry* end() const noexcept { return entries.data() + count; }

    /** Any thread: the number of entries the audio thread last left. */
    int sharedSize() const noexcept { return published.load (std::memory_order_relaxed); }

    bool add (const Entry& entry) noexcept
    {
        if (count >= capacity)
            return false;

        entries[(size_t) count++] = entry;
        publish();
        return true;
    }

    void removeAt (int index) noexcept
    {
        if (index < 0 || index >= count)
            return;

        for (int i = index; i < count - 1; ++i)
            entries[(size_t) i] = entries[(size_t) i + 1];

        --count;
        publish();
    }

    void clear() noexcept
    {
        count = 0;
        publish();
    }

    static constexpr int maxSize = capacity;

private:
    void publish() noexcept { published.store (count, std::memory_order_relaxed); }

    std::array<Entry, (size_t) capacity> entries {};
    int count = 0;
    std::atomic<int> published { 0 };
};

/** The notes that drive the pattern, in arrival order. */
class HeldNoteList : public FixedNoteList<HeldNote, 256>
{
public:
    /** Index of the first entry of this key (this note number on this channel), or -1: a
        key released on one channel never takes the entry of the same note held on another. */
    int indexOfKey (int note, int channel) const noexcept
    {
        for (int i = 0; i < size(); ++i)
            if ((*this)[i].note == note && (*this)[i].channel == channel)
                return i;
        return -1;
    }
};

/** The keys sent on unchanged, by channel and note number (the same note on two channels
    is two keys); a count per key answers "is this key passing through" in constant time
    for the note-off sweeps. */
class PassThroughNoteList : public FixedNoteList<int, 256>
{
public:
    bool add (int channel, int note) noexcept
    {
        if (! juce::isPositiveAndBelow (note, 128) || ! FixedNoteList::add (keyOf (channel, note)))
            return false;
        ++counts[(size_t) keyOf (channel, note)];
        return true;
    }

    /** Removes the first entry of this key; false when there is none. */
    bool removeFirst (int channel, int note) noexcept
    {
        if (! contains (channel, note))
            return false;
        const int key = keyOf (channel, note);
        for (int i = 0; i < size(); ++i)
        {
            if ((*this)[i] == key)
            {
                removeAt (i);
                --counts[(size_t) key];
                return true;
            }
        }
        return false;
    }

    bool contains (int channel, int note) const noexcept
    {
        return juce::isPositiveAndBelow (note, 128) && counts[(size_t) keyOf (channel, note)] != 0;
    }

    void clear() noexcept
    {
        FixedNoteList::clear();
        counts.fill (0);
    }

private:
    static int keyOf (int channel, int note) noexcept { return ((channel - 1) & 15) * 128 + (note & 127); }

    std::array<juce::uint16, 16 * 128> counts {};
};

/** The keys the engine's output holds on: for every channel and key, whether a note-on
    went out with no note-off since, and which input key it came from (the pattern's
    notes from the key that drives them, a note passed through from itself). Fixed
    storage, audio thread only. */
class SoundingNotes
{
public:
    SoundingNotes() noexcept { sources.fill (off); }

    bool isOn (int channel, int note) const noexcept { return at (channel, note) != off; }

    /** A note-on went out on channel for note, made for input key `source`. */
    void noteOn (int channel, int note, int source) noexcept
    {
        if (juce::isPositiveAndBelow (note, 128))
            at (channel, note) = (std::int16_t) juce::jlimit (0, 127, source);
    }

    void noteOff (int channel, int note) noexcept
    {
        if (juce::isPositiveAndBelow (note, 128))
            at (channel, note) = off;
    }

    /** Calls fn (note) for every note on this channel that key `source` made; fn may end it. */
    template <typename Fn>
    void forEachFrom (int channel, int source, Fn&& fn)
    {
        const auto base = (size_t) ((channel - 1) & 15) * 128;
        for (int note = 0; note < 128; ++note)
            if (sources[base + (size_t) note] == source)
                fn (note);
    }

    /** Calls fn (channel, note) for every note on. */
    template <typename Fn>
    void forEach (Fn&& fn)
    {
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i] != off)
                fn ((int) (i / 128) + 1, (int) (i % 128));
    }

private:
    static constexpr std::int16_t off = -1;

    std::int16_t& at (int channel, int note) noexcept { return sources[(size_t) (((channel - 1) & 15) * 128 + (note & 127))]; }
    std::int16_t at (int channel, int note) const noexcept { return sources[(size_t) (((channel - 1) & 15) * 128 + (note & 127))]; }

    std::array<std::int16_t, 16 * 128> sources;
};
