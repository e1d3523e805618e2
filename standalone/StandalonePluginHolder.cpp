#include "StandalonePluginHolder.h"
#include "AudioDeviceSelectorComponent.h"
#include "SavedDeviceSetup.h"
#include "base/ui/ScreenPlacement.h"
#include "engine/Processor.h"
#include "StandaloneSession.h"
#include "StandaloneSettingsFile.h"
#include "platform/FileNames.h"
#include "platform/SafeXml.h"
#include "platform/SettingsFiles.h"
#include <cstdio>

namespace QM
{
    StandalonePluginHolder::StandalonePluginHolder (VirtualMidiOutput* virtualMidiOutputToUse, juce::PropertySet* settingsToUse,
                                                    const juce::String& preferredDefaultDeviceName,
                                                    const juce::Array<PluginInOuts>& channels, DeviceSeams seams)
        : settings (settingsToUse),
          virtualMidiOutput (virtualMidiOutputToUse),
          player (virtualMidiOutputToUse),
          channelConfiguration (channels),
          lister (seams.lister != nullptr ? seams.lister : &ZB::MidiDeviceLister::getSystem()),
          switches (seams.switches != nullptr ? seams.switches : &deviceManagerSwitches)
    {
        shouldMuteInput.addListener (this);
        shouldMuteInput = true;

        if (auto* file = dynamic_cast<StandaloneSettingsFile::Settings*> (settings))
        {
            addStartNotice (file->getStartNotice());
            file->onWritesFailing = [this] (bool failing) { showWritesFailing (failing); };
            file->onFolderWaiting = [this] (bool waiting) { showFolderWaiting (waiting); };
            file->onFolderTaken = [this] (const juce::StringArray& notCarried, const juce::File& movedFolder)
            {
                showFolderTaken (notCarried, movedFolder);
            };
        }

        createPlugin();

        auto inChannels = channelConfiguration.isEmpty() ? 0 : (int) channelConfiguration[0].numIns;
        if (channelConfiguration.isEmpty() && processor != nullptr)
            if (auto* bus = processor->getBus (true, 0))
                inChannels = bus->getDefaultLayout().size();

        init (inChannels > 0, preferredDefaultDeviceName);
    }

    StandalonePluginHolder::~StandalonePluginHolder()
    {
        *alive = nullptr;
        stopTimer();
        if (auto* file = dynamic_cast<StandaloneSettingsFile::Settings*> (settings))
        {
            // A settings folder that was moved and is free at the path now is taken while this
            // copy's preferences can still follow its session there.
            file->mayWriteFolder();
            file->onWritesFailing = nullptr;
            file->onFolderWaiting = nullptr;
            file->onFolderTaken = nullptr;
        }
        if (settingsDialog != nullptr)
            delete settingsDialog.getComponent();
        // However the program ends, the session is kept for the next start, and so are the
        // preferences that waited for the settings folder.
        savePluginState();
        if (auto* sequencer = dynamic_cast<SequencerProcessor*> (processor.get()))
            sequencer->editorState.saveOwedPreferences();
        deletePlugin();
        saveAudioDeviceState();
        deviceManager.removeMidiInputDeviceCallback ({}, &player);
        deviceManager.removeAudioCallback (&maxSizeEnforcer);
    }

