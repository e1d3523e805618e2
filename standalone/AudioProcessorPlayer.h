#pragma once
#include "VirtualMidiOutput.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace QM
{
    /** Runs one audio processor from an audio device's callback: collects the MIDI
        of the enabled inputs, gives the processor a play head counting samples, and
        sends the processor's MIDI to the program's virtual port when that is in use,
        else to the chosen MIDI output device. Always single precision. */
    class AudioProcessorPlayer : public juce::AudioIODeviceCallback,
                                 public juce::MidiInputCallback
    {
    public:
        explicit AudioProcessorPlayer (VirtualMidiOutput* virtualMidiOutput);
        ~AudioProcessorPlayer() override;

        /** Prepares the new processor for the running device (if any) and releases the old one. */
        void setProcessor (juce::AudioProcessor* processorToPlay);
        juce::AudioProcessor* getCurrentProcessor() const noexcept { return processor; }

        /** The MIDI output device used while the virtual port is not in use (borrowed; may be null). */
        void setMidiOutput (juce::MidiOutput* midiOutputToUse);

        juce::MidiMessageCollector& getMidiMessageCollector() noexcept { return messageCollector; }

        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels,
                                               int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

        /** Largest event copied whole for the virtual port, fixed when the device starts. */
        static constexpr int longEventCapacity = 65536;

    private:
        class PlayHead : public juce::AudioPlayHead
        {
        public:
            juce::Optional<PositionInfo> getPosition() const override;

            juce::uint64 sampleCount = 0;
            double sampleRate = 0;
            juce::Optional<juce::uint64> hostTimeNs;
        };

        void prepareProcessor (juce::AudioProcessor& p);
        void sendMidiOut (int numSamples) noexcept;

        VirtualMidiOutput* const virtualMidiOutput;
        juce::AudioProcessor* processor = nullptr;
        juce::CriticalSection lock;
        double sampleRate = 0;
        int blockSize = 0;
        bool isPrepared = false;
        int deviceInputs = 0, deviceOutputs = 0;

        std::vector<float*> channels;
        juce::AudioBuffer<float> spareChannels;
        juce::MidiBuffer incomingMidi;
        juce::MidiMessageCollector messageCollector;
        juce::MidiOutput* midiOutput = nullptr;
        PlayHead playHead;
        std::vector<juce::uint8> longEvent;
    };
}
