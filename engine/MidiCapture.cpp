#include "MidiCapture.h"

namespace
{
    constexpr int queueSize = 1 << 15;
    constexpr int controlReserve = 16; // room kept for start/finish records when events pile up
}

// Sleeps until the audio thread has queued something (its wake neither locks nor
// allocates), then drains the queue; an idle instance's writer never runs.
class MidiCapture::Writer : public juce::Thread
{
public:
    explicit Writer (MidiCapture& ownerToUse) : juce::Thread ("MIDI capture writer"), owner (ownerToUse) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            owner.wake.wait();
            owner.writerWakeups.fetch_add (1, std::memory_order_relaxed);
            owner.drain();
        }
        owner.drain(); // a capture that ended just before shutdown still gets its file
    }

private:
    MidiCapture& owner;
};

MidiCapture::MidiCapture (std::atomic<int>& counter)
    : writtenCounter (counter), fifo (queueSize), records ((size_t) queueSize)
{
    writer = std::make_unique<Writer> (*this);
    writer->startThread();
}

MidiCapture::~MidiCapture()
{
    // Once asked and woken the writer always ends: it is waited for, never killed after a
    // bound, which on a slow enough machine would cut the last capture file short or crash.
    writer->signalThreadShouldExit();
    wake.signal();
    writer->stopThread (-1);
}

void MidiCapture::setTargetFile (const juce::File& file)
{
    const juce::ScopedLock sl (fileLock);
    targetFile = file;
}

juce::File MidiCapture::getTargetFile() const
{
    const juce::ScopedLock sl (fileLock);
    return targetFile;
}

juce::String MidiCapture::getLastError() const
{
    const juce::ScopedLock sl (fileLock);
    return lastError;
}

bool MidiCapture::isWriterBusy() const noexcept
{
    return fifo.getNumReady() > 0 || writerWorking.load();
}