    void StandalonePluginHolder::init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
    {
        deviceManager.addAudioCallback (&maxSizeEnforcer);
        deviceManager.addMidiInputDeviceCallback ({}, &player);
        reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName);
        // The saved setup may name another instance's port, which the framework then finds
        // by its name: ours.
        closeOwnPortInput();
        // Inputs present at start raise no notice; the restored setup decides which are open.
        lastMidiDevices = lister->getInputs();
        restorePluginState();
        player.setProcessor (processor.get());
        startTimer (500);
    }

    void StandalonePluginHolder::createPlugin()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto created = std::make_unique<Processor> (true);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        processor = std::move (created);
        processor->disableNonMainBuses();
        processor->setRateAndBufferSizeDetails (44100, 512);
        processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
    }

    void StandalonePluginHolder::deletePlugin()
    {
        stopPlaying();
        processor = nullptr;
    }

    int StandalonePluginHolder::getNumInputChannels() const
    {
        if (processor == nullptr)
            return 0;
        return channelConfiguration.isEmpty() ? processor->getMainBusNumInputChannels()
                                              : (int) channelConfiguration[0].numIns;
    }

    int StandalonePluginHolder::getNumOutputChannels() const
    {
        if (processor == nullptr)
            return 0;
        return channelConfiguration.isEmpty() ? processor->getMainBusNumOutputChannels()
                                              : (int) channelConfiguration[0].numOuts;
    }

    void StandalonePluginHolder::stopPlaying()
    {
        player.setProcessor (nullptr);
    }

    void StandalonePluginHolder::valueChanged (juce::Value& value)
    {
        muteInput.store ((bool) value.getValue());
    }

    void StandalonePluginHolder::reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
    {
        juce::String savedState;
        if (settings != nullptr)
        {
            savedState = settings->getValue (Keys::deviceState);
            shouldMuteInput.setValue (settings->getBoolValue (Keys::muteInput, true));
            if (virtualMidiOutput != nullptr)
                virtualMidiOutput->setEnabled (settings->getBoolValue (Keys::virtualMidiEnabled, true));
        }

        auto inputs = getNumInputChannels();
        auto outputs = getNumOutputChannels();
        if (inputs == 0 && outputs == 0 && processor != nullptr && processor->isMidiEffect())
            outputs = 1;

        openSavedDeviceSetup (deviceManager, savedState, enableAudioInput ? inputs : 0, outputs, preferredDefaultDeviceName);
    }

    void StandalonePluginHolder::saveAudioDeviceState()
    {
        if (settings == nullptr)
            return;

        auto state = deviceManager.createStateXml();
        if (state != nullptr)
            settings->setValue (Keys::deviceState, state.get());
        else
            settings->setValue (Keys::deviceState, juce::var());
        settings->setValue (Keys::muteInput, (bool) shouldMuteInput.getValue());
        // Saved as enabled only when the port exists, so a machine without one keeps it off.
        settings->setValue (Keys::virtualMidiEnabled, virtualMidiOutput != nullptr && virtualMidiOutput->isInUse());
    }

    void StandalonePluginHolder::savePluginState()
    {
        if (settings == nullptr || processor == nullptr)
            return;
        juce::MemoryBlock data;
        processor->getStateInformation (data);
        const auto text = data.toBase64Encoding();
        // The settings only change (and the file is only written) when the session did.
        settings->setValue (Keys::processorState, text);
        settings->setValue (Keys::processorStateCheck, StandaloneSession::checkOf (text));
    }

    void StandalonePluginHolder::restorePluginState()
    {
        if (settings == nullptr || processor == nullptr)
            return;
        const auto stored = settings->getValue (Keys::processorState);
        if (stored.isEmpty())
            return;

        auto* sequencer = dynamic_cast<SequencerProcessor*> (processor.get());
        const auto block = StandaloneSession::readWhole (stored, settings->getValue (Keys::processorStateCheck));
        if (block && sequencer != nullptr && sequencer->restoreState (block->getData(), (int) block->getSize()))
            return;

        // A session that cannot be read whole is not restored in part: the defaults stay,
        // and the settings as they are on disk are kept beside them before the next save
        // replaces the session.
        // A copy that may not write in the settings folder leaves it as it is.
        juce::String where;
        auto* own = dynamic_cast<StandaloneSettingsFile::Settings*> (settings);
        if (auto* file = dynamic_cast<juce::PropertiesFile*> (settings); file != nullptr && (own == nullptr || own->mayWriteFolder()))
        {
            const auto copy = ZB::chooseRefusedCopyFile (file->getFile(), "session-refused");
            copy.deleteFile();
            if (ZB::copyRegularFile (file->getFile(), copy, ZB::SafeXml::defaultLimits.maxBytes))
                where = " A copy of it is kept in " + copy.getFullPathName() + ".";
        }
        addStartNotice ("The saved session could not be read whole; Tindral started with a new one." + where);
    }

    void StandalonePluginHolder::addStartNotice (const juce::String& text)
    {
        if (text.isEmpty())
            return;
        startNotice = (startNotice + " " + text).trim();
        ++statusCounter;
        if (tellsNoticesOnErrorOutput)
            std::fprintf (stderr, "Tindral: %s\n", text.toRawUTF8());
    }

    const char* const StandalonePluginHolder::writesFailingNotice
        = "Tindral cannot write its settings file (is the disk full, or its folder read-only?): "
          "the work of this run is not kept while this lasts.";

    void StandalonePluginHolder::showWritesFailing (bool failing)
    {
        if (! failing)
        {
            if (shownWritesFailingNotice.isNotEmpty())
                withdrawNotice (std::exchange (shownWritesFailingNotice, {}));
            // Written again: so are the preferences that a write of them failed to keep.
            if (auto* sequencer = dynamic_cast<SequencerProcessor*> (processor.get()))
                sequencer->editorState.saveOwedPreferences();
            return;
        }

        shownWritesFailingNotice = writesFailingNotice;
        auto* file = dynamic_cast<StandaloneSettingsFile::Settings*> (settings);
        if (const auto moved = file != nullptr ? file->getCarryOverSource() : juce::File(); moved != juce::File())
            shownWritesFailingNotice = "The settings folder was moved or renamed while Tindral ran, and Tindral cannot write in "
                                       "the new folder at the old place, " + file->getFile().getParentDirectory().getFullPathName()
                                     + " (is it read-only, or the disk full?): the work of this run is not kept while this "
                                       "lasts, and the files the next start needs are still in " + moved.getFullPathName()
                                     + ". They are carried over as soon as the folder can be written.";
        addStartNotice (shownWritesFailingNotice);
    }

    void StandalonePluginHolder::showFolderWaiting (bool waiting)
    {
        if (waiting)
        {
            addStartNotice (StandaloneSettingsFile::Settings::folderTakenNotice);
            return;
        }

        withdrawNotice (StandaloneSettingsFile::Settings::folderTakenNotice);
        // The folder is this copy's again: the preferences that waited for it go there too.
        if (auto* sequencer = dynamic_cast<SequencerProcessor*> (processor.get()))
            sequencer->editorState.saveOwedPreferences();
    }

    void StandalonePluginHolder::showFolderTaken (const juce::StringArray& notCarried, const juce::File& movedFolder)
    {
        // The preferences in the new folder are another's or none: this copy's work is kept
        // there, its preferences with it, not only those changed since.
        if (auto* sequencer = dynamic_cast<SequencerProcessor*> (processor.get()))
            sequencer->editorState.saveToFile();

        if (notCarried.isEmpty())
            return;
        const auto where = movedFolder != juce::File() ? "they are still in " + movedFolder.getFullPathName()
                                                       : juce::String ("the folder they were in is gone");
        auto* file = dynamic_cast<juce::PropertiesFile*> (settings);
        const auto folder = file != nullptr ? file->getFile().getParentDirectory().getFullPathName() : juce::String();
        addStartNotice ("The settings folder was moved or renamed while Tindral ran, and Tindral now keeps its settings "
                        "in a new folder at the old place, " + folder + ". These files could not be carried over into it: "
                        + notCarried.joinIntoString (", ") + "; " + where
                        + ". Until they are copied there, the next start lacks what they hold.");
    }

    void StandalonePluginHolder::withdrawNotice (const juce::String& text)
    {
        if (! startNotice.contains (text))
            return;
        startNotice = startNotice.replace (text, {}).replace ("  ", " ").trim();
        ++statusCounter;
    }

    void StandalonePluginHolder::dismissStartNotice()
    {
        startNotice.clear();
        ++statusCounter;
    }

    void StandalonePluginHolder::closeOwnPortInput()
    {
        const auto ownIdentifier = virtualMidiOutput != nullptr ? virtualMidiOutput->getPortIdentifier() : juce::String();
        if (ownIdentifier.isNotEmpty() && switches->isInputEnabled (ownIdentifier))
            switches->setInputEnabled (ownIdentifier, false);
    }

    void StandalonePluginHolder::showAudioSettingsDialog()
    {
        int maxIns = 0, maxOuts = 0;
        if (! channelConfiguration.isEmpty())
        {
            maxIns = juce::jmax (0, (int) channelConfiguration[0].numIns);
            maxOuts = juce::jmax (0, (int) channelConfiguration[0].numOuts);
        }
        if (processor != nullptr)
        {
            if (auto* bus = processor->getBus (true, 0))
                maxIns = juce::jmax (0, bus->getDefaultLayout().size());
            if (auto* bus = processor->getBus (false, 0))
                maxOuts = juce::jmax (0, bus->getDefaultLayout().size());
        }

        auto content = std::make_unique<SettingsComponent> (*this, deviceManager, maxIns, maxOuts);
        content->setSize (600, 650);
        content->setToRecommendedSize();

        juce::DialogWindow::LaunchOptions options;
        options.content.setOwned (content.release());
        options.dialogTitle = TRANS ("Audio and MIDI Settings");
        options.dialogBackgroundColour = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;

        if (auto* window = options.launchAsync())
        {
            window->setLookAndFeel (&lookAndFeel);
            // Centred on the main window, which may sit in a corner of the screen; its frame and
            // the rows that fill in as the device opens would take it past the screen's edge.
            QM::ScreenPlacement::keepOnScreen (*window);
            settingsDialog = window;
        }
    }

    // ---- audio callbacks -------------------------------------------------------------

    void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                                   float* const* outputChannelData, int numOutputChannels,
                                                                   int numSamples, const juce::AudioIODeviceCallbackContext& context)
    {
        if (muteInput.load() && numInputChannels > 0 && emptyBuffer.getNumChannels() >= numInputChannels
            && emptyBuffer.getNumSamples() >= numSamples)
        {
            emptyBuffer.clear();
            inputChannelData = emptyBuffer.getArrayOfReadPointers();
        }
        player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData,
                                                 numOutputChannels, numSamples, context);
    }

    void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
    {
        emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(), device->getCurrentBufferSizeSamples());
        emptyBuffer.clear();
        player.audioDeviceAboutToStart (device);
        player.setMidiOutput (deviceManager.getDefaultMidiOutput());
        setAudioStopped (false);
    }

    void StandalonePluginHolder::audioDeviceStopped()
    {
        // The player releases the notes at its receivers first. The silence buffer keeps
        // its size: a JACK server that goes away calls this on its own thread, and the next
        // start sizes the buffer again on the message thread.
        player.setMidiOutput (nullptr);
        player.audioDeviceStopped();
        setAudioStopped (true);
    }

    void StandalonePluginHolder::setAudioStopped (bool stopped)
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
        {
            juce::MessageManager::callAsync ([holder = alive, stopped]
            {
                if (auto* self = *holder)
                    self->setAudioStopped (stopped);
            });
            return;
        }
        audioStopped = stopped;
        ++statusCounter;
    }

    // ---- size enforcer ---------------------------------------------------------------

    void StandalonePluginHolder::CallbackMaxSizeEnforcer::prepare (int maximumBlockSize, int numInputs, int numOutputs)
    {
        maximumSize = maximumBlockSize;
        storedInputChannels.resize ((size_t) juce::jmax (0, numInputs));
        storedOutputChannels.resize ((size_t) juce::jmax (0, numOutputs));
    }

    void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
    {
        prepare (device->getCurrentBufferSizeSamples(), device->getActiveInputChannels().countNumberOfSetBits(),
                 device->getActiveOutputChannels().countNumberOfSetBits());
        owner.audioDeviceAboutToStart (device);
    }

    void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
    {
        owner.audioDeviceStopped();
    }

    void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
        const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData,
        int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext& context)
    {
        // A device that reported no size (or channel counts we did not size for) is passed whole.
        if (maximumSize <= 0 || numSamples <= maximumSize
            || numInputChannels > (int) storedInputChannels.size()
            || numOutputChannels > (int) storedOutputChannels.size())
        {
            owner.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData,
                                                    numOutputChannels, numSamples, context);
            return;
        }

        for (int position = 0; position < numSamples; position += maximumSize)
        {
            const auto pieceLength = juce::jmin (maximumSize, numSamples - position);
            for (int ch = 0; ch < numInputChannels; ++ch)
                storedInputChannels[(size_t) ch] = inputChannelData[ch] + position;
            for (int ch = 0; ch < numOutputChannels; ++ch)
                storedOutputChannels[(size_t) ch] = outputChannelData[ch] + position;

            owner.audioDeviceIOCallbackWithContext (storedInputChannels.data(), numInputChannels,
                                                    storedOutputChannels.data(), numOutputChannels, pieceLength, context);
        }
    }

    // ---- MIDI-device watcher ---------------------------------------------------------

    const juce::StringArray& StandalonePluginHolder::getExcludedInputFragments()
    {
        // The kernel's loop-back port, ALSA's system timer, JACK's ALSA bridge and JACK's own ports.
        static const juce::StringArray fragments { "Midi Thro", "Timer", "a2j:", "JACK" };
        return fragments;
    }

    bool StandalonePluginHolder::shouldAutoEnableMidiInput (const juce::MidiDeviceInfo& device) const
    {
        if (lastMidiDevices.contains (device))
            return false;
        if (virtualMidiOutput != nullptr)
        {
            if (device.name.contains (virtualMidiOutput->name))
                return false;
            const auto ownIdentifier = virtualMidiOutput->getPortIdentifier();
            if (ownIdentifier.isNotEmpty() && device.identifier == ownIdentifier)
                return false;
        }
        for (const auto& fragment : getExcludedInputFragments())
            if (device.name.contains (fragment))
                return false;
        return true;
    }

    bool StandalonePluginHolder::isAnyMidiInputEnabled (const juce::Array<juce::MidiDeviceInfo>& devices) const
    {
        for (const auto& device : devices)
            if (switches->isInputEnabled (device.identifier))
                return true;
        return false;
    }

    void StandalonePluginHolder::timerCallback()
    {
        runMidiDeviceWatcher();
        // The session in the settings follows the musician's work a second at a time.
        if (++ticks % 2 == 0)
            savePluginState();
    }

    void StandalonePluginHolder::runMidiDeviceWatcher()
    {
        const auto current = lister->getInputs();

        if (current != lastMidiDevices)
        {
            juce::StringArray removed, added;

            for (const auto& device : lastMidiDevices)
            {
                if (current.contains (device))
                    continue;
                switches->setInputEnabled (device.identifier, false);
                player.releaseKeysOf (device.identifier);
                if (switches->getDefaultOutputIdentifier().isNotEmpty()
                    && switches->getDefaultOutputIdentifier() == device.identifier)
                    switches->clearDefaultOutput();
                removed.add (device.name);
            }

            for (const auto& device : current)
            {
                if (! shouldAutoEnableMidiInput (device))
                    continue;
                switches->setInputEnabled (device.identifier, true);
                added.add (device.name);
            }

            auto describe = [] (const juce::StringArray& names, const char* many, const char* one)
            {
                if (names.isEmpty())
                    return juce::String();
                return names.joinIntoString (", ") + (names.size() > 1 ? many : one);
            };
            const auto removedText = describe (removed, " have been unplugged. ", " has been unplugged. ");
            const auto addedText = describe (added, " have been plugged in. ", " has been plugged in. ");

            if (removedText.isNotEmpty() || addedText.isNotEmpty())
            {
                ++statusCounter;
                devicesChanged = true;
                deviceNotice = removedText + addedText;
            }

            lastMidiDevices = current;
        }

        closeOwnPortInput();

        // An input named as the chosen output would feed our own MIDI back in.
        auto outputName = switches->getDefaultOutputName();
        if (outputName.isEmpty())
            outputName = "Not available";
        for (const auto& device : current)
            if (device.name == outputName)
                switches->setInputEnabled (device.identifier, false);

        const auto anyEnabled = isAnyMidiInputEnabled (current);
        if (noMidiInput == anyEnabled)
        {
            noMidiInput = ! anyEnabled;
            ++statusCounter;
        }
    }

    // ---- settings dialog content -----------------------------------------------------

    StandalonePluginHolder::SettingsComponent::SettingsComponent (StandalonePluginHolder& ownerToUse,
                                                                  juce::AudioDeviceManager& deviceManager,
                                                                  int maxInputChannels, int maxOutputChannels)
        : owner (ownerToUse)
    {
        const bool producesMidi = owner.processor != nullptr && owner.processor->producesMidi();
        deviceSelector = std::make_unique<AudioDeviceSelectorComponent> (
            deviceManager, owner.virtualMidiOutput, 0, maxInputChannels, 0, maxOutputChannels,
            true, producesMidi, true, false, owner.lister);

        const juce::String muteText (TRANS ("Feedback Loop:"));
        shouldMuteLabel.setName (muteText);
        shouldMuteLabel.setText (muteText, juce::dontSendNotification);
        shouldMuteButton.setButtonText (TRANS ("Mute audio input"));

        setOpaque (true);
        shouldMuteButton.setClickingTogglesState (true);
        shouldMuteButton.getToggleStateValue().referTo (owner.shouldMuteInput);

        addAndMakeVisible (*deviceSelector);
        if (owner.processorHasPotentialFeedbackLoop)
        {
            addAndMakeVisible (shouldMuteButton);
            addAndMakeVisible (shouldMuteLabel);
            shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
            shouldMuteLabel.setJustificationType (juce::Justification::centredRight);
        }
    }

    StandalonePluginHolder::SettingsComponent::~SettingsComponent() = default;

    void StandalonePluginHolder::SettingsComponent::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (219, 219, 219));
    }

    void StandalonePluginHolder::SettingsComponent::resized()
    {
        const juce::ScopedValueSetter<bool> resizing (isResizing, true);
        auto r = getLocalBounds();
        const auto itemHeight = deviceSelector->getItemHeight();

        if (owner.processorHasPotentialFeedbackLoop)
        {
            shouldMuteButton.setBounds ((int) (getWidth() * 0.25), itemHeight / 2, (int) (getWidth() * 0.7), itemHeight);
            r.removeFromTop (itemHeight);
            r.removeFromTop (itemHeight / 2);
        }
        deviceSelector->setBounds (r);
    }

    void StandalonePluginHolder::SettingsComponent::childBoundsChanged (juce::Component* child)
    {
        if (! isResizing && child == deviceSelector.get())
            setToRecommendedSize();
    }

    void StandalonePluginHolder::SettingsComponent::setToRecommendedSize()
    {
        const auto itemHeight = deviceSelector->getItemHeight();
        const auto extra = owner.processorHasPotentialFeedbackLoop ? itemHeight + itemHeight / 2 : 0;
        setSize (getWidth(), deviceSelector->getHeight() + extra);
    }
}
