#pragma once
#include "SequenceState.h"
#include <atomic>

/** Carries the working pattern to the audio thread without blocking it: a
    triple buffer whose writer fills its own slot and swaps it into the middle, and
    whose reader swaps the middle for its own slot when a newer copy is there. The
    writer and the reader each own one slot at every moment, so the reader never
    sees a slot while it is being written.

    The working pattern has more than one writer (the editor, preset and state loads
    on the message thread, a host's state calls on its own thread). Every writer holds
    the writer lock around its edit and its publish. The audio thread never writes it,
    as the message thread reads it without the lock: what playing changes in the
    pattern (a random step redrawn after it played, the step to select when a run
    ends) is posted here and taken into the working pattern by the message thread. */
class SequenceStateChannel
{
public:
    using WriterLock = juce::CriticalSection;
    using ScopedWrite = WriterLock::ScopedLockType;
    using ScopedTryWrite = WriterLock::ScopedTryLockType;

    /** The working pattern is the given one; it is published and taken once, so the
        reader starts on a copy of it. */
    explicit SequenceStateChannel (const SequenceState& initial = SequenceState());

    /** The pattern every writer edits in place (only while holding the writer lock). */
    SequenceState working;

    /** Recursive, so a writer may hold it around an edit that publishes itself. */
    WriterLock& getWriterLock() noexcept { return writerLock; }

    /** Copies the working pattern for the reader; takes the writer lock, so call it
        from the message thread (or any thread that may wait). Returns whether an earlier
        copy was still unread. */
    int publish();

    /** The audio thread's publish: does nothing and returns false while another writer
        holds the lock. Copies everything but the category text (no allocation, no free);
        the engine never reads the category. */
    bool tryPublishFromAudioThread() noexcept;

    /** Reader: a copy newer than the one held is waiting. */
    bool hasNewState() const noexcept;

    /** Reader: takes the newest copy (or keeps the one held when there is none newer).
        The reader owns that copy, and may change it, until its next call. */
    SequenceState* acquireLatest() noexcept;

    /** The copy the reader holds. */
    SequenceState* readerSlot = nullptr;

    /** The lower-panel page (`pageSelector`) of the last published pattern, for the
        audio thread, which must not read the working pattern. */
    int getPublishedPage() const noexcept { return publishedPage.load (std::memory_order_relaxed); }

    //==============================================================================
    // What playing changes, handed back from the audio thread (no lock, no allocation).

    /** Audio thread: it redrew random step `index` in the copy it plays. Until the
        working pattern has taken the shape, every newer copy the reader takes gets it too. */
    void postRedrawnShape (int index, int shape) noexcept;

    /** Audio thread: the step the editor should select (-1 for none). */
    void postSelection (int index) noexcept;

    static constexpr int noSelectionPosted = -2;

    bool hasPosted() const noexcept
    {
        return postedShapes.load (std::memory_order_acquire) != 0
            || postedSelection.load (std::memory_order_acquire) != noSelectionPosted;
    }

    /** What takePosted moved into the working pattern: the steps whose shapes changed
        (one bit each) and the selection (noSelectionPosted when none came). */
    struct Posted
    {
        juce::uint32 redrawnSteps = 0;
        int selection = noSelectionPosted;
    };

    /** Any writer, holding the writer lock: takes what the audio thread posted into the
        working pattern (nothing is published). A step no longer marked random keeps
        its content. */
    Posted takePosted() noexcept;

private:
    // The middle index carries this bit while it names a copy the reader has not taken.
    static constexpr int freshBit = 4;
    static constexpr int indexMask = 3;

    void copyIntoWriteSlotAndSwap (bool withCategory) noexcept;

    WriterLock writerLock;
    std::array<SequenceState, 3> slots;
    int writeIndex = 0;                 // the writer's slot; touched only under the writer lock
    std::atomic<int> middle { 1 };      // the slot between writer and reader, plus freshBit
    int readIndex = 2;                  // the reader's slot; touched only by the reader
    std::atomic<int> publishedPage { 0 };

    void applyPostedShapes (SequenceState& target, juce::uint32 steps) const noexcept;

    std::array<std::atomic<int>, SequenceState::numSteps> redrawnShapes {};
    std::atomic<juce::uint32> postedShapes { 0 };
    std::atomic<int> postedSelection { noSelectionPosted };
};
