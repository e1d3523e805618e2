/*
 * Hosts one plug-in instance inside an outer processor, with one recursive lock guarding the
 * instance. setPlugin swaps it and runs prepareToPlay again with the stored rate and size, which
 * picks a bus layout, sizes the scratch buffers and passes the latency outwards. Until an outer
 * processor is set, prepareToPlay only stores its values. The process calls meet in render, which
 * copies the plug-in's output from scratch memory into the host's block. Rendering and the
 * play-head hand-over only try the lock; swaps and forwarded calls wait for it.
 */
#include "ForwardingProcessor.h"

namespace ZB::Audio
{
    ForwardingProcessor::ForwardingProcessor()
    {
        // A new AudioBuffer holds uninitialised memory. The MIDI buffers reserve their bytes here
        // so that small event lists need no allocation while rendering.
        floatScratch.clear();
        doubleScratch.clear();
        chunkMidi.ensureSize (4096);
        chunkOutput.ensureSize (4096);
    }

    ForwardingProcessor::~ForwardingProcessor()
    {
        {
            const juce::ScopedLock sl (lock);
            if (plugin != nullptr)
            {
                // Subscribers of pluginRemoved are called while the instance still exists, so they
                // can let go of it before reset deletes it.
                plugin->releaseResources();
                pluginRemoved.callAll();
                plugin.reset();
                pluginInstalled.store (false);
            }
        }
        pluginSet.detachAll();
        pluginRemoved.detachAll();
    }

    // Takes the old instance down before the new one moves in, all under one lock, so a render
    // meanwhile fails its try and outputs silence. The listener is taken off the old instance and
    // put on the new one, so callers pass the same one each time.
    void ForwardingProcessor::setPlugin (std::unique_ptr<juce::AudioPluginInstance> newPlugin,
                                         juce::AudioProcessorListener* listener)
    {
        const juce::ScopedLock sl (lock);

        if (plugin != nullptr)
        {
            if (listener != nullptr)
                plugin->removeListener (listener);
            plugin->releaseResources();
            pluginRemoved.callAll();
            plugin.reset();
        }

        plugin = std::move (newPlugin);
        pluginInstalled.store (plugin != nullptr);
        if (plugin != nullptr && listener != nullptr)
            plugin->addListener (listener);

        // Takes the lock a second time, which works because it is recursive. It comes before
        // pluginSet so that subscribers meet an instance already prepared.
        prepareToPlay (storedSampleRate, storedBlockSize);

        if (plugin != nullptr)
            pluginSet.callAll();
    }

    // The lock covers only the read of the pointer. This object owns the instance, so the pointer
    // is good only until the next setPlugin or destruction.
    juce::AudioPluginInstance* ForwardingProcessor::getPlugin() const
    {
        const juce::ScopedLock sl (lock);
        return plugin.get();
    }

    bool ForwardingProcessor::hasPlugin() const
    {
        const juce::ScopedLock sl (lock);
        return plugin != nullptr;
    }

    // Tries the lock so that the audio thread never waits for a swap. The instance is checked
    // again under it, as it may have gone since pluginInstalled was read.
    bool ForwardingProcessor::passPlayHeadToPlugin (juce::AudioPlayHead* playHead)
    {
        const juce::ScopedTryLock stl (lock);
        if (! stl.isLocked() || plugin == nullptr)
            return false;
        plugin->setPlayHead (playHead);
        return true;
    }

