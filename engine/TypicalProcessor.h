#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

/** The plain answers every Tindral processor gives its host: buses, MIDI, no
    tail, one program. The instrument has one stereo "Output" bus and accepts a
    mono or stereo main output; the MIDI-effect edition has no buses at all and
    accepts whatever layout it is offered. */
class TypicalProcessor : public juce::AudioProcessor
{
public:
    enum class Edition { instrument, midiEffect };

    explicit TypicalProcessor (Edition edition = Edition::instrument);
    ~TypicalProcessor() override = default;

    Edition getEdition() const noexcept { return edition; }

    /** Makes the editor of a processor. The deliverables that show the instrument's
        editor install it before any processor exists; without it the framework's
        generic editor is shown. */
    using EditorMaker = juce::AudioProcessorEditor* (*) (TypicalProcessor&);
    static EditorMaker& editorMaker();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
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

    static constexpr const char* instrumentName = "Tindral";
    static constexpr const char* midiEffectName = "Tindral MFX";
    /** The name of the one program; hosts list it, and an empty name reads as a fault. */
    static constexpr const char* programName = "Default";

private:
    static BusesProperties busesFor (Edition edition);

    const Edition edition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypicalProcessor)
};
