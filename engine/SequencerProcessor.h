#pragma once
#include "engine/BlockMidi.h"
#include "engine/MidiCapture.h"
#include "engine/ModelPatternContext.h"
#include "engine/ProcessorModel.h"
#include "engine/SavedStateWatch.h"
#include "engine/StepEngine.h"
#include "engine/TypicalProcessor.h"
#include "model/EditorState.h"
#include "base/audio/ForwardingProcessor.h"

/** What both editions' processors are made of: the model, the editor state and the
    step engine with its capture, and the saved state around the edition's own visitor.
    The instrument adds its sound sources, the MIDI-effect edition nothing. */
class SequencerProcessor : public TypicalProcessor
{
public:
    /** The model starts without sound sources; the instrument attaches its own. */
    SequencerProcessor (Edition edition, bool runsStandalone);
    ~SequencerProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Restores from a state block; a refused block changes nothing and gives false.
        The values it sets are reported to nobody as edits; the host is asked to read
        them afterwards. */
    bool restoreState (const void* data, int sizeInBytes);

    /** The one visitor of the saved state, for both directions: the model, the editor
        state, then what only the edition keeps (`reflectEditionState`). */
    void reflectState (ZB::Reflector& reflector);

    /** The step engine's block: replaces the block's MIDI with what the pattern plays. */
    void runSequencer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** After a state load: the engine gets the restored pattern at its next block
        without a sounding hit, and the editor and the preset browsers refresh. */
    void patternRestored();

    ProcessorModel model;
    ModelPatternContext patternContext { model };
    EditorState editorState;
    const juce::String wrapperTypeName;
    // In the MIDI-effect edition it never holds a plug-in: the engine's play-head
    // hand-over then finds nothing to give it to.
    ZB::Audio::ForwardingProcessor forwarder;
    MidiCapture capture;
    StepEngine engine;
    BlockMidi blockMidi;
    // How the host hears of a change of the project that no parameter shows.
    ZB::Audio::ProjectChangeReporter changeReporter { *this, *model.parameters.dummy.get() };
    // Last: it looks at everything above on the shared timer's ticks.
    SavedStateWatch savedStateWatch { changeReporter, model };

protected:
    /** The edition's own children of the saved state, visited after the shared ones. */
    virtual void reflectEditionState (ZB::Reflector&) {}

    /** The sequencer's share of a block: silence, room for the MIDI, then the engine. */
    void sequenceBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerProcessor)
};