//==============================================================================
bool MidiCapture::push (const Record& record, bool control) noexcept
{
    if (fifo.getFreeSpace() < (control ? 1 : controlReserve))
    {
        droppedEvents.fetch_add (1);
        return false;
    }
    {
        const auto scope = fifo.write (1);
        records[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = record;
    }
    wake.signal();
    return true;
}

void MidiCapture::hitStarted (bool captureRequested, int numerator, int denominator, double tempo) noexcept
{
    // Only one header per capture, even when a block both skips and starts a hit.
    if (blockCount != 0 || running || ! captureRequested)
        return;

    running = true;
    capturedTempo = tempo;
    Record record;
    record.kind = Record::start;
    record.numerator = numerator;
    record.denominator = denominator;
    record.tempo = tempo;
    push (record, true);
}

void MidiCapture::countCapturedBlock (bool captureRequested, int blockLength,
                                      double samplesPerMinute, double tempo) noexcept
{
    // Where the block before this one ended, at that block's own tempo.
    const double endOfLastBlock = blockStartTick + currentBlockLength * ticksPerSample;

    if (captureRequested && running)
    {
        ++blockCount;
        if (blockCount > 1)
            blockStartTick = endOfLastBlock;
        currentBlockLength = juce::jmax (0, blockLength);
        ticksPerSample = samplesPerMinute > 0.0 ? tempo / samplesPerMinute * ticksPerQuarterNote : 0.0;

        if (tempo > 0.0 && tempo != capturedTempo)
        {
            capturedTempo = tempo;
            Record record;
            record.kind = Record::tempoChange;
            record.tempo = tempo;
            record.tick = juce::jmax (0.0, blockStartTick);
            push (record, true);
        }
        return;
    }

    if (blockCount == 0 && ! running)
        return;

    Record record;
    record.kind = blockCount != 0 ? Record::finish : Record::discard;
    record.tick = juce::jmax (0.0, endOfLastBlock);
    push (record, true);

    blockCount = 0;
    running = false;
    blockStartTick = ticksPerSample = capturedTempo = 0.0;
    currentBlockLength = 0;
}

void MidiCapture::copyEvents (const juce::MidiBuffer& output, bool captureRequested) noexcept
{
    if (! captureRequested || ! running || blockCount == 0 || ticksPerSample <= 0.0)
        return;

    for (const auto metadata : output)
    {
        const double t = metadata.samplePosition;
        // Every event of the capture's first block lands at tick 0; its last one is the
        // origin, so the block starts that many samples before tick 0.
        if (blockCount == 1)
            blockStartTick = -t * ticksPerSample;

        if (metadata.numBytes > 3)
            continue; // system-exclusive data is not kept in the captured track

        Record record;
        record.kind = Record::event;
        record.size = (juce::uint8) metadata.numBytes;
        std::copy (metadata.data, metadata.data + metadata.numBytes, record.bytes);
        record.tick = blockStartTick + t * ticksPerSample;
        push (record, false);
    }
}

//==============================================================================
void MidiCapture::drain()
{
    writerWorking.store (true);
    while (fifo.getNumReady() > 0)
    {
        Record record;
        {
            const auto scope = fifo.read (1);
            record = records[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }
        handle (record);
    }
    writerWorking.store (false);
}

void MidiCapture::handle (const Record& record)
{
    switch (record.kind)
    {
        case Record::start:
        {
            sequence.clear();
            sequenceOpen = true;
            auto name = juce::MidiMessage::textMetaEvent (3, trackName);
            name.setTimeStamp (0.0);
            sequence.addEvent (name);
            auto timeSig = juce::MidiMessage::timeSignatureMetaEvent (record.numerator, record.denominator);
            timeSig.setTimeStamp (0.0);
            sequence.addEvent (timeSig);
            const double tempo = record.tempo > 0.0 ? record.tempo : 120.0;
            auto tempoEvent = juce::MidiMessage::tempoMetaEvent ((int) (60.0 / tempo * 1000000.0));
            tempoEvent.setTimeStamp (0.0);
            sequence.addEvent (tempoEvent);
            break;
        }
        case Record::event:
            if (sequenceOpen && record.size > 0)
                sequence.addEvent (juce::MidiMessage (record.bytes, (int) record.size, record.tick));
            break;
        case Record::tempoChange:
            if (sequenceOpen)
            {
                auto tempoEvent = juce::MidiMessage::tempoMetaEvent ((int) (60.0 / record.tempo * 1000000.0));
                tempoEvent.setTimeStamp (record.tick);
                sequence.addEvent (tempoEvent);
            }
            break;
        case Record::finish:
            if (sequenceOpen)
                writeFile (record.tick);
            sequence.clear();
            sequenceOpen = false;
            break;
        case Record::discard:
            sequence.clear();
            sequenceOpen = false;
            break;
    }
}

void MidiCapture::writeFile (double stopTick)
{
    const auto target = getTargetFile();
    if (target == juce::File())
        return reportFailure ("no capture file is set");

    // A note still sounding when the capture stopped ends where it stopped, so the
    // file never leaves a note on.
    sequence.updateMatchedPairs();
    juce::Array<juce::MidiMessage> closing;
    for (auto* holder : sequence)
        if (holder->message.isNoteOn() && holder->noteOffObject == nullptr)
            closing.add (juce::MidiMessage::noteOff (holder->message.getChannel(), holder->message.getNoteNumber(), (juce::uint8) 64)
                             .withTimeStamp (juce::jmax (stopTick, holder->message.getTimeStamp())));
    for (const auto& message : closing)
        sequence.addEvent (message);
    sequence.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (sequence);

    if (! target.getParentDirectory().createDirectory())
        return reportFailure ("cannot create the folder " + target.getParentDirectory().getFullPathName());

    // The file appears whole or not at all: written beside it, then moved over it.
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream stream (temp.getFile(), 16384);
        if (! stream.openedOk())
            return reportFailure ("cannot write " + temp.getFile().getFullPathName());
        if (! file.writeTo (stream, 1))
            return reportFailure ("cannot write the MIDI data to " + temp.getFile().getFullPathName());
        stream.flush();
        if (stream.getStatus().failed())
            return reportFailure (stream.getStatus().getErrorMessage());
    }
    if (! temp.overwriteTargetFileWithTemporary())
        return reportFailure ("cannot replace " + target.getFullPathName());

    writtenCounter.fetch_add (1);
}

void MidiCapture::reportFailure (const juce::String& reason)
{
    {
        const juce::ScopedLock sl (fileLock);
        lastError = reason;
    }
    failedWrites.fetch_add (1);
}
