#pragma once
#include "../events/CallbackList.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

namespace ZB::Audio
{
    /** An audio processor with no sound of its own: it owns at most one hosted
        plug-in and forwards to it under a lock. Swaps hold the lock; processing
        only tries it and plays silence while a swap is under way. */
    class ForwardingProcessor : public juce::AudioProcessor
    {
    public:
        ForwardingProcessor();
        ~ForwardingProcessor() override;

        /** Replaces the hosted instance (null removes it) and prepares the new one
            at the last rate and block size; moves the listener onto it. */
        void setPlugin (std::unique_ptr<juce::AudioPluginInstance> newPlugin, juce::AudioProcessorListener* listener);
        juce::AudioPluginInstance* getPlugin() const;
        bool hasPlugin() const;

        /** Audio-thread check: whether a plug-in is installed, when the lock is free;
            also hands it the play head. Returns false when the lock is busy. */
        bool tryPassPlayHead (juce::AudioPlayHead* playHead)
        {
            // Without a plug-in there is nothing to hand over, and the lock is left alone.
            return pluginInstalled.load() && passPlayHeadToPlugin (playHead);
        }

        /** The processor the host sees; it receives the hosted plug-in's latency. */
        void setOuterProcessor (juce::AudioProcessor* outer) { outerProcessor = outer; }

        /** For the state calls that must not wait on the swap lock (both run on the message thread). */
        juce::AudioPluginInstance* getPluginUnlocked() const noexcept { return plugin.get(); }

        Events::CallbackList pluginRemoved, pluginSet;

        double getStoredSampleRate() const noexcept { return storedSampleRate; }
        int getStoredBlockSize() const noexcept { return storedBlockSize; }
        juce::CriticalSection& getLock() noexcept { return lock; }

        //==============================================================================
        const juce::String getName() const override;
        juce::StringArray getAlternateDisplayNames() const override;
        void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
        void releaseResources() override;
        void memoryWarningReceived() override;
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
        void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
        void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
        void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
        bool canAddBus (bool isInput) const override;
        bool canRemoveBus (bool isInput) const override;
        bool supportsDoublePrecisionProcessing() const override;
        double getTailLengthSeconds() const override;
        bool acceptsMidi() const override;
        bool producesMidi() const override;
        bool supportsMPE() const override;
        bool isMidiEffect() const override;
        void reset() override;
        juce::AudioProcessorParameter* getBypassParameter() const override;
        void setNonRealtime (bool isNonRealtime) noexcept override;
        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override;
        void refreshParameterList() override;
        int getNumPrograms() override;
        int getCurrentProgram() override;
        void setCurrentProgram (int index) override;
        const juce::String getProgramName (int index) override;
        void changeProgramName (int index, const juce::String& newName) override;
        void getStateInformation (juce::MemoryBlock& destData) override;
        void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
        void setStateInformation (const void* data, int sizeInBytes) override;
        void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;
        void numChannelsChanged() override;
        void numBusesChanged() override;
        void processorLayoutsChanged() override;
        void addListener (juce::AudioProcessorListener* newListener) override;
        void removeListener (juce::AudioProcessorListener* listenerToRemove) override;
        void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
        juce::AudioProcessor::CurveData getResponseCurve (juce::AudioProcessor::CurveData::Type type) const override;
        void updateTrackProperties (const juce::AudioProcessor::TrackProperties& properties) override;

    private:
        bool passPlayHeadToPlugin (juce::AudioPlayHead* playHead);

        template <typename Sample>
        void render (juce::AudioBuffer<Sample>& block, juce::MidiBuffer& midi, juce::AudioBuffer<Sample>& scratch, bool bypassed);

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::atomic<bool> pluginInstalled { false }; // set with the lock held, read without it
        juce::AudioProcessor* outerProcessor = nullptr;
        juce::AudioBuffer<float> floatScratch { 2, 2048 };
        juce::AudioBuffer<double> doubleScratch { 2, 2048 };
        juce::MidiBuffer chunkMidi, chunkOutput; // reserved once; used only for over-long host blocks
        double storedSampleRate = 44100.0;
        int storedBlockSize = 2048;
        mutable juce::CriticalSection lock;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ForwardingProcessor)
    };
}
