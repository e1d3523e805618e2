#pragma once
#include "AudioProcessorPlayer.h"
#include "MidiInputSwitches.h"
#include "VirtualMidiOutput.h"
#include "base/ui/DocumentWindowLnF.h"
#include "platform/FreshDevices.h"
#include "platform/MidiDevices.h"
#include <juce_audio_utils/juce_audio_utils.h>

namespace QM
{
    class AudioDeviceSelectorComponent;

    /** Seams for tests: where the MIDI device lists come from and what switches
        inputs; null means the system's lists and the device manager. */
    struct HolderDeviceSeams
    {
        ZB::MidiDeviceLister* lister = nullptr;
        MidiInputSwitches* switches = nullptr;
    };

    /** Plays the host's part for the standalone program: creates the processor,
        owns the audio device manager and the player, restores and saves the device
        state, shows the audio and MIDI settings and watches the MIDI devices. */
    class StandalonePluginHolder : public juce::AudioIODeviceCallback,
                                   private juce::Timer,
                                   private juce::Value::Listener
    {
    public:
        struct PluginInOuts { short numIns, numOuts; };

        /** Keys of the standalone settings file. */
        struct Keys
        {
            static constexpr const char* deviceState = "audioSetup";
            static constexpr const char* muteInput = "shouldMuteInput";
            static constexpr const char* virtualMidiEnabled = "virtualMidiEnabled";
            static constexpr const char* processorState = "filterState";
            static constexpr const char* processorStateCheck = "filterStateCheck";
            static constexpr const char* windowX = "windowX";
            static constexpr const char* windowY = "windowY";
            static constexpr const char* windowWidth = "windowWidth";
            static constexpr const char* windowHeight = "windowHeight";
        };

        using DeviceSeams = HolderDeviceSeams;

        StandalonePluginHolder (VirtualMidiOutput* virtualMidiOutput, juce::PropertySet* settingsToUse,
                                const juce::String& preferredDefaultDeviceName = {},
                                const juce::Array<PluginInOuts>& channels = {},
                                DeviceSeams seams = {});
        ~StandalonePluginHolder() override;

        virtual void createPlugin();
        virtual void deletePlugin();

        int getNumInputChannels() const;
        int getNumOutputChannels() const;
        void stopPlaying();

        void reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
        void saveAudioDeviceState();

        /** The session: the processor's state, kept in the settings file from one run to the
            next, restored before any editor exists, stored every second while it changes (the
            settings file writes itself a few seconds after the first change not yet written)
            and whenever the holder goes. A stored session that cannot be read whole leaves the
            defaults, a copy of the settings file beside it and a start notice. */
        void savePluginState();
        void restorePluginState();

        /** What the musician is told once in the main window's notice strip (a refused session
            or settings file, settings that are not kept, writes of the settings that fail),
            until the strip is clicked. */
        juce::String startNotice;
        void addStartNotice (const juce::String& text);

        /** The program also writes each such notice as one line on its error output, for
            whoever started it from a terminal (the tests that run it read them there). */
        static inline bool tellsNoticesOnErrorOutput = false;
        void dismissStartNotice();

        /** Told when writes of the settings file start failing (in words of its own while a
            moved settings folder's files wait to be carried into a new folder that takes no
            write); it goes when one works again, and the preferences are written then too. */
        static const char* const writesFailingNotice;
        void showWritesFailing (bool failing);
        juce::String shownWritesFailingNotice;

        /** Told while the settings wait for their folder, which another copy holds (the
            settings file's own text); it goes when they have it again. */
        void showFolderWaiting (bool waiting);

        /** The settings have taken a new folder at their path: this copy's preferences go there
            as they are now, and what could not be carried over from the moved folder is told. */
        void showFolderTaken (const juce::StringArray& notCarried, const juce::File& movedFolder);

        /** Closes our own virtual port as an input: it would feed our MIDI straight back in. */
        void closeOwnPortInput();
        void showAudioSettingsDialog();

        /** One run of the MIDI-device watcher (the timer does this twice a second). */
        void runMidiDeviceWatcher();
        bool shouldAutoEnableMidiInput (const juce::MidiDeviceInfo& device) const;
        bool isAnyMidiInputEnabled (const juce::Array<juce::MidiDeviceInfo>& devices) const;

        /** The fragments that keep an input from being opened on its own (the kernel's
            loop-back port, ALSA's system ports, JACK's bridges). */
        static const juce::StringArray& getExcludedInputFragments();

        // Audio device callbacks (forwarded through the size enforcer).
        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels,
                                               int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;

        /** Passes blocks to the holder in pieces of at most the device's reported size. */
        class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
        {
        public:
            explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& ownerToUse) : owner (ownerToUse) {}

            void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                   float* const* outputChannelData, int numOutputChannels,
                                                   int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
            void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
            void audioDeviceStopped() override;

            /** Sets the size and channel counts as a device start would (tests). */
            void prepare (int maximumBlockSize, int numInputs, int numOutputs);

        private:
            juce::AudioIODeviceCallback& owner;
            int maximumSize = 0;
            std::vector<const float*> storedInputChannels;
            std::vector<float*> storedOutputChannels;
        };

