#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

namespace FuzzEntries
{
    /** A device manager whose only device type is a fake one, for reading saved device
        setups as the standalone program does without touching a sound card or a sound
        server: its devices open at once with whatever channels, rate and block size they
        are asked for (within the two channels each way they have), run no thread and never
        call back, so every setup reads the same way on every machine, quickly. */
    class FakeDeviceManager : public juce::AudioDeviceManager
    {
    public:
        static constexpr const char* typeName = "Fake";

    private:
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;
    };
}
