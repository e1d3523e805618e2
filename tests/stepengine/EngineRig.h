#pragma once
#include "engine/StepEngine.h"
#include <functional>
#include <vector>

/** A play head whose position the test sets. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

/** One MIDI event at an absolute sample position of a whole run. */
struct TimedEvent
{
    juce::int64 time = 0;
    juce::MidiMessage message;
};

/** A model and an engine at 48 kHz with a host play head at 120 bpm, stopped, fed by
    a list of timed input events cut into blocks of the sizes a generator gives. */
struct EngineRig
{
    EngineRig();

    /** Changes the working pattern and publishes it. */
    void editPattern (const std::function<void (SequenceState&)>& edit);

    /** Runs `total` samples; blockSize (index) gives each block's length. Input events
        are delivered in the block that holds them. Returns the output with absolute times. */
    std::vector<TimedEvent> run (const std::vector<TimedEvent>& input, juce::int64 total,
                                 const std::function<int (int)>& blockSize);

    std::vector<TimedEvent> run (const std::vector<TimedEvent>& input, juce::int64 total, int blockSize)
    {
        return run (input, total, [blockSize] (int) { return blockSize; });
    }

    ProcessorModel model { nullptr, false };
    StepEngine engine { model };
    FakePlayHead playHead;
    juce::AudioPlayHead* playHeadToUse = &playHead;
    juce::int64 elapsed = 0;
    int blocksRun = 0;
    /** Called before every block with the block's first absolute sample. */
    std::function<void (juce::int64)> beforeBlock;
    /** Called right after every block. */
    std::function<void()> afterBlock;
};

TimedEvent noteOn (juce::int64 time, int note, int velocity = 100, int channel = 1);
TimedEvent noteOff (juce::int64 time, int note, int channel = 1);

/** Note-ons (or note-offs) only, as (time, note, velocity) triples. */
struct NoteEvent
{
    juce::int64 time;
    int note;
    int velocity;
    bool operator== (const NoteEvent&) const = default;
};

inline void PrintTo (const NoteEvent& e, std::ostream* os)
{
    *os << "{" << e.time << ", note " << e.note << ", velocity " << e.velocity << "}";
}

std::vector<NoteEvent> noteOns (const std::vector<TimedEvent>& events);
std::vector<NoteEvent> noteOffs (const std::vector<TimedEvent>& events);

/** Times at which note-off sweeps happen (one entry per distinct time with note-offs). */
std::vector<juce::int64> noteOffTimes (const std::vector<TimedEvent>& events);

/** Block sizes every timing test runs with; index 0 is the reference. The last entry
    is a generator of varying sizes (1..4096, fixed seed). */
std::vector<std::function<int (int)>> blockSizeVariants();
std::vector<juce::String> blockSizeVariantNames();

/** Event lists as comparable text lines, for readable failures. */
std::vector<juce::String> describe (const std::vector<TimedEvent>& events);

/** A run described once and played with every block size of blockSizeVariants(). */
struct Scenario
{
    std::function<void (EngineRig&)> setUp;
    std::vector<TimedEvent> input;
    juce::int64 total = 48000;
};

/** Plays the scenario with every block size, expects each output to equal the first
    (512-sample blocks) and returns that one. */
std::vector<TimedEvent> runWithEveryBlockSize (const Scenario& scenario);
