#pragma once
#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

namespace ZB
{
    /** A device type that hands out the devices of another type with one change: a device
        that was opened before is made afresh (a new device of the other type, the old one
        deleted first) when it is opened again. JACK needs this: closing its device stops
        the client's thread by cancelling it, which may land while the thread holds the
        device's callback lock, and a device that takes that lock again (its next start or
        process cycle) waits forever. A new device has a lock of its own. The name, the
        device lists and the change notices are the other type's. */
    class FreshOnReopenDeviceType : public juce::AudioIODeviceType,
                                    private juce::AudioIODeviceType::Listener
    {
    public:
        explicit FreshOnReopenDeviceType (std::unique_ptr<juce::AudioIODeviceType> typeToWrap);
        ~FreshOnReopenDeviceType() override;

        void scanForDevices() override;
        juce::StringArray getDeviceNames (bool wantInputNames) const override;
        int getDefaultDeviceIndex (bool forInput) const override;
        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
        bool hasSeparateInputsAndOutputs() const override;
        juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                           const juce::String& inputDeviceName) override;

    private:
        void audioDeviceListChanged() override;

        std::unique_ptr<juce::AudioIODeviceType> wrapped;
    };

    /** An audio device manager with the system's device types, JACK's wrapped as above. */
    class SystemDeviceManager : public juce::AudioDeviceManager
    {
    public:
        static constexpr const char* jackTypeName = "JACK";

    private:
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;
    };
}
