/*
 * Plays a processor as a host would, block after block on one sample timeline, and turns the MIDI
 * it leaves behind into a list of note events. Run::play feeds the held notes in and passes each
 * processed block to collectNotes; the two position functions then reduce that list to times a
 * test can compare. loadBuilt stands apart and supplies a hosted plug-in instance, which play can
 * drive like any other processor.
 */
#include "HostingSupport.h"
#include "support/TestHelpers.h"
#include <algorithm>

namespace HostingSupport
{
    std::vector<Played> Run::play (juce::AudioProcessor& processor)
    {
        // Only tempo and position are set here, so the transport reads as stopped for the whole
        // run.
        TestPlayHead playHead;
        playHead.bpm = hostTempo;
        processor.setPlayHead (withPlayHead ? &playHead : nullptr);
        // The largest size is announced before playing, so no later block exceeds it. blockSizes
        // must hold at least one entry, here and for the modulo below.
        const int largest = *std::max_element (blockSizes.begin(), blockSizes.end());
        processor.setRateAndBufferSizeDetails (sampleRate, largest);
        processor.prepareToPlay (sampleRate, largest);

        juce::AudioBuffer<float> buffer (juce::jmax (outputChannels, processor.getTotalNumOutputChannels()), largest);
        juce::MidiBuffer midi;
        std::vector<Played> played;
        juce::int64 position = 0;
        size_t nextSize = 0;
        loudest = 0.0f;

        while (position < length)
        {
            // The last block is not shortened, so a run can pass its length: 30000 samples in
            // blocks of 512 end at 30208.
            const int size = blockSizes[nextSize++ % blockSizes.size()];
            midi.clear();
            // The half-open range puts the press in exactly one block. A negative time matches
            // none, because position starts at 0.
            if (pressAt >= position && pressAt < position + size)
                for (int note : notes)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), (int) (pressAt - position));
            if (releaseAt >= position && releaseAt < position + size)
                for (int note : notes)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), (int) (releaseAt - position));

            // A view of the first samples of the large buffer, without a copy. Clearing it first
            // means the peak measures only this block.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), size);
            block.clear();
            playHead.samples = position;
            processor.processBlock (block, midi);
            loudest = std::max (loudest, TestHelpers::peak (block));

            // The processor rewrites the buffer in place, so what it holds now is output,
            // including any input note left in it.
            collectNotes (midi, position, played);
            position += size;
        }

        processor.releaseResources();
        // The play head is a local, so the processor must let go of it before this returns.
        processor.setPlayHead (nullptr);
        return played;
    }

    void collectNotes (const juce::MidiBuffer& midi, juce::int64 blockStart, std::vector<Played>& played)
    {
        for (const auto meta : midi)
        {
            const auto m = meta.getMessage();
            // A note-on with velocity 0 counts as a note-off, as JUCE reads it by default.
            if (m.isNoteOn())
                played.push_back ({ blockStart + meta.samplePosition, m.getNoteNumber(), true, m.getVelocity() });
            else if (m.isNoteOff())
                played.push_back ({ blockStart + meta.samplePosition, m.getNoteNumber(), false, 0 });
        }
    }

    std::vector<juce::int64> noteOnPositions (const std::vector<Played>& played)
    {
        std::vector<juce::int64> result;
        // Only neighbours are compared, which is enough for events in time order: a chord at
        // sample 100 gives one entry.
        for (const auto& p : played)
            if (p.on && (result.empty() || result.back() != p.position))
                result.push_back (p.position);
        return result;
    }

    std::vector<juce::int64> noteOffPositions (const std::vector<Played>& played, int note)
    {
        std::vector<juce::int64> result;
        for (const auto& p : played)
            if (! p.on && p.note == note && (result.empty() || result.back() != p.position))
                result.push_back (p.position);
        return result;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadBuilt (juce::AudioPluginFormat& format, const juce::String& fileName)
    {
        const auto file = TestHelpers::findInBuild (fileName);
        if (! file.exists())
            return nullptr;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, file.getFullPathName());
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        // The error text is dropped; a failed creation reaches the caller as null.
        auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        if (instance != nullptr)
            instance->enableAllBuses();
        return instance;
    }
}
