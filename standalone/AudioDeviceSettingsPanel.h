#pragma once
#include <juce_audio_utils/juce_audio_utils.h>

namespace QM
{
    class AudioDeviceSelectorComponent;

    /** What the settings panel may change: the device manager and the channel limits. */
    struct AudioDeviceSetupDetails
    {
        juce::AudioDeviceManager* manager = nullptr;
        int minNumInputChannels = 0, maxNumInputChannels = 0;
        int minNumOutputChannels = 0, maxNumOutputChannels = 0;
        bool useStereoPairs = true;
    };

    /** The input level of the device manager, polled every 50 ms. */
    class SimpleDeviceManagerInputLevelMeter : public juce::Component, private juce::Timer
    {
    public:
        explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager);
        ~SimpleDeviceManagerInputLevelMeter() override;
        void paint (juce::Graphics& g) override;

    private:
        void timerCallback() override;

        juce::AudioDeviceManager::LevelMeter::Ptr levelGetter;
        float level = 0;
    };

    /** The settings of one audio device type: output and input devices, channels,
        sample rate and buffer size. A setup without an output closes the input too. */
    class AudioDeviceSettingsPanel : public juce::Component, private juce::ChangeListener
    {
    public:
        AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const AudioDeviceSetupDetails& setup,
                                  bool hideAdvancedOptionsWithButton, AudioDeviceSelectorComponent& parent);
        ~AudioDeviceSettingsPanel() override;

        void updateAllControls();
        void updateConfig (bool updateOutputDevice, bool updateInputDevice, bool updateSampleRate, bool updateBufferSize);
        void resized() override;

        /** Applies a setup to the device manager as the chosen one, after closing the
            input side when the setup has no output device or no active output channel.
            Gives the device manager's error text. */
        static juce::String applyDeviceSetup (juce::AudioDeviceManager& manager, juce::AudioDeviceManager::AudioDeviceSetup setup);

        /** The setup as it is applied: no output device or no active output channel
            closes the input side as well. */
        static juce::AudioDeviceManager::AudioDeviceSetup closeInputWithoutOutput (juce::AudioDeviceManager::AudioDeviceSetup setup);

        /** The text of a buffer-size item; a device rate of 0 counts as 48000 Hz. */
        static juce::String getBufferSizeText (int bufferSize, double sampleRate);

        class ChannelSelectorListBox;

        // Children, exposed for the dialog's tests.
        std::unique_ptr<juce::ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown, bufferSizeDropDown;
        std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel,
                                     inputChanLabel, outputChanLabel;
        std::unique_ptr<juce::TextButton> testButton;
        std::unique_ptr<juce::Component> inputLevelMeter;
        std::unique_ptr<juce::TextButton> showUIButton, showAdvancedSettingsButton, resetDeviceButton;
        std::unique_ptr<ChannelSelectorListBox> inputChanList, outputChanList;

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override { updateAllControls(); }
        void updateDeviceChooser (bool isInput);
        /** Shows one direction's channel list with its label while the device has channels to
            choose among (made once, refreshed every time), else removes both. */
        void updateChannelList (bool isInput, bool shown);
        void updateControlPanelButton();
        void updateResetButton();
        void updateSampleRateComboBox (juce::AudioIODevice& device);
        void updateBufferSizeComboBox (juce::AudioIODevice& device);
        void showCorrectDeviceName (juce::ComboBox* box, bool isInput);
        juce::String getDeviceChooserName (bool isInput) const;

        juce::AudioIODeviceType& type;
        const AudioDeviceSetupDetails setup;
        AudioDeviceSelectorComponent& parent;
    };

    /** The channels of one side, one tick box per channel or stereo pair. */
    class AudioDeviceSettingsPanel::ChannelSelectorListBox : public juce::ListBox, private juce::ListBoxModel
    {
    public:
        enum BoxType { audioInputType, audioOutputType };

        ChannelSelectorListBox (const AudioDeviceSetupDetails& setup, BoxType type, const juce::String& noItemsMessage);
        ~ChannelSelectorListBox() override;

        void refresh();
        void flipEnablement (int row);
        int getBestHeight (int maxHeight);

        const juce::StringArray& getItems() const noexcept { return items; }

        void paintOverChildren (juce::Graphics& g) override;
        int getNumRows() override { return items.size(); }
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { flipEnablement (row); }
        void returnKeyPressed (int row) override { flipEnablement (row); }

    private:
        bool isRowEnabled (int row) const;
        int getTickX() const { return getRowHeight(); }

        const AudioDeviceSetupDetails setup;
        const BoxType type;
        const juce::String noItemsMessage;
        juce::StringArray items;
    };
}
