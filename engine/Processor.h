#pragma once
#include "engine/BlockMidi.h"
#include "model/EditorState.h"
#include "engine/MidiCapture.h"
#include "engine/ModelPatternContext.h"
#include "engine/ProcessorModel.h"
#include "engine/StepEngine.h"
#include "engine/TypicalProcessor.h"
#include "base/audio/ForwardingProcessor.h"
#include "sound/HostManager.h"
#include "sound/SamplerProcessor.h"

/** The instrument's audio processor in every form (VST3, standalone): owns the
    model, the editor state, the sound sources and the step engine; every block
    the engine turns held notes into the pattern's MIDI and the chosen sound
    source renders it. */
class Processor : public TypicalProcessor
{
public:
    /** Whether this runs as the standalone program (own tempo, no host transport)
        is asked of the framework unless a test decides it. */
    explicit Processor (bool runsStandalone = juce::JUCEApplicationBase::isStandaloneApp());
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using TypicalProcessor::processBlock;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Restores from a state block; a refused block changes nothing and gives false. */
    bool restoreState (const void* data, int sizeInBytes);

    /** The one visitor of the saved state, for both directions. */
    void reflectState (ZB::Reflector& reflector);

    /** The step engine's block: replaces the block's MIDI with what the pattern plays. */
    void runSequencer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** The sound source that renders: 1 none, 2 the sampler, 3 the hosted plug-in;
        anything else is silence. */
    int getHostType() const noexcept { return hostManager.getHostType(); }
    void setHostType (int newType) { hostManager.setHostType (newType); }

    /** Built first and destroyed last; it only keeps pointers to the members below
        until they exist. */
    HostManager hostManager;
    ProcessorModel model;
    ProcessorModel* processorModel = &model;
    ModelPatternContext patternContext { model };
    EditorState editorState;
    SamplerProcessor sampler;
    const juce::String wrapperTypeName;
    ZB::Audio::ForwardingProcessor forwarder;
    MidiCapture capture;
    StepEngine engine;
    BlockMidi blockMidi;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
