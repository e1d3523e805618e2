#pragma once
#include "SamplerEngine.h"
#include "base/serializing/Reflector.h"
#include <juce_audio_processors/juce_audio_processors.h>

/** The internal sampler as an audio processor with one stereo "Output" bus; the
    Processor drives it with the step engine's MIDI when the sampler is the sound source. */
class SamplerProcessor : public juce::AudioProcessor
{
public:
    SamplerProcessor();
    /** For tests and hosts of our own: the sample a fresh sampler starts with. */
    explicit SamplerProcessor (juce::File defaultSample);
    ~SamplerProcessor() override;

    SamplerEngine& getEngine() noexcept { return engine; }

    /** Saves into or restores from the child "sampler"; a load without it changes nothing. */
    void reflect (ZB::Reflector& reflector);

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

private:
    SamplerEngine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerProcessor)
};
