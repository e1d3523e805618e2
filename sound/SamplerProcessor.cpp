/*
 * Runs a sampler engine as an audio processor that plays incoming MIDI. The output rate reaches
 * the engine's synthesiser in prepareToPlay, and each block's buffer and MIDI then go straight to
 * the engine. Settings are kept through reflect, while the host's own state calls do nothing.
 */
#include "SamplerProcessor.h"

SamplerProcessor::SamplerProcessor()
    : SamplerProcessor (SamplerEngine::getDefaultSampleFile())
{
}

SamplerProcessor::SamplerProcessor (juce::File defaultSample)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      engine (std::move (defaultSample))
{
}

SamplerProcessor::~SamplerProcessor() = default;

void SamplerProcessor::reflect (ZB::Reflector& reflector)
{
    if (auto child = reflector.getChild (juce::String ("sampler")))
        engine.reflect (*child);
}

const juce::String SamplerProcessor::getName() const { return "Tindral Internal Sampler"; }

void SamplerProcessor::prepareToPlay (double sampleRate, int)
{
    // Voices divide by this rate to get their speed and render nothing while it is zero. At the
    // root note, untransposed and unbent, a 44100 Hz file moves 0.5 frames per sample at 88200 Hz.
    engine.getSynthesiser().setCurrentPlaybackSampleRate (sampleRate);
}

void SamplerProcessor::releaseResources() {}

void SamplerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    engine.render (buffer, midi);
}

double SamplerProcessor::getTailLengthSeconds() const { return 0.0; }
bool SamplerProcessor::acceptsMidi() const { return true; }
bool SamplerProcessor::producesMidi() const { return true; }
bool SamplerProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* SamplerProcessor::createEditor() { return nullptr; }
bool SamplerProcessor::hasEditor() const { return true; }
// Some hosts cope badly with a count of zero.
int SamplerProcessor::getNumPrograms() { return 1; }
int SamplerProcessor::getCurrentProgram() { return 0; }
void SamplerProcessor::setCurrentProgram (int) {}
const juce::String SamplerProcessor::getProgramName (int) { return {}; }
void SamplerProcessor::changeProgramName (int, const juce::String&) {}
void SamplerProcessor::getStateInformation (juce::MemoryBlock&) {}
void SamplerProcessor::setStateInformation (const void*, int) {}

bool SamplerProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    // Into a mono output the voices mix half the sum of both source channels.
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
