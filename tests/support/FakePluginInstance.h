/*
 * Serves a host's calls with fixed or recorded answers, so a test can steer the plugin through its
 * public fields and read back what the host did. Preparation stores the rate and block size,
 * processing overwrites the buffer and updates the counters, and layout queries go to a
 * replaceable callback. The fields are plain, unsynchronised values, so set or read them while no
 * other thread is processing.
 */
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

/** An in-process stand-in for a hosted instrument: configurable buses and latency,
    renders a constant level, counts calls and can block in processBlock. */
class FakePluginInstance : public juce::AudioPluginInstance
{
public:
    using BusesProperties = juce::AudioProcessor::BusesProperties;

    explicit FakePluginInstance (BusesProperties buses = BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true),
                                 int latency = 0)
        : AudioPluginInstance (buses)
    {
        setLatencySamples (latency);
    }

    /* Must hold a callable: isBusesLayoutSupported calls it without a check, and an empty
       std::function throws. */
    std::function<bool (const BusesLayout&)> layoutCheck = [] (const BusesLayout&) { return true; };
    float level = 0.5f;
    int preparedBlockSize = 0;
    double preparedRate = 0.0;
    /* Keeps its maximum across prepareToPlay calls; blocks of 256, 512 and 128 samples leave 512
       here and 3 in processCalls. */
    int largestBlockSeen = 0;
    int processCalls = 0;
    int releaseCalls = 0;
    std::function<void()> onDestroy;

    /* The callback runs before any member or the base is destroyed, so it can still read the
       counters. */
    ~FakePluginInstance() override { if (onDestroy) onDestroy(); }

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = "Fake";
        d.pluginFormatName = "Fake";
        d.isInstrument = true;
    }

    const juce::String getName() const override { return "Fake"; }
    void prepareToPlay (double rate, int block) override { preparedRate = rate; preparedBlockSize = block; }
    void releaseResources() override { ++releaseCalls; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++processCalls;
        largestBlockSeen = std::max (largestBlockSeen, buffer.getNumSamples());
        /* Fills every channel in the buffer, replacing any input, and sounds without a note
           because MIDI is ignored. */
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, buffer.getNumSamples());
    }
    bool isBusesLayoutSupported (const BusesLayout& l) const override { return layoutCheck (l); }
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    /* Appends four bytes without a terminator, after whatever the block already holds. */
    void getStateInformation (juce::MemoryBlock& m) override { m.append ("fake", 4); }
    void setStateInformation (const void*, int) override {}
};
