#pragma once
#include "engine/SequencerProcessor.h"
#include "sound/HostManager.h"
#include "sound/SamplerProcessor.h"

/** The instrument's audio processor in every form (VST3, standalone): the shared
    sequencer with the sound sources; every block the engine turns held notes into
    the pattern's MIDI and the chosen sound source renders it. */
class Processor : public SequencerProcessor
{
public:
    /** Whether this runs as the standalone program (own tempo, no host transport)
        is asked of the framework unless a test decides it. */
    explicit Processor (bool runsStandalone = juce::JUCEApplicationBase::isStandaloneApp());
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using SequencerProcessor::processBlock;

    /** The sound source that renders: 1 none, 2 the sampler, 3 the hosted plug-in;
        anything else is silence. */
    int getHostType() const noexcept { return hostManager.getHostType(); }
    void setHostType (int newType) { hostManager.setHostType (newType); }

    /** Built after the shared sequencer; it keeps only the sampler's address until the
        sampler is built. */
    HostManager hostManager;
    SamplerProcessor sampler;

protected:
    /** The sampler's own child: the sample and its settings. */
    void reflectEditionState (ZB::Reflector& reflector) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
