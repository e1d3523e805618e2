/*
 * Keeps a column of device controls in step with a juce::AudioDeviceManager: a choice made in a
 * control goes out to the manager, and the manager's change messages come back through
 * changeListenerCallback to updateAllControls, which refills the controls without notifications so
 * that the two directions do not loop. The constructor makes just the children that its flags and
 * the number of device types call for, so a child pointer can be null. Item ids in the MIDI output
 * chooser are positions in currentMidiOutputs, so the two have to change together. resized stacks
 * the children from the top and then sets this component's own height. The nested list box shows
 * the MIDI inputs and leaves their on/off state to a MidiInputSwitches object.
 */
#include "AudioDeviceSelectorComponent.h"
#include "AudioDeviceSettingsPanel.h"
#include "base/ui/FontManager.h"

namespace QM
{
    void drawTextLayout (juce::Graphics& g, juce::Component& owner, const juce::String& text,
                         juce::Rectangle<int> bounds, bool dimmed)
    {
        // The flag makes the lookup go on through the owner's parents, so a colour set on an
        // enclosing component is found too.
        auto colour = owner.findColour (juce::ListBox::textColourId, true);
        if (dimmed)
            colour = colour.withMultipliedAlpha (0.2f);

        juce::AttributedString attributed;
        attributed.setJustification (juce::Justification::centredLeft);
        attributed.setWordWrap (juce::AttributedString::none);
        attributed.append (text, getNamedFont ("Roboto-Regular.ttf", (float) bounds.getHeight() * 0.6f), colour);

        juce::TextLayout layout;
        layout.createLayout (attributed, (float) bounds.getWidth(), (float) bounds.getHeight());
        layout.draw (g, bounds.toFloat());
    }

    void drawEmptyListMessage (juce::Graphics& g, const juce::ListBox& list, const juce::String& message)
    {
        g.setColour (juce::Colours::grey);
        g.setFont (getNamedFont ("Roboto-Regular.ttf", (float) list.getRowHeight() * 0.5f));
        g.drawText (message, 0, 0, list.getWidth(), list.getHeight() / 2, juce::Justification::centred, true);
    }

    juce::String AudioDeviceSelectorComponent::getNoDeviceString()
    {
        return "<< " + TRANS ("none") + " >>";
    }

