#pragma once
#include "engine/BlockMidi.h"
#include "model/EditorState.h"
#include "engine/MidiCapture.h"
#include "engine/ModelPatternContext.h"
#include "engine/ProcessorModel.h"
#include "engine/StepEngine.h"
#include "engine/TypicalProcessor.h"
#include "base/audio/ForwardingProcessor.h"

/** The processor of the MIDI-effect edition: the instrument's step engine, model
    and editor state without any sound source, sound preset or forwarding parameter,
    and no audio buses. Its state is the instrument's without the sound parts. */
class MfxProcessor : public TypicalProcessor
{
public:
    explicit MfxProcessor (bool runsStandalone = juce::JUCEApplicationBase::isStandaloneApp());
    ~MfxProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using TypicalProcessor::processBlock;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool restoreState (const void* data, int sizeInBytes);
    void reflectState (ZB::Reflector& reflector);
    void runSequencer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    ProcessorModel model;
    ProcessorModel* processorModel = &model;
    ModelPatternContext patternContext { model };
    EditorState editorState;
    const juce::String wrapperTypeName;
    // Never holds a plug-in: the engine's play-head hand-over finds nothing to give it to.
    ZB::Audio::ForwardingProcessor forwarder;
    MidiCapture capture;
    StepEngine engine;
    BlockMidi blockMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MfxProcessor)
};
