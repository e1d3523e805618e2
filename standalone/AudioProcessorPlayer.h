#pragma once
#include "NoteSet.h"
#include "VirtualMidiOutput.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>
#include <mutex>
#include <vector>

namespace QM
{
    /** Runs one audio processor from an audio device's callback: collects the MIDI
        of the enabled inputs, gives the processor a play head counting samples, and
        sends the processor's MIDI to the program's virtual port when that is in use,
        else to the chosen MIDI output device. Always single precision.

        No note is left hanging at a receiver that is dropped: the notes that sound at
        the receiver in use are followed, and released there when the MIDI goes elsewhere
        (the port is left or chosen, the output device changes) or the audio device stops.
        The keys held on each MIDI input are followed too, so that an input that goes
        away can have its keys let go. */
    class AudioProcessorPlayer : public juce::AudioIODeviceCallback,
                                 public juce::MidiInputCallback
    {
    public:
        explicit AudioProcessorPlayer (VirtualMidiOutput* virtualMidiOutput);
        ~AudioProcessorPlayer() override;

        /** Prepares the new processor for the running device (if any) and releases the old one. */
        void setProcessor (juce::AudioProcessor* processorToPlay);
        juce::AudioProcessor* getCurrentProcessor() const noexcept { return processor; }

        /** The MIDI output device used while the virtual port is not in use (borrowed; may be
            null). Notes still sounding at the device it replaces are released there first. */
        void setMidiOutput (juce::MidiOutput* midiOutputToUse);

        /** One message from the input with this identifier (what the MIDI input callback does). */
        void receive (const juce::String& sourceIdentifier, const juce::MidiMessage& message);

        /** Queues a note-off for every key still held on that input (it went away). */
        void releaseKeysOf (const juce::String& sourceIdentifier);

        juce::MidiMessageCollector& getMidiMessageCollector() noexcept { return messageCollector; }

        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels,
                                               int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    private:
        class PlayHead : public juce::AudioPlayHead
        {
        public:
            juce::Optional<PositionInfo> getPosition() const override;

            juce::uint64 sampleCount = 0;
            double sampleRate = 0;
            juce::Optional<juce::uint64> hostTimeNs;
        };

        enum class Receiver { none, port, device };

        void prepareProcessor (juce::AudioProcessor& p);
        void sendMidiOut() noexcept;
        Receiver getReceiverInUse() const noexcept;
        void releaseSoundingNotes() noexcept;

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

        // Under the lock: where the last block's MIDI went, and what sounds there now.
        Receiver lastReceiver = Receiver::none;
        NoteSet soundingNotes;

        // The MIDI input threads and the message thread (never the audio thread).
        std::mutex heldKeysLock;
        std::map<juce::String, NoteSet> heldKeys;
    };
}