    // The manager, the virtual port and the lister are held by reference or pointer, not owned, so
    // they have to outlive this component. Without a lister the system's own one is used.
    AudioDeviceSelectorComponent::AudioDeviceSelectorComponent (
        juce::AudioDeviceManager& manager, VirtualMidiOutput* virtualOutput,
        int minInputs, int maxInputs, int minOutputs, int maxOutputs,
        bool showMidiInputOptions, bool showMidiOutputSelector, bool stereoPairs, bool hideAdvanced,
        ZB::MidiDeviceLister* listerToUse)
        : deviceManager (manager), virtualMidiOutput (virtualOutput),
          minOutputChannels (minOutputs), maxOutputChannels (maxOutputs),
          minInputChannels (minInputs), maxInputChannels (maxInputs),
          showChannelsAsStereoPairs (stereoPairs), hideAdvancedOptionsWithButton (hideAdvanced),
          lister (listerToUse != nullptr ? *listerToUse : ZB::MidiDeviceLister::getSystem())
    {
        const auto& types = deviceManager.getAvailableDeviceTypes();
        // With a single device type there is nothing to choose: the drop-down stays null and
        // updateAllControls takes the type at index 0.
        if (types.size() > 1)
        {
            deviceTypeDropDown = std::make_unique<juce::ComboBox>();
            // The id is the type's index plus one, because a ComboBox uses id 0 for "nothing
            // selected". A type without a name is left out but still uses up its number, so id - 1
            // remains a valid index into the manager's list.
            for (int i = 0; i < types.size(); ++i)
                if (types[i]->getTypeName().isNotEmpty())
                    deviceTypeDropDown->addItem (types[i]->getTypeName(), i + 1);
            addAndMakeVisible (*deviceTypeDropDown);
            deviceTypeDropDown->onChange = [this] { updateDeviceType(); };

            deviceTypeDropDownLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio device type:"));
            deviceTypeDropDownLabel->setJustificationType (juce::Justification::centredRight);
            deviceTypeDropDownLabel->attachToComponent (deviceTypeDropDown.get(), true);
        }

        if (showMidiInputOptions)
        {
            midiInputsList = std::make_unique<MidiInputSelectorComponentListBox> (
                deviceManager, virtualMidiOutput, "(" + TRANS ("No MIDI inputs available") + ")", lister);
            addAndMakeVisible (*midiInputsList);

            midiInputsLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Active MIDI inputs:"));
            midiInputsLabel->setJustificationType (juce::Justification::topRight);
            midiInputsLabel->attachToComponent (midiInputsList.get(), true);
        }

        if (showMidiOutputSelector)
        {
            midiOutputSelector = std::make_unique<juce::ComboBox>();
            addAndMakeVisible (*midiOutputSelector);
            midiOutputSelector->onChange = [this]
            {
                updateMidiOutput();
                // The next refresh rebuilds the list, so it shows what is really in use.
                if (midiOutputSelector != nullptr)
                    currentMidiOutputs.clearQuick();
            };

            midiOutputLabel = std::make_unique<juce::Label> ("mo", TRANS ("MIDI Output:"));
            midiOutputLabel->attachToComponent (midiOutputSelector.get(), true);
            midiOutputLabel->setJustificationType (juce::Justification::centredRight);
            midiOutputSelector->setTextWhenNothingSelected ("(choose an output)");
        }

        // Registered once the children exist. The direct call after it does the first fill, as no
        // change message has arrived yet.
        deviceManager.addChangeListener (this);
        updateAllControls();
    }

    AudioDeviceSelectorComponent::~AudioDeviceSelectorComponent()
    {
        deviceManager.removeChangeListener (this);
    }

