/*
 * Runs the shared sequencer as the MIDI-effect edition: each block goes to sequenceBlock under a
 * guard that lasts until it returns, and the editor gets a context made for this processor.
 */
#include "MfxProcessor.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "base/audio/NoDenormals.h"

MfxProcessor::MfxProcessor (bool runsStandalone)
    : SequencerProcessor (Edition::midiEffect, runsStandalone)
{
}

MfxProcessor::~MfxProcessor() = default;

void MfxProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ZB::Audio::ScopedNoDenormals noDenormals;
    sequenceBlock (buffer, midi);
}

juce::AudioProcessorEditor* MfxProcessor::createEditor()
{
    return new SarvoVarnelEditor (EditorContext::forProcessor (*this));
}
