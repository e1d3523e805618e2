#pragma once
// Shared by the processor tests: a host play head and a run that holds notes
// and records the MIDI a processor sends back, on one timeline in samples.
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace HostingSupport
{
    /** A host transport with a fixed tempo in 4/4. */
    struct TestPlayHead : public juce::AudioPlayHead
    {
        double bpm = 120.0;
        bool playing = false;
        juce::int64 samples = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (playing);
            info.setTimeInSamples (samples);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            return info;
        }
    };

    /** One note event the processor sent, on the run's timeline. */
    struct Played
    {
        juce::int64 position;
        int note;
        bool on;
        int velocity;
        bool operator== (const Played&) const = default;
    };

    struct Run
    {
        double sampleRate = 48000.0;
        std::vector<int> blockSizes { 512 };  // used in turn
        juce::int64 length = 100000;          // samples
        std::vector<int> notes { 60 };        // held from pressAt to the end
        juce::uint8 velocity = 100;           // of every note-on
        juce::int64 pressAt = 100;
        juce::int64 releaseAt = -1;           // the held notes go up here (never when negative)
        float loudest = 0.0f;
        int outputChannels = 2;
        double hostTempo = 120.0;
        bool withPlayHead = true;

        /** Every note-on and note-off the processor sent back. */
        std::vector<Played> play (juce::AudioProcessor& processor);
    };

    /** Adds the note-ons and note-offs of a processed block, placed at the block's start. */
    void collectNotes (const juce::MidiBuffer& midi, juce::int64 blockStart, std::vector<Played>& played);

    std::vector<juce::int64> noteOnPositions (const std::vector<Played>& played);
    std::vector<juce::int64> noteOffPositions (const std::vector<Played>& played, int note);

    /** The built plug-in loaded through the framework's hosting (null when missing). */
    std::unique_ptr<juce::AudioPluginInstance> loadBuilt (juce::AudioPluginFormat& format, const juce::String& fileName);
}
