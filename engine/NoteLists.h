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
    /** Index of the first entry with this note number, or -1. */
    int indexOfNote (int note) const noexcept
    {
        for (int i = 0; i < size(); ++i)
            if ((*this)[i].note == note)
                return i;
        return -1;
    }
};

/** The note numbers sent on unchanged; a per-note count answers "is this note passing
    through" in constant time for the note-off sweeps. */
class PassThroughNoteList : public FixedNoteList<int, 256>
{
public:
    bool add (int note) noexcept
    {
        if (! juce::isPositiveAndBelow (note, 128) || ! FixedNoteList::add (note))
            return false;
        ++counts[(size_t) note];
        return true;
    }

    /** Removes the first entry with this number; false when there is none. */
    bool removeFirst (int note) noexcept
    {
        for (int i = 0; i < size(); ++i)
        {
            if ((*this)[i] == note)
            {
                removeAt (i);
                --counts[(size_t) note];
                return true;
            }
        }
        return false;
    }

    bool contains (int note) const noexcept
    {
        return juce::isPositiveAndBelow (note, 128) && counts[(size_t) note] != 0;
    }

    void clear() noexcept
    {
        FixedNoteList::clear();
        counts.fill (0);
    }

private:
    std::array<juce::uint16, 128> counts {};
};
