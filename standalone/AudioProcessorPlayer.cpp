/*
 * Drives one processor from the device callback. MIDI arriving through receive waits in the
 * collector until the next audio block drains it; the processor then renders in place, and
 * whatever it leaves in the MIDI buffer goes to the virtual port or the output device. A single
 * lock covers the processor, the device's rate and size, the sample count and the receiver in use,
 * while held keys have a mutex of their own. A device start records the format and reinstalls the
 * processor, and blocks stay silent until a processor is prepared. Callers own the processor and
 * the MIDI output; only pointers are kept here.
 */
#include "AudioProcessorPlayer.h"

namespace QM
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> AudioProcessorPlayer::PlayHead::getPosition() const
    {
        // The count is that of the block's first sample, since it advances only after the block
        // has run. Seconds are left unset until a device has given a rate; 96000 samples at 48000
        // Hz give 2.0 s.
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
        // Device starts assign the larger channel count plus 8, so up to 120 device channels fit
        // without reallocating.
        channels.reserve (128);
    }

    AudioProcessorPlayer::~AudioProcessorPlayer()
    {
        // The processor may outlive this player, so it must not keep a pointer to the play head
        // stored here.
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
        // Wholly under the lock: the device's rate and size change under it (a device
        // restarting on another thread waits until this processor is installed, and then
        // prepares it afresh), and no block runs a processor half prepared.
        const juce::ScopedLock sl (lock);
        // Installing the same processor again does nothing, so a new preparation has to pass
        // through null, as audioDeviceAboutToStart does.
        if (processor == processorToPlay)
            return;

        const bool deviceRuns = sampleRate > 0 && blockSize > 0;
        if (processorToPlay != nullptr && deviceRuns)
        {
            prepareProcessor (*processorToPlay);
            // A play head set by someone else is respected. Without a running device none is
            // installed here; that happens when the device starts and the processor is installed
            // again.
            if (processorToPlay->getPlayHead() == nullptr)
                processorToPlay->setPlayHead (&playHead);
        }

        auto* old = std::exchange (processor, processorToPlay);
        isPrepared = processor != nullptr && deviceRuns;
        playHead.sampleCount = 0;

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
        if (midiOutput == midiOutputToUse)
            return;
        // Must come before the pointer changes, because the note-offs are sent through midiOutput.
        // Notes sounding at the port are unaffected by a change of device.
        if (lastReceiver == Receiver::device)
            releaseSoundingNotes();
        midiOutput = midiOutputToUse;
    }

    AudioProcessorPlayer::Receiver AudioProcessorPlayer::getReceiverInUse() const noexcept
    {
        // The port wins over a chosen device, but only while it is both in use and open; otherwise
        // MIDI falls back to the device.
        if (virtualMidiOutput != nullptr && virtualMidiOutput->isInUse() && virtualMidiOutput->getPort() != nullptr)
            return Receiver::port;
        return midiOutput != nullptr ? Receiver::device : Receiver::none;
    }

    void AudioProcessorPlayer::releaseSoundingNotes() noexcept
    {
        // Goes by the receiver that got the note-ons, not by the one that would be chosen now. The
        // caller must hold the lock.
        switch (lastReceiver)
        {
            case Receiver::port:
                soundingNotes.releaseAll ([this] (const juce::uint8* noteOff) { virtualMidiOutput->getPort()->send (noteOff, 3); });
                break;
            case Receiver::device:
                soundingNotes.releaseAll ([this] (const juce::uint8* noteOff) { midiOutput->sendMessageNow (juce::MidiMessage (noteOff, 3)); });
                break;
            case Receiver::none:
                soundingNotes.releaseAll ([] (const juce::uint8*) {});
                break;
        }
        lastReceiver = Receiver::none;
    }

    void AudioProcessorPlayer::receive (const juce::String& sourceIdentifier, const juce::MidiMessage& message)
    {
        {
            // Held only for the bookkeeping and let go before queueing. The first message from a
            // source creates its entry.
            const std::lock_guard<std::mutex> guard (heldKeysLock);
            heldKeys[sourceIdentifier].follow (message);
        }
        messageCollector.addMessageToQueue (message);
    }

    void AudioProcessorPlayer::releaseKeysOf (const juce::String& sourceIdentifier)
    {
        NoteSet keys;
        {
            const std::lock_guard<std::mutex> guard (heldKeysLock);
            const auto found = heldKeys.find (sourceIdentifier);
            if (found == heldKeys.end())
                return;
            // Copied and erased under the mutex, so the note-offs can be queued without blocking
            // the MIDI input threads, and a second call for this input finds nothing.
            keys = found->second;
            heldKeys.erase (found);
        }
        // The collector places messages by time stamps in seconds on this same clock, so 5000 ms
        // becomes 5.0.
        const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
        keys.releaseAll ([&] (const juce::uint8* noteOff)
        {
            messageCollector.addMessageToQueue (juce::MidiMessage (noteOff, 3, now));
        });
    }

    void AudioProcessorPlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
    {
        const auto newRate = device->getCurrentSampleRate();
        const auto newSize = device->getCurrentBufferSizeSamples();
        const auto ins = device->getActiveInputChannels().countNumberOfSetBits();
        const auto outs = device->getActiveOutputChannels().countNumberOfSetBits();

        juce::AudioProcessor* current = nullptr;
        {
            const juce::ScopedLock sl (lock);
            current = processor;
            sampleRate = newRate;
            blockSize = newSize;
            deviceInputs = ins;
            deviceOutputs = outs;
            // The collector needs the rate to turn time stamps into sample positions; resetting
            // also drops messages queued before the start.
            messageCollector.reset (newRate);
            // With 2 inputs and 6 outputs this gives 14 slots; the extra 8 leave room for a
            // processor with more channels than the device.
            channels.assign ((size_t) juce::jmax (ins, outs, 2) + 8, nullptr);
            spareChannels.setSize (juce::jmax (ins, outs, 2) + 8, juce::jmax (1, newSize));
            playHead.sampleRate = newRate;
        }

        // Prepared afresh for the new rate and size.
        if (current != nullptr)
        {
            // The detour through null gets past the early return for an unchanged processor.
            setProcessor (nullptr);
            setProcessor (current);
        }
    }

    void AudioProcessorPlayer::audioDeviceStopped()
    {
        const juce::ScopedLock sl (lock);
        // No further block will end what sounds now.
        releaseSoundingNotes();
        // The pointer is kept, so the next device start can prepare the same processor again.
        if (processor != nullptr && isPrepared)
            processor->releaseResources();
        sampleRate = 0;
        blockSize = 0;
        isPrepared = false;
        spareChannels.setSize (1, 1);
    }

    void AudioProcessorPlayer::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
    {
        receive (source != nullptr ? source->getIdentifier() : juce::String(), message);
    }

    void AudioProcessorPlayer::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                                 float* const* outputChannelData, int numOutputChannels,
                                                                 int numSamples, const juce::AudioIODeviceCallbackContext& context)
    {
        const juce::ScopedLock sl (lock);

        incomingMidi.clear();
        // Drained even when no processor can run, so old messages don't pile up and burst out
        // later.
        messageCollector.removeNextBlockOfMessages (incomingMidi, numSamples);

        auto clearOutputs = [&]
        {
            for (int i = 0; i < numOutputChannels; ++i)
                if (outputChannelData[i] != nullptr)
                    juce::FloatVectorOperations::clear (outputChannelData[i], numSamples);
        };

        // A block longer than the size announced at the start would overrun the spare channels, so
        // it is silenced: 1024 samples after an announced 512, for example. The sample count
        // stands still for such blocks.
        if (processor == nullptr || ! isPrepared || numSamples > spareChannels.getNumSamples())
        {
            clearOutputs();
            return;
        }

        // The processor works in place in the device's output channels; channels it
        // has beyond them, and inputs beyond the outputs, use spare storage.
        const int needed = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
        const int numChannels = juce::jmin (needed, (int) channels.size(), spareChannels.getNumChannels());
        // On a stereo device a four-channel processor gets channels 0 and 1 in the device's
        // outputs and 2 and 3 in spare storage.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* destination = ch < numOutputChannels ? outputChannelData[ch] : spareChannels.getWritePointer (ch);
            if (ch < numInputChannels && ch < processor->getTotalNumInputChannels() && inputChannelData[ch] != nullptr)
                juce::FloatVectorOperations::copy (destination, inputChannelData[ch], numSamples);
            else
                juce::FloatVectorOperations::clear (destination, numSamples);
            channels[(size_t) ch] = destination;
        }
        // Outputs the processor doesn't reach would otherwise play whatever the device left in
        // them.
        for (int ch = numChannels; ch < numOutputChannels; ++ch)
            juce::FloatVectorOperations::clear (outputChannelData[ch], numSamples);

        juce::AudioBuffer<float> buffer (channels.data(), numChannels, numSamples);

        playHead.hostTimeNs = context.hostTimeNs != nullptr ? juce::Optional<juce::uint64> (*context.hostTimeNs)
                                                            : juce::Optional<juce::uint64>();
        {
            const juce::ScopedLock processorLock (processor->getCallbackLock());
            if (processor->isSuspended())
            {
                // The outputs already hold the copied input, which would be heard unprocessed.
                clearOutputs();
            }
            else
            {
                processor->processBlock (buffer, incomingMidi);
                // The processor has replaced the incoming events in this buffer with its own
                // output.
                sendMidiOut();
            }
        }
        // Suspended blocks count too, so the position keeps pace with the device.
        playHead.sampleCount += (juce::uint64) numSamples;
    }

    void AudioProcessorPlayer::sendMidiOut() noexcept
    {
        const auto receiver = getReceiverInUse();
        // Checked before the empty-buffer return, so the former receiver gets its note-offs even
        // when this block carries no MIDI.
        if (receiver != lastReceiver)
        {
            releaseSoundingNotes();
            lastReceiver = receiver;
        }

        if (incomingMidi.isEmpty() || receiver == Receiver::none)
            return;

        // Every event goes whole, long system-exclusive messages included: the buffer's
        // own bytes are passed, nothing is copied.
        if (receiver == Receiver::port)
        {
            auto* port = virtualMidiOutput->getPort();
            for (const auto metadata : incomingMidi)
                port->send (metadata.data, metadata.numBytes);
        }
        else if (midiOutput->isBackgroundThreadRunning())
        {
            // The background thread spaces the events by their sample positions; without it they
            // all go out at once.
            midiOutput->sendBlockOfMessages (incomingMidi, juce::Time::getMillisecondCounterHiRes(), sampleRate);
        }
        else
        {
            midiOutput->sendBlockOfMessagesNow (incomingMidi);
        }

        // Followed only after sending, so the set holds just what this receiver was given.
        for (const auto metadata : incomingMidi)
            soundingNotes.follow (metadata.data, metadata.numBytes);
    }
}
