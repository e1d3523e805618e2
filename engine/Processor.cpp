#include "Processor.h"
#include "PluginState.h"
#include "ProcessorSupport.h"

Processor::Processor (bool runsStandalone)
    : TypicalProcessor (Edition::instrument),
      model (nullptr, runsStandalone),
      editorState (&model, model.channel, model.parameters, patternContext),
      wrapperTypeName (juce::AudioProcessor::getWrapperTypeDescription (wrapperType)),
      capture (editorState.captureWrittenCounter),
      engine (model)
{
    engine.setRunsStandalone (runsStandalone);
    engine.setCapture (&capture);
    engine.setForwarder (&forwarder);
    engine.setRandomStepPlayed ([this] (int step) { editorState.randomiseStepShapeOnAudioThread (step); });
    capture.setTargetFile (editorState.captureFile);

    model.parameters.addTo (*this);
    forwarder.setOuterProcessor (this);
}

Processor::~Processor()
{
    // The hosted instance goes before anything it could call back into.
    forwarder.setPlugin (nullptr, nullptr);
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    model.sampleRate.exchange (sampleRate);
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    blockMidi.prepare (maximumExpectedSamplesPerBlock);
    forwarder.prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
    sampler.prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    blockMidi.makeRoomy (midi);

    runSequencer (buffer, midi);
    editorState.applyDeferredShapeRedraws();

    // The pattern the engine plays stands in for the working one, which the message thread edits.
    if (engine.getPlayingState().pageSelector != -1 && getHostType() != 2)
        model.blockCounter.fetch_add (1);

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        if (channel < buffer.getNumChannels())
            buffer.clear (channel, 0, buffer.getNumSamples());

    renderSoundSource (buffer, midi);
}

void Processor::runSequencer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    engine.processBlock (midi, buffer.getNumSamples(), getPlayHead());
}

void Processor::renderSoundSource (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    switch (getHostType())
    {
        case 2:  sampler.processBlock (buffer, midi); break;
        case 3:  forwarder.processBlock (buffer, midi); break;
        default: buffer.clear(); break;
    }
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    return model.parameters.bypass.get();
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    // The instrument's own editor joins here; until then the host shows the parameters.
    return TypicalProcessor::createEditor();
}

//==============================================================================
void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    PluginState::write (destData, [this] (ZB::Reflector& reflector) { reflectState (reflector); });
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool Processor::restoreState (const void* data, int sizeInBytes)
{
    const bool restored = PluginState::read (data, sizeInBytes, [this] (ZB::Reflector& reflector) { reflectState (reflector); });
    if (restored)
        capture.setTargetFile (editorState.captureFile);
    return restored;
}

void Processor::reflectState (ZB::Reflector& reflector)
{
    if (auto modelChild = reflector.getChild (PluginState::modelKey))
        model.reflect (*modelChild);

    reflector.getChild (PluginState::spareKey);

    if (auto editorChild = reflector.getChild (PluginState::editorKey))
        editorState.reflect (*editorChild);

    if (auto soundChild = reflector.getChild (PluginState::soundKey))
        sampler.reflect (*soundChild);

    if (reflector.isLoading())
    {
        ProcessorSupport::patternRestored (model);
        ++editorState.patternReplacedCounter;
    }
}
