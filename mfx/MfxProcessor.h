#pragma once
#include "engine/SequencerProcessor.h"

/** The processor of the MIDI-effect edition: the shared sequencer without any sound
    source, sound preset or forwarding parameter, and no audio buses. Its state is the
    instrument's without the sound parts: the instrument's sampler child, when a state
    carries one, is left alone. */
class MfxProcessor : public SequencerProcessor
{
public:
    explicit MfxProcessor (bool runsStandalone = juce::JUCEApplicationBase::isStandaloneApp());
    ~MfxProcessor() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using SequencerProcessor::processBlock;
    juce::AudioProcessorEditor* createEditor() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MfxProcessor)
};
