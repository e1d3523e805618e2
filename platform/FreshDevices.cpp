/*
 * Puts a replaceable device between the audio device manager and JACK. SystemDeviceManager swaps
 * the JACK entry in its type list for a FreshOnReopenDeviceType, whose createDevice wraps each
 * device the real type makes in a FreshOnReopenDevice. The first open uses that device; a later
 * one deletes it and asks the real type for another of the same names, while the manager keeps the
 * same wrapper pointer. Other calls go straight to the device or type held inside, and list
 * changes travel back out through the listener.
 */
#include "FreshDevices.h"

namespace ZB
{
    namespace
    {
        /** Passes everything to the device it holds, which open() replaces once it was opened. */
        class FreshOnReopenDevice : public juce::AudioIODevice
        {
        public:
            // The device passed in must not be null: its names are read for the base class, which
            // is initialised before the members, so this happens before the pointer is moved away.
            FreshOnReopenDevice (juce::AudioIODeviceType& typeToUse, const juce::String& outputNameToUse,
                                 const juce::String& inputNameToUse, std::unique_ptr<juce::AudioIODevice> first)
                : juce::AudioIODevice (first->getName(), first->getTypeName()),
                  type (typeToUse), outputName (outputNameToUse), inputName (inputNameToUse), device (std::move (first))
            {
            }

            // The reference is good only until the next open, which may delete this device; fetch
            // it anew for each use.
            juce::AudioIODevice& getCurrent() const { return *device; }

            juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                               double sampleRate, int bufferSizeSamples) override
            {
                // The first open takes the device as createDevice made it. For a sequence of open,
                // close, open, the second open is the one that replaces it.
                if (wasOpened && canMakeAgain())
                {
                    // The old one goes first: a JACK client of the same name would make the
                    // new one take another name.
                    device.reset();
                    device.reset (type.createDevice (outputName, inputName));
                    jassert (device != nullptr);
                }
                // Set before the result is known, so an open that fails counts as well and the
                // next attempt gets a new device.
                wasOpened = true;
                return device->open (inputChannels, outputChannels, sampleRate, bufferSizeSamples);
            }

            // From here on each call reaches whichever device is held at that moment. A
            // replacement knows nothing of the callback given to its predecessor, so start must be
            // called again after a reopen.
            void close() override                                      { device->close(); }
            bool isOpen() override                                     { return device->isOpen(); }
            void start (juce::AudioIODeviceCallback* callback) override { device->start (callback); }
            void stop() override                                       { device->stop(); }
            bool isPlaying() override                                  { return device->isPlaying(); }
            juce::String getLastError() override                       { return device->getLastError(); }

            juce::StringArray getOutputChannelNames() override         { return device->getOutputChannelNames(); }
            juce::StringArray getInputChannelNames() override          { return device->getInputChannelNames(); }
            juce::Array<double> getAvailableSampleRates() override     { return device->getAvailableSampleRates(); }
            juce::Array<int> getAvailableBufferSizes() override        { return device->getAvailableBufferSizes(); }
            int getDefaultBufferSize() override                        { return device->getDefaultBufferSize(); }
            int getCurrentBufferSizeSamples() override                 { return device->getCurrentBufferSizeSamples(); }
            double getCurrentSampleRate() override                     { return device->getCurrentSampleRate(); }
            int getCurrentBitDepth() override                          { return device->getCurrentBitDepth(); }
            juce::BigInteger getActiveOutputChannels() const override  { return device->getActiveOutputChannels(); }
            juce::BigInteger getActiveInputChannels() const override   { return device->getActiveInputChannels(); }
            int getOutputLatencyInSamples() override                   { return device->getOutputLatencyInSamples(); }
            int getInputLatencyInSamples() override                    { return device->getInputLatencyInSamples(); }
            bool hasControlPanel() const override                      { return device->hasControlPanel(); }
            bool showControlPanel() override                           { return device->showControlPanel(); }
            bool setAudioPreprocessingEnabled (bool enabled) override  { return device->setAudioPreprocessingEnabled (enabled); }
            int getXRunCount() const noexcept override                 { return device->getXRunCount(); }

