#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

namespace QM
{
    /** Opens the audio devices as the settings file says: the setup saved there (XML text,
        read through the input guard), or the default devices when none is saved, the guard
        refuses it or it is of another kind. Returns the device manager's error, empty when
        the devices opened. */
    juce::String openSavedDeviceSetup (juce::AudioDeviceManager& deviceManager, const juce::String& savedSetup,
                                       int numInputChannels, int numOutputChannels,
                                       const juce::String& preferredDefaultDeviceName);
}
