/*
 * Hands pattern copies from the writers to one reader by exchanging slot indices, and brings the
 * reader's own changes back through atomics. A publish fills the writer's slot and trades it for
 * the middle one; the reader trades its slot for the middle one only when that is marked fresh.
 * Redrawn shapes and a selection stay posted until takePosted moves them into the working pattern.
 */
#include "SequenceStateChannel.h"

SequenceStateChannel::SequenceStateChannel (const SequenceState& initial)
    : working (initial), slots { initial, initial, initial }
{
    readerSlot = &slots[(size_t) readIndex];
    // This leaves slot 0 in the middle and slot 1 with the writer; the acquire then gives the
    // reader slot 0 and puts slot 2 in the middle.
    publish();
    acquireLatest();
}

int SequenceStateChannel::publish()
{
    const ScopedWrite lock (writerLock);
    // Must be read before the swap, which sets the fresh bit itself.
    const bool wasUnread = hasNewState();
    copyIntoWriteSlotAndSwap (true);
    return wasUnread ? 1 : 0;
}

bool SequenceStateChannel::tryPublishFromAudioThread() noexcept
{
    const ScopedTryWrite lock (writerLock);
    if (! lock.isLocked())
        return false;

    copyIntoWriteSlotAndSwap (false);
    return true;
}

void SequenceStateChannel::copyIntoWriteSlotAndSwap (bool withCategory) noexcept
{
    auto& slot = slots[(size_t) writeIndex];
    if (withCategory)
        slot = working;
    else
        slot.copyAllButCategoryFrom (working);
    publishedPage.store (working.pageSelector, std::memory_order_relaxed);

    // acq_rel: the slot's contents are visible to the reader that takes this index,
    // and the slot we get back is no longer read by it.
    const int previous = middle.exchange (writeIndex | freshBit, std::memory_order_acq_rel);
    // A previous value of 5 is slot 1, still unread: the mask leaves 1, and the next publish
    // overwrites that copy.
    writeIndex = previous & indexMask;
}

bool SequenceStateChannel::hasNewState() const noexcept
{
    return (middle.load (std::memory_order_acquire) & freshBit) != 0;
}

SequenceState* SequenceStateChannel::acquireLatest() noexcept
{
    if (hasNewState())
    {
        // Storing the plain index clears the fresh bit, so hasNewState stays false until the next
        // publish.
        const int previous = middle.exchange (readIndex, std::memory_order_acq_rel);
        readIndex = previous & indexMask;
        readerSlot = &slots[(size_t) readIndex];

        // A copy published before the working pattern took a redraw would undo it.
        if (const auto pending = postedShapes.load (std::memory_order_acquire); pending != 0)
            applyPostedShapes (*readerSlot, pending);
    }

    return readerSlot;
}

//==============================================================================
void SequenceStateChannel::postRedrawnShape (int index, int shape) noexcept
{
    if (! juce::isPositiveAndBelow (index, SequenceState::numSteps))
        return;

    redrawnShapes[(size_t) index].store (shape, std::memory_order_relaxed);
    // The shape is stored before its bit is released, so a thread that sees the bit reads that
    // shape or a later one.
    postedShapes.fetch_or (1u << index, std::memory_order_release);
}

void SequenceStateChannel::postSelection (int index) noexcept
{
    postedSelection.store (index, std::memory_order_release);
}

SequenceStateChannel::Posted SequenceStateChannel::takePosted() noexcept
{
    Posted posted;
    // Reads and clears the bits in one operation, so a post arriving afterwards sets its bit again
    // for the next call.
    posted.redrawnSteps = postedShapes.exchange (0, std::memory_order_acq_rel);
    applyPostedShapes (working, posted.redrawnSteps);

    posted.selection = postedSelection.exchange (noSelectionPosted, std::memory_order_acq_rel);
    if (posted.selection != noSelectionPosted)
        working.selectedStep = juce::jlimit (-1, SequenceState::numSteps - 1, posted.selection);
    return posted;
}

void SequenceStateChannel::applyPostedShapes (SequenceState& target, juce::uint32 steps) const noexcept
{
    for (int i = 0; i < SequenceState::numSteps; ++i)
    {
        auto& step = target.steps[(size_t) i];
        if ((steps & (1u << i)) == 0 || ! step.isRandom)
            continue;

        step.shapeValue = juce::jlimit (1, StepSettings::maxHits, redrawnShapes[(size_t) i].load (std::memory_order_relaxed));
        // The derived fields follow the new hit count, as after every edit of a step.
        step.updateAccentThreshold();
        step.updateAccents();
        step.updateHasTiesOrRests();
    }
}
