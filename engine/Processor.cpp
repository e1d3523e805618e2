#include "Processor.h"
#include "PluginState.h"
#include "ProcessorSupport.h"
#include "base/audio/NoDenormals.h"

Processor::Processor (bool runsStandalone)
    : TypicalProcessor (Edition::instrument),
      hostManager (forwarder, sampler, *this, nullptr, nullptr),
      model (&hostManager, runsStandalone),
      editorState (&model, model.channel, model.parameters, patternContext, runsStandalone),
      wrapperTypeName (juce::AudioProcessor::getWrapperTypeDescription (wrapperType)),
      capture (editorState.captureWrittenCounter),
      engine (model)
{
    ProcessorSupport::connectEngine (engine, capture, forwarder, editorState, runsStandalone);

    model.parameters.addTo (*this);

    // The 32 forwarding parameters follow the model's parameters; the processor owns them.
    auto& table = model.parameters.forwardingParameters;
    for (int slot = 0; slot < ForwardingParameterTable::numSlots; ++slot)
    {
        auto* parameter = new ForwardingParameter (slot);
        table.slots[(size_t) slot] = parameter;
        addParameter (parameter);
    }
    hostManager.setParameterLinks (&model.parameters.dummy, &table);

    forwarder.setOuterProcessor (this);
}

Processor::~Processor()
{
    // The hosted instance goes before anything it could call back into; its window
    // and the links into its parameters go first (the host manager's removal hook).
    forwarder.setPlugin (nullptr, &hostManager);
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    model.sampleRate.exchange (sampleRate);
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    blockMidi.prepare (maximumExpectedSamplesPerBlock, engine.getOutputCapacity());
    hostManager.prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ZB::Audio::ScopedNoDenormals noDenormals;
    buffer.clear();
    blockMidi.makeRoomy (midi);

    engine.processBlock (midi, buffer.getNumSamples(), getPlayHead()); // as runSequencer does

    // The lower-panel page as last published: the working pattern belongs to the message thread.
    if (model.channel.getPublishedPage() != -1 && getHostType() != 2)
        model.blockCounter.fetch_add (1);

    hostManager.renderBlock (buffer, midi);
}

void Processor::runSequencer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    engine.processBlock (midi, buffer.getNumSamples(), getPlayHead());
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    return model.parameters.bypass.get();
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    // The instrument's editor, when the deliverable brings one (see TypicalProcessor::editorMaker).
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
    return ProcessorSupport::restoreState (data, sizeInBytes, [this] (ZB::Reflector& reflector) { reflectState (reflector); },
                                           capture, editorState);
}

void Processor::reflectState (ZB::Reflector& reflector)
{
    if (auto modelChild = reflector.getChild (PluginState::modelKey))
        model.reflect (*modelChild);
    else if (reflector.isLoading())
        model.restoreParameterDefaults();

    reflector.getChild (PluginState::spareKey);

    if (auto editorChild = reflector.getChild (PluginState::editorKey))
        editorState.reflect (*editorChild);

    if (auto soundChild = reflector.getChild (PluginState::soundKey))
        sampler.reflect (*soundChild);

    if (reflector.isLoading())
    {
        ProcessorSupport::patternRestored (model, editorState);
    }
}
