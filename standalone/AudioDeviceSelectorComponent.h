#pragma once
#include "MidiInputSwitches.h"
#include "VirtualMidiOutput.h"
#include "platform/MidiDevices.h"
#include <juce_audio_utils/juce_audio_utils.h>

namespace QM
{
    /** Draws one row's text of the settings dialog's lists: Roboto at 0.6 of the row
        height, in the list's text colour (faint when dimmed). */
    void drawTextLayout (juce::Graphics& g, juce::Component& owner, const juce::String& text,
                         juce::Rectangle<int> bounds, bool dimmed);

    /** The message of a list without rows: grey Roboto at half the row height, centred in the
        upper half, drawn over the list's viewport (which would otherwise cover it). */
    void drawEmptyListMessage (juce::Graphics& g, const juce::ListBox& list, const juce::String& message);

    /** The body of the audio and MIDI settings dialog: device type, the settings of
        the type's devices, the MIDI inputs and the MIDI output, where the program's
        virtual port is offered as an output of its own. */
    class AudioDeviceSelectorComponent : public juce::Component,
                                         private juce::ChangeListener
    {
    public:
        AudioDeviceSelectorComponent (juce::AudioDeviceManager& deviceManager, VirtualMidiOutput* virtualMidiOutput,
                                      int minInputChannels, int maxInputChannels,
                                      int minOutputChannels, int maxOutputChannels,
                                      bool showMidiInputOptions, bool showMidiOutputSelector,
                                      bool showChannelsAsStereoPairs, bool hideAdvancedOptionsWithButton,
                                      ZB::MidiDeviceLister* lister = nullptr);
        ~AudioDeviceSelectorComponent() override;

        int getItemHeight() const noexcept { return itemHeight; }

        void updateAllControls();
        void updateMidiOutput();
        void updateDeviceType();
        static juce::String getNoDeviceString();

        /** Devices whose names contain this text (ignoring case) are not offered as outputs:
            the kernel's loop-back port would feed the output straight back in. */
        static juce::String getExcludedOutputText() { return "Midi Through"; }

        void resized() override;
        void lookAndFeelChanged() override;

        class MidiInputSelectorComponentListBox;

        // Children, exposed for the dialog's tests.
        juce::AudioDeviceManager& deviceManager;
        VirtualMidiOutput* const virtualMidiOutput;
        std::unique_ptr<juce::ComboBox> deviceTypeDropDown;
        std::unique_ptr<juce::Label> deviceTypeDropDownLabel;
        std::unique_ptr<juce::Component> audioDeviceSettingsComp;
        juce::String audioDeviceSettingsCompType;
        const int itemHeight = 24;
        const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
        const bool showChannelsAsStereoPairs, hideAdvancedOptionsWithButton;
        juce::Array<juce::MidiDeviceInfo> currentMidiOutputs;
        std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
        std::unique_ptr<juce::ComboBox> midiOutputSelector;
        std::unique_ptr<juce::Label> midiInputsLabel, midiOutputLabel;

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        ZB::MidiDeviceLister& lister;
        bool firstOutputRefresh = true;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSelectorComponent)
    };

    /** The MIDI inputs with a tick box each; the program's own port is not listed. */
    class AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox : public juce::ListBox,
                                                                            private juce::ListBoxModel
    {
    public:
        MidiInputSelectorComponentListBox (juce::AudioDeviceManager& deviceManager, VirtualMidiOutput* virtualMidiOutput,
                                           const juce::String& noItemsMessage, ZB::MidiDeviceLister& lister,
                                           MidiInputSwitches* switches = nullptr);
        ~MidiInputSelectorComponentListBox() override;

        void updateDevices();
        void flipEnablement (int row);

        void paintOverChildren (juce::Graphics& g) override;
        int getNumRows() override { return items.size(); }
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { flipEnablement (row); }
        void returnKeyPressed (int row) override { flipEnablement (row); }

        const juce::Array<juce::MidiDeviceInfo>& getItems() const noexcept { return items; }

        /** Whether this row is drawn without a tick box and faint: it is the open output's namesake. */
        bool isSameAsOutput (int row) const;

    private:
        juce::AudioDeviceManager& deviceManager;
        VirtualMidiOutput* const virtualMidiOutput;
        const juce::String noItemsMessage;
        juce::Array<juce::MidiDeviceInfo> items;
        ZB::MidiDeviceLister& lister;
        DeviceManagerMidiSwitches ownSwitches { deviceManager };
        MidiInputSwitches& switches;
    };
}
