#include "AudioProcessorPlayer.h"

namespace QM
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> AudioProcessorPlayer::PlayHead::getPosition() const
    {
        PositionInfo info;
        info.setTimeInSamples ((juce::int64) sampleCount);
        if (sampleRate > 0)
            info.setTimeInSeconds ((double) sampleCount / sampleRate);
        info.setHostTimeNs (hostTimeNs);
        return info;
    }

    AudioProcessorPlayer::AudioProcessorPlayer (VirtualMidiOutput* virtualMidiOutputToUse)
        : virtualMidiOutput (virtualMidiOutputToUse)
    {
        // Room for the MIDI of a busy block, so the callback never grows it.
        incomingMidi.ensureSize (64 * 1024);
        channels.reserve (128);
    }

    AudioProcessorPlayer::~AudioProcessorPlayer()
    {
        setProcessor (nullptr);
    }

    void AudioProcessorPlayer::prepareProcessor (juce::AudioProcessor& p)
    {
        p.setPlayConfigDetails (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels(), sampleRate, blockSize);
        p.setProcessingPrecision (juce::AudioProcessor::singlePrecision);
        p.prepareToPlay (sampleRate, blockSize);
    }

    void AudioProcessorPlayer::setProcessor (juce::AudioProcessor* processorToPlay)
    {
        if (processor == processorToPlay)
            return;

        if (processorToPlay != nullptr && sampleRate > 0 && blockSize > 0)
        {
            prepareProcessor (*processorToPlay);
            if (processorToPlay->getPlayHead() == nullptr)
                processorToPlay->setPlayHead (&playHead);
        }

        juce::AudioProcessor* old = nullptr;
        {
            const juce::ScopedLock sl (lock);
            old = std::exchange (processor, processorToPlay);
            isPrepared = (processor != nullptr && sampleRate > 0 && blockSize > 0);
            playHead.sampleCount = 0;
        }

        if (old != nullptr)
        {
            if (old->getPlayHead() == &playHead)
                old->setPlayHead (nullptr);
            old->releaseResources();
        }
    }

    void AudioProcessorPlayer::setMidiOutput (juce::MidiOutput* midiOutputToUse)
    {
        const juce::ScopedLock sl (lock);
        midiOutput = midiOutputToUse;
    }

    void AudioProcessorPlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
    {
        const auto newRate = device->getCurrentSampleRate();
        const auto newSize = device->getCurrentBufferSizeSamples();
        const auto ins = device->getActiveInputChannels().countNumberOfSetBits();
        const auto outs = device->getActiveOutputChannels().countNumberOfSetBits();

        {
            const juce::ScopedLock sl (lock);
            sampleRate = newRate;
            blockSize = newSize;
            deviceInputs = ins;
            deviceOutputs = outs;
            messageCollector.reset (newRate);
            channels.assign ((size_t) juce::jmax (ins, outs, 2) + 8, nullptr);
            spareChannels.setSize (juce::jmax (ins, outs, 2) + 8, juce::jmax (1, newSize));
            longEvent.assign ((size_t) longEventCapacity, 0);
            playHead.sampleRate = newRate;
        }

        // Prepared afresh for the new rate and size.
        if (auto* current = processor)
        {
            setProcessor (nullptr);
            setProcessor (current);
        }
    }

    void AudioProcessorPlayer::audioDeviceStopped()
    {
        const juce::ScopedLock sl (lock);
        if (processor != nullptr && isPrepared)
            processor->releaseResources();
        sampleRate = 0;
        blockSize = 0;
        isPrepared = false;
        spareChannels.setSize (1, 1);
    }

    void AudioProcessorPlayer::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
    {
        messageCollector.addMessageToQueue (message);
    }

    void AudioProcessorPlayer::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                                 float* const* outputChannelData, int numOutputChannels,
                                                                 int numSamples, const juce::AudioIODeviceCallbackContext& context)
    {
        const juce::ScopedLock sl (lock);

        incomingMidi.clear();
        messageCollector.removeNextBlockOfMessages (incomingMidi, numSamples);

        auto clearOutputs = [&]
        {
            for (int i = 0; i < numOutputChannels; ++i)
                if (outputChannelData[i] != nullptr)
                    juce::FloatVectorOperations::clear (outputChannelData[i], numSamples);
        };

        if (processor == nullptr || ! isPrepared || numSamples > spareChannels.getNumSamples())
        {
            clearOutputs();
            return;
        }

        // The processor works in place in the device's output channels; channels it
        // has beyond them, and inputs beyond the outputs, use spare storage.
        const int needed = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
        const int numChannels = juce::jmin (needed, (int) channels.size(), spareChannels.getNumChannels());
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* destination = ch < numOutputChannels ? outputChannelData[ch] : spareChannels.getWritePointer (ch);
            if (ch < numInputChannels && ch < processor->getTotalNumInputChannels() && inputChannelData[ch] != nullptr)
                juce::FloatVectorOperations::copy (destination, inputChannelData[ch], numSamples);
            else
                juce::FloatVectorOperations::clear (destination, numSamples);
            channels[(size_t) ch] = destination;
        }
        for (int ch = numChannels; ch < numOutputChannels; ++ch)
            juce::FloatVectorOperations::clear (outputChannelData[ch], numSamples);

        juce::AudioBuffer<float> buffer (channels.data(), numChannels, numSamples);

        playHead.hostTimeNs = context.hostTimeNs != nullptr ? juce::Optional<juce::uint64> (*context.hostTimeNs)
                                                            : juce::Optional<juce::uint64>();
        {
            const juce::ScopedLock processorLock (processor->getCallbackLock());
            if (processor->isSuspended())
            {
                clearOutputs();
            }
            else
            {
                processor->processBlock (buffer, incomingMidi);
                sendMidiOut (numSamples);
            }
        }
        playHead.sampleCount += (juce::uint64) numSamples;
    }

    void AudioProcessorPlayer::sendMidiOut (int numSamples) noexcept
    {
        if (incomingMidi.isEmpty())
            return;

        if (virtualMidiOutput != nullptr && virtualMidiOutput->isInUse())
        {
            auto* port = virtualMidiOutput->getPort();
            if (port == nullptr)
                return;
            for (const auto metadata : incomingMidi)
            {
                if (metadata.numBytes <= 8)
                {
                    juce::uint8 shortEvent[8];
                    std::memcpy (shortEvent, metadata.data, (size_t) metadata.numBytes);
                    port->send (shortEvent, metadata.numBytes);
                }
                else if ((size_t) metadata.numBytes <= longEvent.size())
                {
                    std::memcpy (longEvent.data(), metadata.data, (size_t) metadata.numBytes);
                    port->send (longEvent.data(), metadata.numBytes);
                }
            }
            return;
        }

        if (midiOutput != nullptr)
        {
            if (midiOutput->isBackgroundThreadRunning())
                midiOutput->sendBlockOfMessages (incomingMidi, juce::Time::getMillisecondCounterHiRes(), sampleRate);
            else
                midiOutput->sendBlockOfMessagesNow (incomingMidi);
        }
        juce::ignoreUnused (numSamples);
    }
}
