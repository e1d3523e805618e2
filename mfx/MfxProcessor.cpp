#include "MfxProcessor.h"
#include "editor/SarvoVarnelEditor.h"
#include "engine/PluginState.h"
#include "engine/ProcessorSupport.h"

MfxProcessor::MfxProcessor (bool runsStandalone)
    : TypicalProcessor (Edition::midiEffect),
      model (nullptr, runsStandalone),
      editorState (&model, model.channel, model.parameters, patternContext, runsStandalone),
      wrapperTypeName (juce::AudioProcessor::getWrapperTypeDescription (wrapperType)),
      capture (editorState.captureWrittenCounter),
      engine (model)
{
    ProcessorSupport::connectEngine (engine, capture, forwarder, editorState, runsStandalone);

    model.parameters.addTo (*this);
    forwarder.setOuterProcessor (this);
}

MfxProcessor::~MfxProcessor() = default;

void MfxProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    model.sampleRate.exchange (sampleRate);
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    blockMidi.prepare (maximumExpectedSamplesPerBlock, engine.getOutputCapacity());
}

void MfxProcessor::releaseResources() {}

void MfxProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    blockMidi.makeRoomy (midi);
    runSequencer (buffer, midi);
}

void MfxProcessor::runSequencer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    engine.processBlock (midi, buffer.getNumSamples(), getPlayHead());
}

juce::AudioProcessorParameter* MfxProcessor::getBypassParameter() const
{
    return model.parameters.bypass.get();
}

juce::AudioProcessorEditor* MfxProcessor::createEditor()
{
    EditorContext context { *this, editorState, model };
    context.formatName = wrapperTypeName;
    context.edition = &EditorEdition::midiEffect();
    return new SarvoVarnelEditor (context);
}

void MfxProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    PluginState::write (destData, [this] (ZB::Reflector& reflector) { reflectState (reflector); });
}

void MfxProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool MfxProcessor::restoreState (const void* data, int sizeInBytes)
{
    return ProcessorSupport::restoreState (data, sizeInBytes, [this] (ZB::Reflector& reflector) { reflectState (reflector); },
                                           capture, editorState);
}

void MfxProcessor::reflectState (ZB::Reflector& reflector)
{
    // The edition's model child holds the parameters and the pattern preset, nothing of sound.
    // A restore gives every parameter the state's value or its default.
    if (auto modelChild = reflector.getChild (PluginState::modelKey))
    {
        if (auto params = modelChild->getChild (PluginState::paramsKey))
        {
            if (reflector.isLoading())
                model.parameters.restore (params.get());
            else
                model.parameters.reflect (*params);
        }
        else if (reflector.isLoading())
        {
            model.parameters.restore (nullptr);
        }
        if (auto pattern = modelChild->getChild (PluginState::patternPresetKey))
            model.patternPreset.reflect (*pattern, false);
    }
    else if (reflector.isLoading())
    {
        model.parameters.restore (nullptr);
    }

    reflector.getChild (PluginState::spareKey);

    if (auto editorChild = reflector.getChild (PluginState::editorKey))
        editorState.reflect (*editorChild);

    // No sound child: the instrument's sampler settings, when a state carries them, are left alone.

    if (reflector.isLoading())
    {
        ProcessorSupport::patternRestored (model, editorState);
    }
}
