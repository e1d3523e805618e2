#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

namespace ZB
{
    /** Where the lists of MIDI devices come from: the system's (ALSA) by default;
        tests put their own lists in. */
    class MidiDeviceLister
    {
    public:
        virtual ~MidiDeviceLister() = default;
        virtual juce::Array<juce::MidiDeviceInfo> getInputs() const { return juce::MidiInput::getAvailableDevices(); }
        virtual juce::Array<juce::MidiDeviceInfo> getOutputs() const { return juce::MidiOutput::getAvailableDevices(); }

        /** The system's lists. */
        static MidiDeviceLister& getSystem();
    };
}