        private:
            /** The other type makes a device for any name it lists: one it no longer lists
                (a rescan without it) is opened again as it is, as the other type's would be. */
            bool canMakeAgain() const
            {
                // One listed name is enough: with the output still present and the input gone, the
                // device is made again. The lists are those of the type's last scan; nothing is
                // rescanned here.
                return type.getDeviceNames (true).contains (inputName) || type.getDeviceNames (false).contains (outputName);
            }

            // Not owned: the wrapped type has to outlive the devices made from it, since a reopen
            // calls it again.
            juce::AudioIODeviceType& type;
            // Kept as copies, because a reopen needs them long after the createDevice call that
            // supplied them.
            const juce::String outputName, inputName;
            std::unique_ptr<juce::AudioIODevice> device;
            bool wasOpened = false;
        };
    }

    // The base class takes the type name before the member initialiser moves the pointer, so the
    // wrapper carries the same name as the type it holds.
    FreshOnReopenDeviceType::FreshOnReopenDeviceType (std::unique_ptr<juce::AudioIODeviceType> typeToWrap)
        : juce::AudioIODeviceType (typeToWrap->getTypeName()), wrapped (std::move (typeToWrap))
    {
        wrapped->addListener (this);
    }

    FreshOnReopenDeviceType::~FreshOnReopenDeviceType()
    {
        // Done while the wrapped type still exists: the member is destroyed only after this body
        // has run.
        wrapped->removeListener (this);
    }

    // The wrapper stores no list of its own, so names and indexes come from the same scan of the
    // wrapped type.
    void FreshOnReopenDeviceType::scanForDevices()                                  { wrapped->scanForDevices(); }
    juce::StringArray FreshOnReopenDeviceType::getDeviceNames (bool wantInputNames) const { return wrapped->getDeviceNames (wantInputNames); }
    int FreshOnReopenDeviceType::getDefaultDeviceIndex (bool forInput) const        { return wrapped->getDefaultDeviceIndex (forInput); }
    bool FreshOnReopenDeviceType::hasSeparateInputsAndOutputs() const               { return wrapped->hasSeparateInputsAndOutputs(); }

    int FreshOnReopenDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
    {
        // The wrapped type knows only the devices it made itself, so a wrapper is exchanged for
        // its current device before the lookup. A null pointer or a device of another class fails
        // the cast and is passed on unchanged.
        if (auto* fresh = dynamic_cast<FreshOnReopenDevice*> (device))
            device = &fresh->getCurrent();
        return wrapped->getIndexOfDevice (device, asInput);
    }

    juce::AudioIODevice* FreshOnReopenDeviceType::createDevice (const juce::String& outputDeviceName,
                                                                const juce::String& inputDeviceName)
    {
        std::unique_ptr<juce::AudioIODevice> first (wrapped->createDevice (outputDeviceName, inputDeviceName));
        // Checked first because the wrapper's constructor reads from the device. Null is passed to
        // the caller as the sign that no device was made.
        if (first == nullptr)
            return nullptr;
        // The caller owns the returned wrapper, and the wrapper owns the inner device.
        return new FreshOnReopenDevice (*wrapped, outputDeviceName, inputDeviceName, std::move (first));
    }

    // The other type's devices tell it of changed channels: the manager listens to this one.
    void FreshOnReopenDeviceType::audioDeviceListChanged() { callDeviceChangeListeners(); }

    void SystemDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
    {
        // The base class fills the list first, as there is nothing to wrap before that.
        juce::AudioDeviceManager::createAudioDeviceTypes (types);
        for (int i = 0; i < types.size(); ++i)
        {
            if (types[i]->getTypeName() == jackTypeName)
            {
                // Takes the entry out without deleting it, so that ownership can pass to the
                // wrapper. Inserting at the same index keeps the order of the types: with JACK at
                // index 1, the wrapper ends up at 1 as well.
                std::unique_ptr<juce::AudioIODeviceType> jack (types.removeAndReturn (i));
                types.insert (i, new FreshOnReopenDeviceType (std::move (jack)));
                // The wrapper reports the same type name, so the search ends at the first match; a
                // list without JACK stays as it was.
                break;
            }
        }
    }
}
