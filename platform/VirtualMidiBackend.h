#pragma once
#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

namespace ZB
{
    /** A virtual MIDI output port that other programs on this computer can read
        from. On Linux it is an ALSA sequencer port of this process. */
    class VirtualMidiBackend
    {
    public:
        virtual ~VirtualMidiBackend() = default;

        /** Creates the port under this name; false when the system has no way to. */
        virtual bool open (const juce::String& portName) = 0;

        /** Sends one complete MIDI message at once. Called on the audio thread:
            it must not block. */
        virtual void send (const juce::uint8* data, int numBytes) noexcept = 0;

        /** The port's device identifier once open ("client-port" on ALSA); the same
            port is listed among the inputs under this identifier. */
        virtual juce::String getIdentifier() const = 0;
    };

    /** The system's form: an ALSA sequencer port made through JUCE. Without an
        ALSA sequencer (no /dev/snd/seq) `open` gives false. */
    std::unique_ptr<VirtualMidiBackend> createSystemVirtualMidiBackend();
}
