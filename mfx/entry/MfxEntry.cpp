// The framework's VST2 wrapper creates the MIDI-effect edition through this call.
#include "mfx/MfxProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MfxProcessor();
}