    void ForwardingProcessor::prepareToPlay (double rate, int size)
    {
        const juce::ScopedLock sl (lock);
        // Stored before the early returns, so a plug-in installed later is prepared with these
        // values.
        storedSampleRate = rate;
        storedBlockSize = juce::jmax (1, size);

        if (outerProcessor == nullptr)
            return;

        if (plugin == nullptr)
        {
            if (outerProcessor->getLatencySamples() != 0)
                outerProcessor->setLatencySamples (0);
            return;
        }

        if (plugin->getTotalNumOutputChannels() == 0)
            plugin->enableAllBuses();

        if (plugin->getTotalNumInputChannels() > 0)
        {
            // Nothing is fed into the plug-in, so its main input is preferably off; each further
            // layout is tried only when the one before was refused.
            if (! plugin->setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::disabled()))
                if (! plugin->setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::stereo()))
                    plugin->setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono());
        }

        if (plugin->getBusCount (false) > 0)
            if (! plugin->setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::stereo()))
                plugin->setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::mono());

        plugin->setRateAndBufferSizeDetails (rate, storedBlockSize);
        plugin->prepareToPlay (rate, storedBlockSize);
        // Read after prepareToPlay, as a plug-in may settle its latency only there.
        outerProcessor->setLatencySamples (plugin->getLatencySamples());

        // A process call uses the same channels for input and output, so the scratch needs the
        // larger count: 0 in and 2 out give 2. The last setSize argument keeps memory that is
        // already big enough.
        const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        floatScratch.setSize (channels, storedBlockSize, false, false, true);
        doubleScratch.setSize (channels, storedBlockSize, false, false, true);
    }

    // Replaces the block's content with the plug-in's output; the host's input audio never reaches
    // the plug-in. When the lock is busy or no plug-in is installed, the block is silenced and the
    // MIDI stays as it was.
    template <typename Sample>
    void ForwardingProcessor::render (juce::AudioBuffer<Sample>& block, juce::MidiBuffer& midi,
                                      juce::AudioBuffer<Sample>& scratch, bool bypassed)
    {
        const juce::ScopedTryLock stl (lock);
        if (! stl.isLocked() || plugin == nullptr)
        {
            block.clear();
            return;
        }

        const int numSamples = block.getNumSamples();
        // Bounded by both sizes, since prepareToPlay can store a new size and return before it
        // resizes the scratch. The minimum of 1 keeps the chunk loop advancing.
        const int chunkSize = juce::jmax (1, juce::jmin (storedBlockSize, scratch.getNumSamples()));
        const int scratchChannels = scratch.getNumChannels();
        const int copied = juce::jmin (scratchChannels, block.getNumChannels());

        auto renderChunk = [&] (int start, int length, juce::MidiBuffer& chunkMidiBuffer)
        {
            // Borrows the scratch memory instead of allocating. It is cleared for each chunk,
            // because it is also the plug-in's input and still holds the previous output.
            juce::AudioBuffer<Sample> work (scratch.getArrayOfWritePointers(), scratchChannels, length);
            work.clear();

            if (bypassed)
                plugin->processBlockBypassed (work, chunkMidiBuffer);
            else
                plugin->processBlock (work, chunkMidiBuffer);

            for (int ch = 0; ch < copied; ++ch)
                block.copyFrom (ch, start, work, ch, 0, length);
        };

        if (numSamples <= chunkSize)
        {
            renderChunk (0, numSamples, midi);
        }
        else
        {
            // A host block longer than the prepared size is rendered in prepared-size
            // chunks, so the plug-in never writes past the scratch memory.
            chunkOutput.clear();
            // With a prepared size of 512, a block of 1200 samples becomes chunks of 512, 512 and
            // 176.
            for (int start = 0; start < numSamples; start += chunkSize)
            {
                const int length = juce::jmin (chunkSize, numSamples - start);
                chunkMidi.clear();
                // Event times are made relative to the chunk and shifted back afterwards: sample
                // 600 becomes 88 in the chunk starting at 512, and an event left at 88 returns to
                // 600.
                chunkMidi.addEvents (midi, start, length, -start);
                renderChunk (start, length, chunkMidi);
                chunkOutput.addEvents (chunkMidi, 0, length, start);
            }
            midi.swapWith (chunkOutput);
        }

        // Channels beyond the scratch would otherwise keep the host's input: with 2 scratch
        // channels and a block of 4, channels 2 and 3 are cleared.
        for (int ch = copied; ch < block.getNumChannels(); ++ch)
            block.clear (ch, 0, numSamples);
    }

    void ForwardingProcessor::processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { render (b, m, floatScratch, false); }
    void ForwardingProcessor::processBlock (juce::AudioBuffer<double>& b, juce::MidiBuffer& m) { render (b, m, doubleScratch, false); }
    void ForwardingProcessor::processBlockBypassed (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { render (b, m, floatScratch, true); }
    void ForwardingProcessor::processBlockBypassed (juce::AudioBuffer<double>& b, juce::MidiBuffer& m) { render (b, m, doubleScratch, true); }

    //==============================================================================
    // Forwarded calls: the system only makes them with a plug-in installed; without one
    // they do nothing and return an empty value.
#define TINDRAL_FORWARD(expression, fallback) \
    const juce::ScopedLock sl (lock);       \
    if (plugin == nullptr) return fallback; \
    return plugin->expression;

    const juce::String ForwardingProcessor::getName() const { TINDRAL_FORWARD (getName(), juce::String()) }
    juce::StringArray ForwardingProcessor::getAlternateDisplayNames() const { TINDRAL_FORWARD (getAlternateDisplayNames(), juce::StringArray()) }
    void ForwardingProcessor::releaseResources() { TINDRAL_FORWARD (releaseResources(), ) }
    void ForwardingProcessor::memoryWarningReceived() { TINDRAL_FORWARD (memoryWarningReceived(), ) }
    bool ForwardingProcessor::canAddBus (bool isInput) const { TINDRAL_FORWARD (canAddBus (isInput), false) }
    bool ForwardingProcessor::canRemoveBus (bool isInput) const { TINDRAL_FORWARD (canRemoveBus (isInput), false) }
    bool ForwardingProcessor::supportsDoublePrecisionProcessing() const { TINDRAL_FORWARD (supportsDoublePrecisionProcessing(), false) }
    double ForwardingProcessor::getTailLengthSeconds() const { TINDRAL_FORWARD (getTailLengthSeconds(), 0.0) }
    bool ForwardingProcessor::acceptsMidi() const { TINDRAL_FORWARD (acceptsMidi(), false) }
    bool ForwardingProcessor::producesMidi() const { TINDRAL_FORWARD (producesMidi(), false) }
    bool ForwardingProcessor::supportsMPE() const { TINDRAL_FORWARD (supportsMPE(), false) }
    bool ForwardingProcessor::isMidiEffect() const { TINDRAL_FORWARD (isMidiEffect(), false) }
    void ForwardingProcessor::reset() { TINDRAL_FORWARD (reset(), ) }
    juce::AudioProcessorParameter* ForwardingProcessor::getBypassParameter() const { TINDRAL_FORWARD (getBypassParameter(), nullptr) }
    void ForwardingProcessor::setNonRealtime (bool isNonRealtime) noexcept { TINDRAL_FORWARD (setNonRealtime (isNonRealtime), ) }
    // createEditorIfNeeded gives back the plug-in's open editor when there is one rather than
    // creating a second.
    juce::AudioProcessorEditor* ForwardingProcessor::createEditor() { TINDRAL_FORWARD (createEditorIfNeeded(), nullptr) }
    bool ForwardingProcessor::hasEditor() const { TINDRAL_FORWARD (hasEditor(), false) }
    void ForwardingProcessor::refreshParameterList() { TINDRAL_FORWARD (refreshParameterList(), ) }
    int ForwardingProcessor::getNumPrograms() { TINDRAL_FORWARD (getNumPrograms(), 0) }
    int ForwardingProcessor::getCurrentProgram() { TINDRAL_FORWARD (getCurrentProgram(), 0) }
    void ForwardingProcessor::setCurrentProgram (int index) { TINDRAL_FORWARD (setCurrentProgram (index), ) }
    const juce::String ForwardingProcessor::getProgramName (int index) { TINDRAL_FORWARD (getProgramName (index), juce::String()) }
    void ForwardingProcessor::changeProgramName (int index, const juce::String& name) { TINDRAL_FORWARD (changeProgramName (index, name), ) }
    void ForwardingProcessor::getStateInformation (juce::MemoryBlock& d) { TINDRAL_FORWARD (getStateInformation (d), ) }
    void ForwardingProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& d) { TINDRAL_FORWARD (getCurrentProgramStateInformation (d), ) }
    void ForwardingProcessor::setStateInformation (const void* data, int size) { TINDRAL_FORWARD (setStateInformation (data, size), ) }
    void ForwardingProcessor::setCurrentProgramStateInformation (const void* data, int size) { TINDRAL_FORWARD (setCurrentProgramStateInformation (data, size), ) }
    void ForwardingProcessor::numChannelsChanged() { TINDRAL_FORWARD (numChannelsChanged(), ) }
    void ForwardingProcessor::numBusesChanged() { TINDRAL_FORWARD (numBusesChanged(), ) }
    void ForwardingProcessor::processorLayoutsChanged() { TINDRAL_FORWARD (processorLayoutsChanged(), ) }
    // Listeners go to the hosted instance, not to this processor: one added while no plug-in is
    // installed is not remembered, and setPlugin moves only the listener it is given.
    void ForwardingProcessor::addListener (juce::AudioProcessorListener* l) { TINDRAL_FORWARD (addListener (l), ) }
    void ForwardingProcessor::removeListener (juce::AudioProcessorListener* l) { TINDRAL_FORWARD (removeListener (l), ) }
    void ForwardingProcessor::setPlayHead (juce::AudioPlayHead* p) { TINDRAL_FORWARD (setPlayHead (p), ) }
    juce::AudioProcessor::CurveData ForwardingProcessor::getResponseCurve (juce::AudioProcessor::CurveData::Type t) const { TINDRAL_FORWARD (getResponseCurve (t), juce::AudioProcessor::CurveData()) }
    void ForwardingProcessor::updateTrackProperties (const juce::AudioProcessor::TrackProperties& p) { TINDRAL_FORWARD (updateTrackProperties (p), ) }
#undef TINDRAL_FORWARD
}
