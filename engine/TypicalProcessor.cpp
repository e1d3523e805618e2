/*
 * Answers the host's standard questions for both editions and leaves a block without sound of its
 * own. The edition given at construction is fixed and decides the buses, the name and the accepted
 * layouts; the other answers are constants. An editor comes from the function stored in
 * editorMaker(), or from JUCE's generic editor when none is stored.
 */
#include "TypicalProcessor.h"

TypicalProcessor::BusesProperties TypicalProcessor::busesFor (Edition edition)
{
    if (edition == Edition::midiEffect)
        return BusesProperties();
    return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// The base is built before the edition member, so busesFor is static and gets the argument
// instead.
TypicalProcessor::TypicalProcessor (Edition editionToUse)
    : juce::AudioProcessor (busesFor (editionToUse)), edition (editionToUse)
{
}

const juce::String TypicalProcessor::getName() const
{
    return edition == Edition::midiEffect ? midiEffectName : instrumentName;
}

void TypicalProcessor::prepareToPlay (double, int) {}
void TypicalProcessor::releaseResources() {}

void TypicalProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // With no inputs and two outputs, channels 0 and 1 are cleared; without buses the loop does
    // not run. The MIDI buffer passes through unchanged.
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        if (channel < buffer.getNumChannels())
            buffer.clear (channel, 0, buffer.getNumSamples());
}

double TypicalProcessor::getTailLengthSeconds() const { return 0.0; }
bool TypicalProcessor::acceptsMidi() const { return true; }
bool TypicalProcessor::producesMidi() const { return true; }
bool TypicalProcessor::isMidiEffect() const { return edition == Edition::midiEffect; }

TypicalProcessor::EditorMaker& TypicalProcessor::editorMaker()
{
    // Built on first call, so it can be set during static initialisation; the returned reference
    // is how a maker is installed.
    static EditorMaker maker = nullptr;
    return maker;
}

juce::AudioProcessorEditor* TypicalProcessor::createEditor()
{
    if (auto* maker = editorMaker())
        return maker (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}

bool TypicalProcessor::hasEditor() const { return true; }
int TypicalProcessor::getNumPrograms() { return 1; }
int TypicalProcessor::getCurrentProgram() { return 0; }
void TypicalProcessor::setCurrentProgram (int) {}
const juce::String TypicalProcessor::getProgramName (int) { return programName; }
void TypicalProcessor::changeProgramName (int, const juce::String&) {}
void TypicalProcessor::getStateInformation (juce::MemoryBlock&) {}
void TypicalProcessor::setStateInformation (const void*, int) {}

bool TypicalProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (edition == Edition::midiEffect)
        return true;
    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}
