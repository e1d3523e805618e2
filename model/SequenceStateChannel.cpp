#include "SequenceStateChannel.h"

SequenceStateChannel::SequenceStateChannel (const SequenceState& initial)
    : working (initial), slots { initial, initial, initial }
{
    readerSlot = &slots[(size_t) readIndex];
    publish();
    acquireLatest();
}

int SequenceStateChannel::publish()
{
    const ScopedWrite lock (writerLock);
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
        const int previous = middle.exchange (readIndex, std::memory_order_acq_rel);
        readIndex = previous & indexMask;
        readerSlot = &slots[(size_t) readIndex];
    }

    return readerSlot;
}
