#include "SequencerProcessor.h"
#include "PluginState.h"

SequencerProcessor::SequencerProcessor (Edition edition, bool runsStandalone)
    : TypicalProcessor (edition),
      model (nullptr, runsStandalone),
      editorState (&model, model.channel, model.parameters, patternContext, runsStandalone),
      wrapperTypeName (juce::AudioProcessor::getWrapperTypeDescription (wrapperType)),
      capture (editorState.captureWrittenCounter),
      engine (model)
{
    engine.setRunsStandalone (runsStandalone);
    engine.setCapture (&capture);
    engine.setForwarder (&forwarder);
    engine.setRandomStepPlayed ([this] (SequenceState& playing, int step) { editorState.redrawPlayedStep (playing, step); });
    capture.setTargetFile (editorState.captureFile);

    model.parameters.addTo (*this);
    forwarder.setOuterProcessor (this);
}

SequencerProcessor::~SequencerProcessor() = default;

void SequencerProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    model.sampleRate.exchange (sampleRate);
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    blockMidi.prepare (maximumExpectedSamplesPerBlock, engine.getOutputCapacity());
}

void SequencerProcessor::releaseResources() {}

void SequencerProcessor::sequenceBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    blockMidi.makeRoomy (midi);
    runSequencer (buffer, midi);
}

void SequencerProcessor::runSequencer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    engine.processBlock (midi, buffer.getNumSamples(), getPlayHead());
}

juce::AudioProcessorParameter* SequencerProcessor::getBypassParameter() const
{
    return model.parameters.bypass.get();
}

void SequencerProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Without an editor nothing polls: what playing changed is taken now.
    editorState.takePlayedChanges();
    // What the host saves now holds every change told so far: the next one is news.
    changeReporter.stateTaken();
    PluginState::write (destData, [this] (ZB::Reflector& reflector) { reflectState (reflector); });
}

void SequencerProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool SequencerProcessor::restoreState (const void* data, int sizeInBytes)
{
    // A restore is no edit: the watch of the saved state does not look while it runs, and
    // takes the restored state as the one the project holds.
    const SavedStateWatch::ScopedRestore watchHeld (savedStateWatch);
    // A redraw posted for the pattern that is replaced must not land in the restored one.
    editorState.takePlayedChanges();
    editorState.beforePatternReplaced();
    const bool restored = PluginState::read (data, sizeInBytes, [this] (ZB::Reflector& reflector) { reflectState (reflector); });
    if (restored)
    {
        capture.setTargetFile (editorState.captureFile);
        changeReporter.stateTaken();
        // The restore set every value without telling anyone, as it is no edit: the host
        // is asked to read them now (a VST2 host's display update; a VST3 host is also
        // told by the framework when it passes the state on to the controller).
        updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
    }
    return restored;
}

void SequencerProcessor::reflectState (ZB::Reflector& reflector)
{
    if (auto modelChild = reflector.getChild (PluginState::modelKey))
        model.reflect (*modelChild);
    else if (reflector.isLoading())
        model.restoreParameterDefaults();

    reflector.getChild (PluginState::spareKey);

    if (auto editorChild = reflector.getChild (PluginState::editorKey))
        editorState.reflect (*editorChild);

    reflectEditionState (reflector);

    if (reflector.isLoading())
        patternRestored();
}

void SequencerProcessor::patternRestored()
{
    model.patternPreset.bumpChangeCounter();
    if (model.soundPreset != nullptr)
        model.soundPreset->bumpChangeCounter();

    editorState.patternReplaced();
}
