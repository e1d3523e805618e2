#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include "platform/WakeSignal.h"
#include <atomic>
#include <memory>
#include <vector>

/** Records what the step engine plays into a standard MIDI file.

    The audio thread only pushes fixed-size records into a lock-free queue and
    wakes, without locking, a writer thread of its own that sleeps otherwise and assembles the track and writes the file when the
    capture ends, so the audio thread never allocates, locks or touches a file.
    The written counter moves only once a file is complete on disk; a write
    that fails is counted apart and its reason kept for the editor. */
class MidiCapture
{
public:
    /** The counter is the editor state's capture-written counter. */
    explicit MidiCapture (std::atomic<int>& writtenCounter);
    ~MidiCapture();

    /** Where the next finished capture goes (message thread; read by the writer). */
    void setTargetFile (const juce::File& file);
    juce::File getTargetFile() const;

    //==============================================================================
    // Audio thread. The three calls follow the engine's block: start at a hit,
    // then the block count, then the copy of the block's output.

    /** A hit started or was skipped: begins a capture when the pattern asks for one
        and none is under way. The time signature and tempo go into the file's header. */
    void hitStarted (bool captureRequested, int numerator, int denominator, double tempo) noexcept;

    /** Once per block, with the tempo the block plays at: counts the block while
        capturing, or hands a finished capture to the writer once the request has gone
        away; its notes still sounding end where the last captured block ended. */
    void countBlock (bool captureRequested, int blockLength, double samplesPerMinute, double tempo) noexcept
    {
        // Nothing captured and nothing to hand over: the common block.
        if (running || blockCount != 0)
            countCapturedBlock (captureRequested, blockLength, samplesPerMinute, tempo);
    }

    /** Copies the block's output into the capture, timed in ticks of 240 per quarter
        note from the capture's origin. Ticks add up block by block, each block at its
        own tempo, and a tempo change goes into the track where it happened, so the file
        plays back as it was heard. */
    void copyEvents (const juce::MidiBuffer& output, bool captureRequested) noexcept;

    bool isRunning() const noexcept { return running; }

    //==============================================================================
    /** Failed writes so far, and the reason of the last one (any thread). */
    int getFailedWriteCount() const noexcept { return failedWrites.load(); }
    juce::String getLastError() const;

    /** Events lost because the writer fell behind (should stay 0). */
    int getDroppedEventCount() const noexcept { return droppedEvents.load(); }

    /** True while the writer holds work it has not finished (tests wait on it). */
    bool isWriterBusy() const noexcept;

    /** How often the writer thread has woken so far (it sleeps while nothing is queued). */
    int getWriterWakeups() const noexcept { return writerWakeups.load(); }

    static constexpr int ticksPerQuarterNote = 240;
    static constexpr const char* trackName = "Orvel Sequence";

private:
    void countCapturedBlock (bool captureRequested, int blockLength, double samplesPerMinute, double tempo) noexcept;

    struct Record
    {
        enum Kind : juce::uint8 { start, event, tempoChange, finish, discard };
        Kind kind = event;
        juce::uint8 size = 0;
        juce::uint8 bytes[3] {};
        double tick = 0.0;
        int numerator = 4, denominator = 4;
        double tempo = 120.0;
    };

    class Writer;

    bool push (const Record& record, bool control) noexcept;

    // Writer side.
    void drain();
    void handle (const Record& record);
    void writeFile (double stopTick);
    void reportFailure (const juce::String& reason);

    std::atomic<int>& writtenCounter;
    std::atomic<int> failedWrites { 0 }, droppedEvents { 0 };
    std::atomic<bool> writerWorking { false };
    std::atomic<int> writerWakeups { 0 };
    ZB::WakeSignal wake;

    juce::AbstractFifo fifo;
    std::vector<Record> records;

    // Audio side.
    int blockCount = 0;
    bool running = false;
    double blockStartTick = 0.0;    // tick of the current block's first sample
    double ticksPerSample = 0.0;    // the current block's tempo
    int currentBlockLength = 0;
    double capturedTempo = 0.0;     // the tempo the track says at this point

    // Writer side.
    juce::MidiMessageSequence sequence;
    bool sequenceOpen = false;

    mutable juce::CriticalSection fileLock;
    juce::File targetFile;
    juce::String lastError;

    std::unique_ptr<Writer> writer;

    JUCE_DECLARE_NON_COPYABLE (MidiCapture)
};
