/*
 * Stands in for audio hardware: a device manager that offers one device type, whose devices keep
 * the setup they are asked for and report it back. Control runs from the manager to the type,
 * which makes a device by name, and then through open, start, stop and close on that device.
 * Starting and stopping only notify the callback, so no audio block is ever requested.
 */
#include "FakeAudioDevices.h"

namespace FuzzEntries
{
    namespace
    {
        constexpr int channelsEachWay = 2;

        class FakeDevice : public juce::AudioIODevice
        {
        public:
            explicit FakeDevice (const juce::String& name) : juce::AudioIODevice (name, FakeDeviceManager::typeName) {}
            ~FakeDevice() override { close(); }

            juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
            juce::StringArray getInputChannelNames() override { return { "In 1", "In 2" }; }
            juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, 96000.0 }; }
            juce::Array<int> getAvailableBufferSizes() override { return { 64, 128, 256, 512, 1024 }; }
            int getDefaultBufferSize() override { return 512; }

            // Rate and size are stored unchecked, even when outside the lists above; only the
            // channels are narrowed. The empty string returned tells JUCE that opening succeeded.
            juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
            {
                // A callback still running hears that it stopped before the rate, size and
                // channels change under it.
                close();
                activeInputs = existing (inputs);
                activeOutputs = existing (outputs);
                sampleRate = rate;
                bufferSize = size;
                opened = true;
                return {};
            }

            void close() override
            {
                stop();
                opened = false;
            }

            bool isOpen() override { return opened; }

            void start (juce::AudioIODeviceCallback* newCallback) override
            {
                // A second start is ignored while a callback is held, so the first one stays until
                // stop.
                if (! opened || newCallback == nullptr || callback != nullptr)
                    return;
                // Called before the pointer is stored, so isPlaying is still false while the
                // callback prepares.
                newCallback->audioDeviceAboutToStart (this);
                callback = newCallback;
            }

            void stop() override
            {
                // The pointer is cleared before the callback is told, so a repeated or nested stop
                // cannot notify it twice.
                if (auto* stopping = std::exchange (callback, nullptr))
                    stopping->audioDeviceStopped();
            }

            bool isPlaying() override { return callback != nullptr; }
            juce::String getLastError() override { return {}; }
            int getCurrentBufferSizeSamples() override { return bufferSize; }
            double getCurrentSampleRate() override { return sampleRate; }
            int getCurrentBitDepth() override { return 32; }
            juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
            juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
            int getOutputLatencyInSamples() override { return 0; }
            int getInputLatencyInSamples() override { return 0; }

        private:
            juce::BigInteger activeInputs, activeOutputs;
            double sampleRate = 48000.0;
            int bufferSize = 512;
            bool opened = false;
            juce::AudioIODeviceCallback* callback = nullptr;

            /** The asked-for channels this device has (a saved setup may ask for thousands). */
            static juce::BigInteger existing (const juce::BigInteger& asked)
            {
                juce::BigInteger channels;
                // The loop is bounded by the device, not the request: asking for channels 1 and
                // 4000 gives channel 1 alone.
                for (int channel = 0; channel < channelsEachWay; ++channel)
                    channels.setBit (channel, asked[channel]);
                return channels;
            }
        };

        class FakeDeviceType : public juce::AudioIODeviceType
        {
        public:
            FakeDeviceType() : juce::AudioIODeviceType (FakeDeviceManager::typeName) {}

            void scanForDevices() override {}
            juce::StringArray getDeviceNames (bool) const override { return names(); }
            int getDefaultDeviceIndex (bool) const override { return 0; }
            bool hasSeparateInputsAndOutputs() const override { return true; }

            int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
            {
                return device != nullptr ? names().indexOf (device->getName()) : -1;
            }

            juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
            {
                // The output name wins when both are given: "Other Fake Device" out with "Fake
                // Device" in makes one device, named after the output. An unlisted name makes
                // none.
                const auto name = outputName.isNotEmpty() ? outputName : inputName;
                return names().contains (name) ? new FakeDevice (name) : nullptr;
            }

        private:
            // Order matters: index 0 is the default device. writeSeeds picks the second by its
            // exact name.
            static juce::StringArray names() { return { "Fake Device", "Other Fake Device" }; }
        };
    }

    void FakeDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
    {
        // The array owns the type and deletes it. The base class version is not called, so no real
        // device types are added.
        types.add (new FakeDeviceType());
    }
}