    void AudioDeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        updateAllControls();
    }

    // Turns the selected id back into an index: id 2 is the type at index 1. With nothing selected
    // the index is -1, for which the OwnedArray returns null, so nothing happens.
    void AudioDeviceSelectorComponent::updateDeviceType()
    {
        if (deviceTypeDropDown == nullptr)
            return;
        if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeDropDown->getSelectedId() - 1])
        {
            // The panel holds a reference to the type it was made for, so it goes before the
            // switch. The null pointer also makes updateAllControls build a new panel even if the
            // type's name turns out to be the same.
            audioDeviceSettingsComp.reset();
            deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
            updateAllControls();
        }
    }

    // Applies the chosen id: -1 is no output, 1 is the virtual port, and ids from 2 up are
    // devices, with id 3 standing for currentMidiOutputs[1]. It needs the chooser to exist and
    // currentMidiOutputs to be the list the ids were made from, which is why onChange clears that
    // list only afterwards.
    void AudioDeviceSelectorComponent::updateMidiOutput()
    {
        const auto selectedId = midiOutputSelector->getSelectedId();

        if (selectedId == 1)
        {
            // The port is switched on before it is asked whether it is available, so the test
            // below judges the result of this attempt.
            if (virtualMidiOutput != nullptr)
                virtualMidiOutput->setEnabled (true);
            if (virtualMidiOutput == nullptr || ! virtualMidiOutput->isAvailable())
            {
                // The port does not exist: back to no output, which switches the port off again.
                midiOutputSelector->setSelectedId (-1, juce::sendNotificationSync);
                // The selection change above notifies synchronously: onChange has already run this
                // method again with id -1, which disabled the port and cleared the default output.
                // Going on would only repeat that.
                return;
            }
            // The port replaces a device as the output, so the manager is left without a default
            // one.
            deviceManager.setDefaultMidiOutputDevice ({});
            return;
        }

        // Any choice other than the port itself switches the port off, including "none".
        if (virtualMidiOutput != nullptr)
            virtualMidiOutput->setEnabled (false);

        if (selectedId == -1)
            deviceManager.setDefaultMidiOutputDevice ({});
        else
            deviceManager.setDefaultMidiOutputDevice (currentMidiOutputs[selectedId - 2].identifier);
    }

    // Brings the children up to date with the manager. It runs from the constructor, on each
    // change message and after a change of device type, so it has to cope with being called when
    // nothing has changed.
    void AudioDeviceSelectorComponent::updateAllControls()
    {
        // Setting the text also selects the item of that name, and the index worked out further
        // down depends on it. A notification here would run updateDeviceType, which calls this
        // method again.
        if (deviceTypeDropDown != nullptr)
            deviceTypeDropDown->setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

        // The panel is rebuilt only when there is none or the type has changed. Otherwise it
        // stays, along with its selections, and follows the manager through its own listener.
        if (audioDeviceSettingsComp == nullptr || audioDeviceSettingsCompType != deviceManager.getCurrentAudioDeviceType())
        {
            audioDeviceSettingsCompType = deviceManager.getCurrentAudioDeviceType();
            audioDeviceSettingsComp.reset();

            const auto index = deviceTypeDropDown == nullptr ? 0 : deviceTypeDropDown->getSelectedId() - 1;
            if (auto* type = deviceManager.getAvailableDeviceTypes()[index])
            {
                AudioDeviceSetupDetails details { &deviceManager, minInputChannels, maxInputChannels,
                                                  minOutputChannels, maxOutputChannels, showChannelsAsStereoPairs };
                // Kept in a pointer of its concrete type for now, since the member is a plain
                // juce::Component through which the panel's updateAllControls could not be called.
                auto panel = std::make_unique<AudioDeviceSettingsPanel> (*type, details, hideAdvancedOptionsWithButton, *this);
                addAndMakeVisible (*panel);
                panel->updateAllControls();
                audioDeviceSettingsComp = std::move (panel);
            }
        }

        if (midiInputsList != nullptr)
        {
            // The order matters: updateDevices replaces the items, updateContent makes the ListBox
            // read the new row count, and the repaint catches ticks that changed while the row
            // count stayed the same.
            midiInputsList->updateDevices();
            midiInputsList->updateContent();
            midiInputsList->repaint();
        }

        if (midiOutputSelector != nullptr)
        {
            const auto outputs = lister.getOutputs();
            // With no output device at all the lists match at once; the first refresh
            // still fills the chooser, so the port and "none" can be chosen.
            if (outputs != currentMidiOutputs || firstOutputRefresh)
            {
                firstOutputRefresh = false;
                // Cleared and refilled silently, as a notification would make updateMidiOutput
                // switch the output in the middle of a refresh.
                midiOutputSelector->clear (juce::dontSendNotification);
                midiOutputSelector->addItem (getNoDeviceString(), -1);
                midiOutputSelector->addSeparator();
                if (virtualMidiOutput != nullptr && virtualMidiOutput->name.isNotEmpty())
                    midiOutputSelector->addItem (virtualMidiOutput->name, 1);
                midiOutputSelector->addSeparator();

                // The port takes precedence: while it is in use, no device is selected in the loop
                // below, even if the manager still names a default output.
                const bool portInUse = virtualMidiOutput != nullptr && virtualMidiOutput->isInUse();
                if (portInUse)
                    midiOutputSelector->setSelectedId (1, juce::dontSendNotification);

                const auto defaultOutput = deviceManager.getDefaultMidiOutputIdentifier();
                int id = 2;
                for (const auto& device : outputs)
                {
                    // The number is taken before the name is tested, so a device that is left out
                    // still uses one up. If the second of three outputs is excluded, the others
                    // get ids 2 and 4, and updateMidiOutput finds the third at index 4 - 2 = 2.
                    const auto thisId = id++;
                    if (device.name.containsIgnoreCase (getExcludedOutputText()) || device.name.isEmpty())
                        continue;
                    midiOutputSelector->addItem (device.name, thisId);
                    // If neither the port nor a default output is in use, nothing gets selected
                    // and the chooser shows its "(choose an output)" text.
                    if (! portInUse && defaultOutput.isNotEmpty() && defaultOutput == device.identifier)
                        midiOutputSelector->setSelectedId (thisId, juce::dontSendNotification);
                }
                // Stored unfiltered, excluded devices included, because the ids count them and the
                // next refresh compares against the lister's full list.
                currentMidiOutputs = outputs;
            }
        }

        resized();
    }

    // Hands this component's look to those children that exist; the ones the constructor did not
    // make are skipped.
    void AudioDeviceSelectorComponent::lookAndFeelChanged()
    {
        auto& lf = getLookAndFeel();
        for (auto* child : std::initializer_list<juce::Component*> { deviceTypeDropDown.get(), deviceTypeDropDownLabel.get(),
                                                                     audioDeviceSettingsComp.get(), midiInputsList.get(),
                                                                     midiOutputSelector.get(), midiInputsLabel.get(),
                                                                     midiOutputLabel.get() })
            if (child != nullptr)
                child->setLookAndFeel (&lf);
    }

    // Cuts rows from the top of a tall strip, so what has been used up so far is the strip's y
    // position. The order of the blocks is the order on screen.
    void AudioDeviceSelectorComponent::resized()
    {
        // The left quarter stays free for the labels, which are attached to the left of their
        // controls. At a width of 400 the strip starts at x = 100 and is 240 wide.
        juce::Rectangle<int> r (juce::roundToInt (getWidth() * 0.25f), 15, juce::roundToInt (getWidth() * 0.6f), 3000);
        const auto space = itemHeight / 4;

        if (deviceTypeDropDown != nullptr)
        {
            deviceTypeDropDown->setBounds (r.removeFromTop (itemHeight));
            r.removeFromTop (space * 3);
        }

        if (audioDeviceSettingsComp != nullptr)
        {
            // The panel works out its own height from the controls it has, so it is laid out
            // before that height is read. It gets the full width because it leaves its own margin
            // for labels.
            audioDeviceSettingsComp->resized();
            audioDeviceSettingsComp->setBounds (0, r.getY(), getWidth(),
                                                juce::jmin (audioDeviceSettingsComp->getHeight(), r.getHeight()));
            r.removeFromTop (juce::jmin (audioDeviceSettingsComp->getHeight(), r.getHeight()));
            r.removeFromTop (space);
        }

        if (midiInputsList != nullptr)
        {
            midiInputsList->setRowHeight (juce::jlimit (1, 22, itemHeight));
            // At most eight item heights (192), or what the present height leaves over after a gap
            // and one more row. The result can be negative in a small window; the two-row minimum
            // below covers that.
            const auto preferred = juce::jmin (itemHeight * 8, getHeight() - r.getY() - space - itemHeight);
            const auto rowHeight = midiInputsList->getRowHeight();
            const auto outline = midiInputsList->getOutlineThickness() * 2;
            // With 22-pixel rows and a 1-pixel outline, one input gives the minimum of 46, while
            // ten inputs want 220, are capped at 192 and give 194 if there is room.
            const auto best = juce::jmax (rowHeight * 2 + outline,
                                          juce::jmin (midiInputsList->getNumRows() * rowHeight, preferred) + outline);
            midiInputsList->setBounds (r.removeFromTop (best));
            r.removeFromTop (space);
        }

        if (midiOutputSelector != nullptr)
            midiOutputSelector->setBounds (r.removeFromTop (itemHeight));

        r.removeFromTop (itemHeight);
        // A changed height makes setSize call resized again, and the list's share depends on that
        // height, so the layout repeats until the height settles.
        setSize (getWidth(), r.getY());
    }

    // ---- MIDI input list -------------------------------------------------------------

    AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (
        juce::AudioDeviceManager& manager, VirtualMidiOutput* virtualOutput, const juce::String& message,
        ZB::MidiDeviceLister& listerToUse, MidiInputSwitches* switchesToUse)
        : juce::ListBox ({}, nullptr), deviceManager (manager), virtualMidiOutput (virtualOutput),
          noItemsMessage (message), lister (listerToUse),
          switches (switchesToUse != nullptr ? *switchesToUse : ownSwitches)
    {
        // The items are fetched before the model is set, so the ListBox finds the right row count
        // when it first asks.
        updateDevices();
        setModel (this);
        setOutlineThickness (1);
    }

    AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::~MidiInputSelectorComponentListBox() = default;

    // Reads the inputs afresh from the lister and takes out the program's own port. The caller has
    // to follow up with updateContent, as the ListBox does not notice the change by itself.
    void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::updateDevices()
    {
        items = lister.getInputs();
        if (virtualMidiOutput == nullptr)
            return;

        // Our own port by its identifier: another instance's port of the same name stays listed.
        const auto ownIdentifier = virtualMidiOutput->getPortIdentifier();
        // Without an identifier there is nothing to compare with, and the list stays as the lister
        // gave it.
        if (ownIdentifier.isEmpty())
            return;
        for (int i = 0; i < items.size(); ++i)
        {
            if (items.getReference (i).identifier == ownIdentifier)
            {
                items.remove (i);
                // One entry is removed at most. Stopping here also means the loop does not go on
                // over indices that have just shifted.
                break;
            }
        }
    }

    // Compares names, not identifiers. An empty output name matches nothing, so an input without a
    // name is not dimmed by mistake when no output is open.
    bool AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::isSameAsOutput (int row) const
    {
        if (! juce::isPositiveAndBelow (row, items.size()))
            return false;
        const auto outputName = switches.getDefaultOutputName();
        return outputName.isNotEmpty() && outputName == items.getReference (row).name;
    }

    void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::paintListBoxItem (int row, juce::Graphics& g,
                                                                                          int width, int height, bool rowIsSelected)
    {
        // A ListBox can ask for rows past the end of its content, and getReference needs a valid
        // index.
        if (! juce::isPositiveAndBelow (row, items.size()))
            return;

        if (rowIsSelected)
            g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

        const auto& item = items.getReference (row);
        const bool ticked = switches.isInputEnabled (item.identifier);
        const bool sameAsOutput = isSameAsOutput (row);

        // The tick column is as wide as a row is high, and listBoxItemClicked tests against the
        // same width. In a 22-pixel row the box is 16.5 wide, runs from x = 5.5 to 22, and the
        // text starts at 27.
        const auto x = getRowHeight();
        const auto tickSize = (float) height * 0.75f;
        if (! sameAsOutput)
            getLookAndFeel().drawTickBox (g, *this, (float) x - tickSize, ((float) height - tickSize) * 0.5f,
                                          tickSize, tickSize, ticked, true, true, false);

        drawTextLayout (g, *this, item.name, { x + 5, 0, width - x - 5, height }, sameAsOutput);
    }

    void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
    {
        selectRow (row);
        // A single click toggles only inside the tick column; elsewhere it just selects the row.
        if (e.x < getRowHeight())
            flipEnablement (row);
    }

    // Shared by clicks, double clicks and the return key. The new state goes straight to the
    // switches and is not kept here; painting reads it back from them.
    void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::flipEnablement (int row)
    {
        if (! juce::isPositiveAndBelow (row, items.size()))
            return;
        const auto identifier = items.getReference (row).identifier;
        // The input that has the default output's identifier is left as it is.
        if (identifier == switches.getDefaultOutputIdentifier())
            return;
        switches.setInputEnabled (identifier, ! switches.isInputEnabled (identifier));
    }

    void AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::paintOverChildren (juce::Graphics& g)
    {
        if (items.isEmpty())
            drawEmptyListMessage (g, *this, noItemsMessage);
    }
}