        /** The content of the audio and MIDI settings dialog. */
        class SettingsComponent : public juce::Component
        {
        public:
            SettingsComponent (StandalonePluginHolder& owner, juce::AudioDeviceManager& deviceManager,
                               int maxInputChannels, int maxOutputChannels);
            ~SettingsComponent() override;

            void paint (juce::Graphics& g) override;
            void resized() override;
            void childBoundsChanged (juce::Component* child) override;
            void setToRecommendedSize();

            AudioDeviceSelectorComponent& getDeviceSelector() { return *deviceSelector; }

        private:
            StandalonePluginHolder& owner;
            std::unique_ptr<AudioDeviceSelectorComponent> deviceSelector;
            juce::Label shouldMuteLabel;
            juce::ToggleButton shouldMuteButton;
            bool isResizing = false;
        };

        juce::PropertySet* settings = nullptr;
        std::unique_ptr<juce::AudioProcessor> processor;
        ZB::SystemDeviceManager deviceManager;

        // Status shown in the main window's notice strip (message thread only: a device
        // that stops on a thread of its own has the change made on the message thread).
        bool audioStopped = false;
        bool noMidiInput = false;
        bool devicesChanged = false;
        juce::String deviceNotice;
        int statusCounter = 0;

        VirtualMidiOutput* virtualMidiOutput = nullptr;
        AudioProcessorPlayer player;
        juce::Array<PluginInOuts> channelConfiguration;
        bool processorHasPotentialFeedbackLoop = true;
        std::atomic<bool> muteInput { true };
        juce::Value shouldMuteInput;
        juce::AudioBuffer<float> emptyBuffer;
        juce::Array<juce::MidiDeviceInfo> lastMidiDevices;
        DocumentWindowLnF lookAndFeel;
        CallbackMaxSizeEnforcer maxSizeEnforcer { *this };

        ZB::MidiDeviceLister& getMidiDeviceLister() const { return *lister; }
        MidiInputSwitches& getMidiSwitches() const { return *switches; }

        /** The dialog that is open, if any (tests; the system quit request closes it). */
        juce::Component::SafePointer<juce::DialogWindow> settingsDialog;

    private:
        void init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
        void timerCallback() override;
        int ticks = 0;
        void valueChanged (juce::Value& value) override;
        void setAudioStopped (bool stopped);
        void withdrawNotice (const juce::String& text);

        // Read and cleared on the message thread only: a status change posted from another
        // thread finds out through it whether the holder still exists.
        std::shared_ptr<StandalonePluginHolder*> alive = std::make_shared<StandalonePluginHolder*> (this);

        DeviceManagerMidiSwitches deviceManagerSwitches { deviceManager };
        ZB::MidiDeviceLister* lister = nullptr;
        MidiInputSwitches* switches = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
    };
}
