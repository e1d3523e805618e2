#include "SavedDeviceSetup.h"
#include "platform/SafeXml.h"

namespace QM
{
    juce::String openSavedDeviceSetup (juce::AudioDeviceManager& deviceManager, const juce::String& savedSetup,
                                       int numInputChannels, int numOutputChannels,
                                       const juce::String& preferredDefaultDeviceName)
    {
        // A value written as escaped text is parsed here, apart from the file: through the guard too.
        auto setup = ZB::SafeXml::parse (savedSetup);
        if (setup != nullptr && ! setup->hasTagName ("DEVICESETUP"))
            setup.reset();

        return deviceManager.initialise (numInputChannels, numOutputChannels, setup.get(), true,
                                         preferredDefaultDeviceName, nullptr);
    }
}
