/*
 * Plays timed MIDI through the step engine block by block and returns what comes out, stamped with
 * sample times on the rig's own clock. That clock and the block counter carry over between calls
 * of run, so a second call goes on where the first ended. Free functions reduce the output to
 * notes, times or text, and the last one replays a scenario at each block size, expecting
 * identical events.
 */
#include "EngineRig.h"
#include <gtest/gtest.h>
#include <random>

EngineRig::EngineRig()
{
    engine.setRunsStandalone (false);
    // 4096 is also the largest size blockSizeVariants() hands out; raise both together.
    engine.prepare (48000.0, 4096);
    playHead.info.setBpm (120.0);
    playHead.info.setIsPlaying (false);
}

void EngineRig::editPattern (const std::function<void (SequenceState&)>& edit)
{
    // Held over both the edit and the publish, so no other holder of this lock can write in
    // between.
    const SequenceStateChannel::ScopedWrite lock (model.channel.getWriterLock());
    edit (model.channel.working);
    model.channel.publish();
}

std::vector<TimedEvent> EngineRig::run (const std::vector<TimedEvent>& input, juce::int64 total,
                                        const std::function<int (int)>& blockSize)
{
    std::vector<TimedEvent> output;
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) engine.getOutputCapacity()); // as roomy as the processor makes the host's buffer
    size_t next = 0;
    const juce::int64 end = elapsed + total;

    while (elapsed < end)
    {
        // The last block is cut to end exactly at the total: 1000 samples in blocks of 512 run as
        // 512 and 488.
        const int length = (int) juce::jmin<juce::int64> (blockSize (blocksRun), end - elapsed);
        midi.clear();
        // Input must be sorted by time, as an early event behind a later one waits for it. With
        // blocks of 512, an event at 700 enters the second block at offset 188.
        while (next < input.size() && input[next].time < elapsed + length)
        {
            const auto& event = input[next++];
            // Events from before the clock's present time land on the block's first sample.
            midi.addEvent (event.message, (int) juce::jmax<juce::int64> (0, event.time - elapsed));
        }

        if (beforeBlock)
            beforeBlock (elapsed);

        engine.processBlock (midi, length, playHeadToUse);

        if (afterBlock)
            afterBlock();

        // The engine works in place: what the buffer holds now is its output.
        for (const auto meta : midi)
        {
            EXPECT_GE (meta.samplePosition, 0);
            EXPECT_LT (meta.samplePosition, length);
            output.push_back ({ elapsed + meta.samplePosition, meta.getMessage() });
        }

        elapsed += length;
        ++blocksRun;
    }

    return output;
}

TimedEvent noteOn (juce::int64 time, int note, int velocity, int channel)
{
    return { time, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) };
}

TimedEvent noteOff (juce::int64 time, int note, int channel)
{
    return { time, juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64) };
}

std::vector<NoteEvent> noteOns (const std::vector<TimedEvent>& events)
{
    std::vector<NoteEvent> result;
    for (const auto& e : events)
        if (e.message.isNoteOn())
            result.push_back ({ e.time, e.message.getNoteNumber(), e.message.getVelocity() });
    return result;
}

std::vector<NoteEvent> noteOffs (const std::vector<TimedEvent>& events)
{
    std::vector<NoteEvent> result;
    for (const auto& e : events)
        if (e.message.isNoteOff())
            result.push_back ({ e.time, e.message.getNoteNumber(), 0 });
    return result;
}

std::vector<juce::int64> noteOffTimes (const std::vector<TimedEvent>& events)
{
    std::vector<juce::int64> result;
    // Skips only a repeat of the previous time, so a chord released together gives one entry.
    for (const auto& e : events)
        if (e.message.isNoteOff() && (result.empty() || result.back() != e.time))
            result.push_back (e.time);
    return result;
}

std::vector<std::function<int (int)>> blockSizeVariants()
{
    std::vector<std::function<int (int)>> variants;
    for (int size : { 512, 64, 100, 128, 256, 1000, 1024, 2048, 4096 })
        variants.push_back ([size] (int) { return size; });

    // Shared, so copies of the function use one table; the fixed seed keeps the sizes repeatable.
    auto sizes = std::make_shared<std::vector<int>>();
    std::mt19937 random (1234);
    std::uniform_int_distribution<int> pick (1, 4096);
    for (int i = 0; i < 100000; ++i)
        sizes->push_back (pick (random));
    variants.push_back ([sizes] (int index) { return (*sizes)[(size_t) index % sizes->size()]; });
    return variants;
}

std::vector<juce::String> blockSizeVariantNames()
{
    // Same order as blockSizeVariants(), since failures are labelled by index.
    return { "512", "64", "100", "128", "256", "1000", "1024", "2048", "4096", "varying" };
}

std::vector<juce::String> describe (const std::vector<TimedEvent>& events)
{
    std::vector<juce::String> lines;
    for (const auto& e : events)
        lines.push_back (juce::String (e.time) + " " + e.message.getDescription());
    return lines;
}

std::vector<TimedEvent> runWithEveryBlockSize (const Scenario& scenario)
{
    std::vector<TimedEvent> reference;
    const auto variants = blockSizeVariants();
    const auto names = blockSizeVariantNames();

    for (size_t i = 0; i < variants.size(); ++i)
    {
        // A fresh rig each time, so no clock or pattern state leaks into the next size.
        EngineRig rig;
        if (scenario.setUp)
            scenario.setUp (rig);
        auto output = rig.run (scenario.input, scenario.total, variants[i]);

        if (i == 0)
            reference = output;
        else
            EXPECT_EQ (describe (output), describe (reference)) << "block size " << names[i];
    }
    return reference;
}
