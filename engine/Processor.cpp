#include "Processor.h"
#include "PluginState.h"
#include "base/audio/NoDenormals.h"

Processor::Processor (bool runsStandalone)
    : SequencerProcessor (Edition::instrument, runsStandalone),
      hostManager (forwarder, sampler, *this, nullptr, nullptr)
{
    model.attachSoundSources (hostManager);
    model.soundPreset->setSampler (&sampler.getEngine());

    // The 32 forwarding parameters follow the model's parameters; the processor owns them.
    auto& table = model.parameters.forwardingParameters;
    for (int slot = 0; slot < ForwardingParameterTable::numSlots; ++slot)
    {
        auto* parameter = new ForwardingParameter (slot);
        table.slots[(size_t) slot] = parameter;
        addParameter (parameter);
    }
    hostManager.setParameterLinks (&changeReporter, &table);
    hostManager.attachForwarderHooks();

    // The sound the project keeps: the sound preset and the sampler's settings. A hosted
    // instrument chosen or changed is told to the host by the host manager.
    savedStateWatch.setSoundLooker ([this]
    {
        SavedStateWatch::SoundLook look;
        if (auto* preset = model.soundPreset.get())
        {
            look.presetName = preset->getName();
            look.presetFile = preset->getCurrentFile();
            look.presetModified = preset->isModified();
        }
        const auto& engine = sampler.getEngine();
        look.sample = engine.getCurrentFile().getFullPathName();
        look.attack = engine.getAttack();
        look.decay = engine.getDecay();
        look.sustain = engine.getSustain();
        look.release = engine.getRelease();
        look.gainDb = engine.getGainDb();
        look.transpose = engine.getTranspose();
        return look;
    });
}

Processor::~Processor()
{
    // The watch outlives the sampler and the sound preset it looks at.
    savedStateWatch.setSoundLooker (nullptr);
    // The hosted instance goes before anything it could call back into; its window
    // and the links into its parameters go first (the host manager's removal hook).
    forwarder.setPlugin (nullptr, &hostManager);
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    SequencerProcessor::prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
    hostManager.prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ZB::Audio::ScopedNoDenormals noDenormals;
    sequenceBlock (buffer, midi);

    // The lower-panel page as last published: the working pattern belongs to the message thread.
    if (model.channel.getPublishedPage() != -1 && getHostType() != 2)
        model.blockCounter.fetch_add (1);

    hostManager.renderBlock (buffer, midi);
}

void Processor::reflectEditionState (ZB::Reflector& reflector)
{
    if (auto soundChild = reflector.getChild (PluginState::soundKey))
        sampler.reflect (*soundChild);
}
