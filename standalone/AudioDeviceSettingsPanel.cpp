/*
 * Shows and changes the open audio device of one device type: device choosers, channel lists,
 * sample rate, buffer size, a level meter and the device's buttons. updateAllControls fills these
 * from the device that is really open, creating or removing controls as it goes, so their pointers
 * can be null. A user's choice runs through updateConfig, or through flipEnablement in a channel
 * list, which both edit a copy of the manager's current setup and pass it to applyDeviceSetup.
 * That function first drops the input if no output is left, then opens the device and returns the
 * error text. resized lays out whatever controls exist and sets the panel's height, which the
 * enclosing component reads.
 */
#include "AudioDeviceSettingsPanel.h"
#include "AudioDeviceSelectorComponent.h"
#include "base/ui/FontManager.h"
#include "base/ui/WindowAlerts.h"

namespace QM
{
    // ---- level meter -----------------------------------------------------------------

    SimpleDeviceManagerInputLevelMeter::SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager)
        : levelGetter (manager.getInputLevelGetter())
    {
        // Polls the level every 50 ms, which is 20 times a second.
        startTimer (50);
    }

    SimpleDeviceManagerInputLevelMeter::~SimpleDeviceManagerInputLevelMeter() = default;

    void SimpleDeviceManagerInputLevelMeter::timerCallback()
    {
        // A hidden meter skips the work but keeps its timer, so it picks up again by itself once
        // it is visible.
        if (! isShowing())
            return;
        const auto newLevel = levelGetter != nullptr ? (float) levelGetter->getCurrentLevel() : 0.0f;
        // Small changes are not worth a repaint. The comparison is with the level last drawn, not
        // the last one read, so slow drift adds up: after 0.100 was drawn, 0.103 is ignored but
        // 0.106 is shown.
        if (std::abs (level - newLevel) > 0.005f)
        {
            level = newLevel;
            repaint();
        }
    }

    // The formula is a cube root, so a level of 0.001 is drawn as 0.1 and 0.125 as 0.5. For a
    // level of 0 the logarithm is minus infinity and the exponential brings it back to 0.
    void SimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
    {
        // A gentle curve, so quiet input still shows.
        getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), (float) std::exp (std::log (level) / 3.0));
    }

    // ---- panel -----------------------------------------------------------------------

    AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& typeToUse, const AudioDeviceSetupDetails& setupToUse,
                                                        bool, AudioDeviceSelectorComponent& parentToUse)
        : type (typeToUse), setup (setupToUse), parent (parentToUse)
    {
        // Sample rate and buffer size are always shown: there is no advanced-settings button.
        type.scanForDevices();
        // The scan comes first because a device type has to be scanned before getDeviceNames may
        // be called, and updateDeviceChooser relies on that.
        setup.manager->addChangeListener (this);
    }

    AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
    {
        setup.manager->removeChangeListener (this);
    }

    // Enforces the rule that an input is not opened without an output. The setup is taken by
    // value, so the caller's copy stays as it was.
    juce::AudioDeviceManager::AudioDeviceSetup AudioDeviceSettingsPanel::closeInputWithoutOutput (
        juce::AudioDeviceManager::AudioDeviceSetup config)
    {
        // An output counts as missing if it has no name, or if no channel is chosen and the
        // defaults are not asked for. An empty channel set with the default flag on still means a
        // working output.
        if (config.outputDeviceName.isEmpty() || (config.outputChannels.isZero() && ! config.useDefaultOutputChannels))
        {
            config.inputDeviceName = {};
            config.inputChannels.clear();
            // Without this the manager could choose input channels by itself although they were
            // just cleared.
            config.useDefaultInputChannels = false;
        }
        return config;
    }

    // The common way for the panel and its channel lists to change the device, so that the input
    // rule holds for both. It returns the manager's error text, empty on success; the flag marks
    // the setup as the user's own choice, which the manager then includes in its saved state.
    juce::String AudioDeviceSettingsPanel::applyDeviceSetup (juce::AudioDeviceManager& manager,
                                                             juce::AudioDeviceManager::AudioDeviceSetup config)
    {
        return manager.setAudioDeviceSetup (closeInputWithoutOutput (std::move (config)), true);
    }

    // Gives the length in samples and milliseconds: 512 at 44100 Hz becomes "512 samples (11.6
    // ms)". A rate that truncates to zero would divide by zero or nearly so, so 48000 stands in
    // for it.
    juce::String AudioDeviceSettingsPanel::getBufferSizeText (int bufferSize, double sampleRate)
    {
        const auto rate = (int) sampleRate == 0 ? 48000.0 : sampleRate;
        return juce::String (bufferSize) + " samples (" + juce::String (bufferSize * 1000.0 / rate, 1) + " ms)";
    }

    // A type that does not separate inputs from outputs has a single chooser for both directions,
    // so that one is captioned as the device.
    juce::String AudioDeviceSettingsPanel::getDeviceChooserName (bool isInput) const
    {
        if (isInput)
            return TRANS ("Input:");
        return type.hasSeparateInputsAndOutputs() ? TRANS ("Output:") : TRANS ("Device:");
    }

    // Creates one direction's chooser on first use and refills it on later calls. The output
    // chooser is kept for every type; the input chooser exists only if the type has separate
    // inputs and input channels are wanted.
    void AudioDeviceSettingsPanel::updateDeviceChooser (bool isInput)
    {
        auto& box = isInput ? inputDeviceDropDown : outputDeviceDropDown;
        auto& label = isInput ? inputDeviceLabel : outputDeviceLabel;

        if (isInput && (! type.hasSeparateInputsAndOutputs() || setup.maxNumInputChannels <= 0))
        {
            label.reset();
            box.reset();
            inputLevelMeter.reset();
            return;
        }

        if (box == nullptr)
        {
            box = std::make_unique<juce::ComboBox>();
            // Only the flag of this direction is set, which tells updateConfig whose channels go
            // back to their defaults.
            box->onChange = [this, isInput] { updateConfig (! isInput, isInput, false, false); };
            addAndMakeVisible (*box);

            label = std::make_unique<juce::Label> (juce::String(), getDeviceChooserName (isInput));
            label->attachToComponent (box.get(), true);
            label->setJustificationType (juce::Justification::centredRight);

            if (isInput)
            {
                // The meter belongs to the input chooser and is made and removed with it, just as
                // the test button is made with the output chooser.
                inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (*setup.manager);
                addAndMakeVisible (*inputLevelMeter);
            }
            else
            {
                testButton = std::make_unique<juce::TextButton> (TRANS ("Test"), TRANS ("Plays a short test tone"));
                testButton->onClick = [this] { setup.manager->playTestSound(); };
                addAndMakeVisible (*testButton);
            }
        }

        // Refilled silently, since a notification would reopen the device during a refresh. Ids
        // are the name's index plus one, and -1 stands for no device.
        box->clear (juce::dontSendNotification);
        const auto names = type.getDeviceNames (isInput);
        for (int i = 0; i < names.size(); ++i)
            box->addItem (names[i], i + 1);
        box->addItem (AudioDeviceSelectorComponent::getNoDeviceString(), -1);
        showCorrectDeviceName (box.get(), isInput);
    }

    // Selects the device that is really open, not the one last picked, so after a failed change
    // the chooser falls back to the truth. Index 2 becomes id 3, and a negative index becomes the
    // "none" entry.
    void AudioDeviceSettingsPanel::showCorrectDeviceName (juce::ComboBox* box, bool isInput)
    {
        if (box == nullptr)
            return;
        const auto index = type.getIndexOfDevice (setup.manager->getCurrentAudioDevice(), isInput);
        box->setSelectedId (index < 0 ? -1 : index + 1, juce::dontSendNotification);
        // A test tone needs an output device, so the button follows the output's index and ignores
        // calls for the input.
        if (testButton != nullptr && ! isInput)
            testButton->setEnabled (index >= 0);
    }

    void AudioDeviceSettingsPanel::updateControlPanelButton()
    {
        auto* device = setup.manager->getCurrentAudioDevice();
        // Removed first and made again only if the current device has a control panel, as the
        // device may have changed since the last call.
        showUIButton.reset();
        if (device != nullptr && device->hasControlPanel())
        {
            showUIButton = std::make_unique<juce::TextButton> (TRANS ("Control Panel"), TRANS ("Opens the device's own settings"));
            addAndMakeVisible (*showUIButton);
            showUIButton->onClick = [this]
            {
                // The device is looked up again at the time of the click, because the one that was
                // open when the button was made may be gone.
                if (auto* current = setup.manager->getCurrentAudioDevice())
                {
                    // True means the settings may have changed, and the device has to be closed
                    // and reopened to take them up.
                    if (current->showControlPanel())
                    {
                        setup.manager->closeAudioDevice();
                        setup.manager->restartLastAudioDevice();
                        getTopLevelComponent()->toFront (true);
                    }
                }
            };
        }
    }

    void AudioDeviceSettingsPanel::updateResetButton()
    {
        // Only drivers that keep their own settings can be reset; none of the Linux ones do.
        auto* device = setup.manager->getCurrentAudioDevice();
        const bool offersReset = device != nullptr && type.getTypeName() == "ASIO";
        if (! offersReset)
        {
            resetDeviceButton.reset();
            return;
        }
        // Unlike the control panel button this one is kept between refreshes. Its handler only
        // talks to the manager and so works for whichever device is open.
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<juce::TextButton> (TRANS ("Reset Device"), TRANS ("Closes and reopens the device"));
            addAndMakeVisible (*resetDeviceButton);
            resetDeviceButton->onClick = [this]
            {
                setup.manager->closeAudioDevice();
                setup.manager->restartLastAudioDevice();
            };
        }
    }

    namespace
    {
        /** Makes the chooser and its label on first use, else empties it; either way it
            reports no change until it is filled again. */
        juce::ComboBox& prepareChooser (juce::Component& parent, std::unique_ptr<juce::ComboBox>& chooser,
                                        std::unique_ptr<juce::Label>& label, const juce::String& caption)
        {
            if (chooser == nullptr)
            {
                chooser = std::make_unique<juce::ComboBox>();
                parent.addAndMakeVisible (*chooser);
                label = std::make_unique<juce::Label> (juce::String(), caption);
                label->attachToComponent (chooser.get(), true);
                label->setJustificationType (juce::Justification::centredRight);
            }
            else
            {
                chooser->clear (juce::dontSendNotification);
                chooser->onChange = nullptr;
            }
            return *chooser;
        }
    }

    // The item id is the rate itself, rounded to whole hertz, so updateConfig can use the selected
    // id directly: the entry "44100 Hz" has id 44100.
    void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice& device)
    {
        auto& chooser = prepareChooser (*this, sampleRateDropDown, sampleRateLabel, TRANS ("Sample rate:"));
        for (auto rate : device.getAvailableSampleRates())
        {
            const auto rounded = juce::roundToInt (rate);
            chooser.addItem (juce::String (rounded) + " Hz", rounded);
        }
        chooser.setSelectedId (juce::roundToInt (device.getCurrentSampleRate()), juce::dontSendNotification);
        // Attached last, after the current rate has been selected, so filling the chooser cannot
        // reopen the device.
        chooser.onChange = [this] { updateConfig (false, false, true, false); };
    }

    // The item id is the size in samples. The milliseconds in the text depend on the current
    // sample rate, so the entries have to be rebuilt after the rate has changed.
    void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice& device)
    {
        auto& chooser = prepareChooser (*this, bufferSizeDropDown, bufferSizeLabel, TRANS ("Audio buffer size:"));
        for (auto size : device.getAvailableBufferSizes())
            chooser.addItem (getBufferSizeText (size, device.getCurrentSampleRate()), size);
        chooser.setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
        chooser.onChange = [this] { updateConfig (false, false, false, true); };
    }

    // Rebuilds what the panel shows from the current device. The device choosers come first
    // because they exist even with no device open; the channel lists, sample rate and buffer size
    // need one.
    void AudioDeviceSettingsPanel::updateAllControls()
    {
        updateDeviceChooser (false);
        updateDeviceChooser (true);
        updateControlPanelButton();
        updateResetButton();

        if (auto* device = setup.manager->getCurrentAudioDevice())
        {
            // A channel list is shown only if it offers a choice. If at least 2 outputs are
            // required and the device has just 2, they have to stay on and the list is left out;
            // with a minimum of 0 it appears.
            updateChannelList (false, setup.maxNumOutputChannels > 0
                                          && setup.minNumOutputChannels < device->getOutputChannelNames().size());
            updateChannelList (true, setup.maxNumInputChannels > 0
                                         && setup.minNumInputChannels < device->getInputChannelNames().size());

            updateSampleRateComboBox (*device);
            updateBufferSizeComboBox (*device);
        }
        else
        {
            // With no device open there is nothing for these controls to describe, so they are
            // removed. The next call with a device makes them again.
            inputChanLabel.reset();
            outputChanLabel.reset();
            sampleRateLabel.reset();
            bufferSizeLabel.reset();
            inputChanList.reset();
            outputChanList.reset();
            sampleRateDropDown.reset();
            bufferSizeDropDown.reset();

            // Set to "none" without a notification, which would otherwise send a new setup to the
            // manager.
            if (outputDeviceDropDown != nullptr)
                outputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
            if (inputDeviceDropDown != nullptr)
                inputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
        }

        // Controls may have been created just now, so the look is passed down to them before the
        // layout.
        sendLookAndFeelChange();
        resized();
    }

    // Removes the list and its label when there is nothing to choose, otherwise makes them on
    // first use. An existing list is kept and only refreshed, as it reads its channels from the
    // manager's current device.
    void AudioDeviceSettingsPanel::updateChannelList (bool isInput, bool shown)
    {
        auto& list = isInput ? inputChanList : outputChanList;
        auto& label = isInput ? inputChanLabel : outputChanLabel;
        if (! shown)
        {
            label.reset();
            list.reset();
            return;
        }

        if (list == nullptr)
        {
            list = std::make_unique<ChannelSelectorListBox> (setup, isInput ? ChannelSelectorListBox::audioInputType
                                                                            : ChannelSelectorListBox::audioOutputType,
                                                             isInput ? TRANS ("(no audio input channels found)")
                                                                     : TRANS ("(no audio output channels found)"));
            addAndMakeVisible (*list);
            label = std::make_unique<juce::Label> (juce::String(), isInput ? TRANS ("Active input channels:")
                                                                           : TRANS ("Active output channels:"));
            label->setJustificationType (isInput ? juce::Justification::centredRight : juce::Justification::topRight);
            label->attachToComponent (list.get(), true);
        }
        list->refresh();
    }

    // Only one kind of change is applied per call: a device change wins over the sample rate, and
    // that over the buffer size. Working on the manager's current setup leaves the other settings
    // as they are.
    void AudioDeviceSettingsPanel::updateConfig (bool updateOutputDevice, bool updateInputDevice,
                                                 bool updateSampleRate, bool updateBufferSize)
    {
        auto config = setup.manager->getAudioDeviceSetup();
        juce::String error;

        if (updateOutputDevice || updateInputDevice)
        {
            // Both names are read whichever chooser changed, so the setup describes the pair as
            // shown. Id -1 is the "none" entry, whose display text must not be taken for a device
            // name.
            if (outputDeviceDropDown != nullptr)
                config.outputDeviceName = outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();
            if (inputDeviceDropDown != nullptr)
                config.inputDeviceName = inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();
            // A type with combined devices has no input chooser, so the one chosen name has to
            // serve both directions.
            if (! type.hasSeparateInputsAndOutputs())
                config.inputDeviceName = config.outputDeviceName;

            // The channel selection was made for the previous device, so the changed direction
            // starts again with its defaults. The other direction keeps its channels.
            if (updateInputDevice)
                config.useDefaultInputChannels = true;
            else
                config.useDefaultOutputChannels = true;

            error = applyDeviceSetup (*setup.manager, config);

            // Done whether or not opening worked, so that the choosers show the device now in use.
            showCorrectDeviceName (inputDeviceDropDown.get(), true);
            showCorrectDeviceName (outputDeviceDropDown.get(), false);
            updateControlPanelButton();
            resized();
        }
        else if (updateSampleRate)
        {
            // Id 0 means nothing is selected, and passing it on would ask for a rate of 0.
            if (sampleRateDropDown != nullptr && sampleRateDropDown->getSelectedId() > 0)
            {
                config.sampleRate = sampleRateDropDown->getSelectedId();
                error = applyDeviceSetup (*setup.manager, config);
            }
        }
        else if (updateBufferSize)
        {
            if (bufferSizeDropDown != nullptr && bufferSizeDropDown->getSelectedId() > 0)
            {
                config.bufferSize = bufferSizeDropDown->getSelectedId();
                error = applyDeviceSetup (*setup.manager, config);
            }
        }

        // Tied to no component (closing the dialog leaves it open), so drawn in the window look.
        if (error.isNotEmpty())
            QM::WindowAlerts::showAsync (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (TRANS ("The audio device could not be opened"))
                                             .withMessage (error)
                                             .withButton (TRANS ("OK")),
                                         nullptr);
    }

    // Cuts rows from the top of a tall strip and skips controls that do not exist, so no gaps are
    // left for them. At a width of 400 the strip starts at x = 100, leaving room for the labels,
    // and is 280 wide.
    void AudioDeviceSettingsPanel::resized()
    {
        juce::Rectangle<int> r (proportionOfWidth (0.25f), 0, proportionOfWidth (0.7f), 3000);
        const int maxListBoxHeight = 100;
        const int h = parent.getItemHeight();
        const int space = h / 4;

        if (outputDeviceDropDown != nullptr)
        {
            auto row = r.removeFromTop (h);
            if (testButton != nullptr)
            {
                // The width has to be fitted to the text before it is read, both here and for the
                // meter in the next row.
                testButton->changeWidthToFitText (h);
                testButton->setBounds (row.removeFromRight (testButton->getWidth()));
                row.removeFromRight (space);
            }
            outputDeviceDropDown->setBounds (row);
            r.removeFromTop (space);
        }

        if (inputDeviceDropDown != nullptr)
        {
            auto row = r.removeFromTop (h);
            // The meter is as wide as the test button above it, which makes both choosers end at
            // the same place. Without that button it takes a sixth of the row.
            if (inputLevelMeter != nullptr)
                inputLevelMeter->setBounds (row.removeFromRight (testButton != nullptr ? testButton->getWidth() : row.getWidth() / 6));
            row.removeFromRight (space);
            inputDeviceDropDown->setBounds (row);
            r.removeFromTop (space);
        }

        for (auto* list : { outputChanList.get(), inputChanList.get() })
        {
            if (list == nullptr)
                continue;
            // The row height has to be set before getBestHeight, which calculates with it.
            list->setRowHeight (juce::jmin (22, h));
            list->setBounds (r.removeFromTop (list->getBestHeight (maxListBoxHeight)));
            r.removeFromTop (space);
        }

        r.removeFromTop (space * 2);

        for (auto* box : { sampleRateDropDown.get(), bufferSizeDropDown.get() })
        {
            if (box == nullptr)
                continue;
            box->setBounds (r.removeFromTop (h));
            r.removeFromTop (space);
        }

        r.removeFromTop (space);

        if (showUIButton != nullptr || resetDeviceButton != nullptr)
        {
            auto buttons = r.removeFromTop (h);
            for (auto* button : { showUIButton.get(), resetDeviceButton.get() })
            {
                if (button == nullptr)
                    continue;
                button->changeWidthToFitText (h);
                button->setBounds (buttons.removeFromLeft (button->getWidth()));
                buttons.removeFromLeft (space);
            }
            r.removeFromTop (space);
        }

        // The used height becomes the panel's own. This may call resized once more, but no
        // position depends on the height, so the second pass gives the same result.
        setSize (getWidth(), r.getY());
    }

    // ---- channel list ----------------------------------------------------------------

    AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const AudioDeviceSetupDetails& setupToUse,
                                                                              BoxType boxType, const juce::String& message)
        : juce::ListBox ({}, nullptr), setup (setupToUse), type (boxType), noItemsMessage (message)
    {
        // Collects the channel names before the model is set, so the ListBox starts with the right
        // number of rows.
        refresh();
        setModel (this);
        setOutlineThickness (1);
    }

    AudioDeviceSettingsPanel::ChannelSelectorListBox::~ChannelSelectorListBox() = default;

    // Reads the channel names of the current device again. With no device open the list ends up
    // empty and paintOverChildren shows the message.
    void AudioDeviceSettingsPanel::ChannelSelectorListBox::refresh()
    {
        items.clear();
        if (auto* device = setup.manager->getCurrentAudioDevice())
        {
            const auto names = type == audioInputType ? device->getInputChannelNames() : device->getOutputChannelNames();
            if (setup.useStereoPairs)
            {
                // Two channels share a row, and an odd one at the end gets a row to itself: five
                // channels give three rows. Row numbers therefore map to channel row * 2 and the
                // one after it.
                for (int i = 0; i < names.size(); i += 2)
                    items.add (i + 1 < names.size() ? names[i] + " + " + names[i + 1] : names[i]);
            }
            else
            {
                items = names;
            }
        }
        updateContent();
        repaint();
    }

    // Makes room for at least two rows, which the empty message needs, and for at most maxHeight
    // plus the outline. With 22-pixel rows, an outline of 2 and a limit of 100, one row gives 46,
    // three give 68 and eight give 102.
    int AudioDeviceSettingsPanel::ChannelSelectorListBox::getBestHeight (int maxHeight)
    {
        const auto outline = getOutlineThickness() * 2;
        return juce::jmax (getRowHeight() * 2 + outline, juce::jmin (getRowHeight() * getNumRows(), maxHeight) + outline);
    }

    // Asks the device that is open, not the setup, so the tick shows what is really active. A pair
    // counts as on if either channel is; for an odd last channel the second bit is past the end
    // and reads as false.
    bool AudioDeviceSettingsPanel::ChannelSelectorListBox::isRowEnabled (int row) const
    {
        auto* device = setup.manager->getCurrentAudioDevice();
        if (device == nullptr)
            return false;
        const auto active = type == audioInputType ? device->getActiveInputChannels() : device->getActiveOutputChannels();
        return setup.useStereoPairs ? (active[row * 2] || active[row * 2 + 1]) : active[row];
    }

    // Switches one row's channels on or off within the allowed numbers and reopens the device with
    // the result. The edits go to a copy of the setup, through a reference to the channel set of
    // this list's direction.
    void AudioDeviceSettingsPanel::ChannelSelectorListBox::flipEnablement (int row)
    {
        if (! juce::isPositiveAndBelow (row, items.size()))
            return;

        auto* manager = setup.manager;
        auto config = manager->getAudioDeviceSetup();
        const bool isInput = type == audioInputType;
        auto& channels = isInput ? config.inputChannels : config.outputChannels;

        // Start from what is really open when the device chose its own channels.
        if (auto* device = manager->getCurrentAudioDevice())
            channels = isInput ? device->getActiveInputChannels() : device->getActiveOutputChannels();
        (isInput ? config.useDefaultInputChannels : config.useDefaultOutputChannels) = false;

        const int minimum = isInput ? setup.minNumInputChannels : setup.minNumOutputChannels;
        const int maximum = isInput ? setup.maxNumInputChannels : setup.maxNumOutputChannels;
        // In stereo mode row 1 stands for channels 2 and 3, otherwise for channel 1 alone.
        const int first = setup.useStereoPairs ? row * 2 : row;
        const int count = setup.useStereoPairs ? 2 : 1;

        const bool wasOn = channels[first] || (count == 2 && channels[first + 1]);
        const int active = channels.countNumberOfSetBits();

        if (wasOn)
        {
            // The row stays on if too few channels would be left. With a minimum of 1 and one pair
            // active, 2 - 2 = 0 is below it and nothing changes.
            if (active - count >= minimum)
                channels.setRange (first, count, false);
        }
        else
        {
            // Room is made by dropping the lowest channels that are on.
            while (channels.countNumberOfSetBits() + count > maximum && ! channels.isZero())
                channels.clearBit (channels.findNextSetBit (0));
            // With stereo pairs, a maximum of 2 and channels 0 and 1 on, choosing row 1 clears
            // channel 0, then channel 1, and then sets 2 and 3. The test for an empty set above
            // ends the loop once nothing is left to drop.
            channels.setRange (first, count, true);
        }

        // If the last output channel was switched off, this also closes the input, because the
        // default flag was cleared above.
        AudioDeviceSettingsPanel::applyDeviceSetup (*manager, config);
    }

    void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width,
                                                                             int height, bool rowIsSelected)
    {
        if (! juce::isPositiveAndBelow (row, items.size()))
            return;
        if (rowIsSelected)
            g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

        // The right edge of the tick box and the limit for toggling clicks both come from
        // getTickX, so the box and its clickable area stay together.
        const auto x = getTickX();
        const auto tickSize = (float) height * 0.75f;
        getLookAndFeel().drawTickBox (g, *this, (float) x - tickSize, ((float) height - tickSize) * 0.5f,
                                      tickSize, tickSize, isRowEnabled (row), true, true, false);
        drawTextLayout (g, *this, items[row], { x + 5, 0, width - x - 5, height }, false);
    }

    void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
    {
        selectRow (row);
        // Clicks on the name only select the row, so reading through the list does not reopen the
        // device.
        if (e.x < getTickX())
            flipEnablement (row);
    }

    void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintOverChildren (juce::Graphics& g)
    {
        if (items.isEmpty())
            drawEmptyListMessage (g, *this, noItemsMessage);
    }
}
