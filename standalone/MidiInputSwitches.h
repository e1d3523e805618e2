#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

/** What the MIDI-device watcher and the input list do to the device manager's
    MIDI side; tests put a recording form in its place. */
class MidiInputSwitches
{
public:
    virtual ~MidiInputSwitches() = default;
    virtual void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) = 0;
    virtual bool isInputEnabled (const juce::String& identifier) const = 0;
    /** The default MIDI output's identifier, empty when none is chosen. */
    virtual juce::String getDefaultOutputIdentifier() const = 0;
    /** The name of the open default MIDI output, empty when none is open. */
    virtual juce::String getDefaultOutputName() const = 0;
    virtual void clearDefaultOutput() = 0;
};

/** The device manager's own switches. */
class DeviceManagerMidiSwitches : public MidiInputSwitches
{
public:
    explicit DeviceManagerMidiSwitches (juce::AudioDeviceManager& managerToUse) : manager (managerToUse) {}

    void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) override
    {
        manager.setMidiInputDeviceEnabled (identifier, shouldBeEnabled);
    }
    bool isInputEnabled (const juce::String& identifier) const override
    {
        return manager.isMidiInputDeviceEnabled (identifier);
    }
    juce::String getDefaultOutputIdentifier() const override { return manager.getDefaultMidiOutputIdentifier(); }
    juce::String getDefaultOutputName() const override
    {
        if (auto* output = manager.getDefaultMidiOutput())
            return output->getName();
        return {};
    }
    void clearDefaultOutput() override { manager.setDefaultMidiOutputDevice ({}); }

private:
    juce::AudioDeviceManager& manager;
};
