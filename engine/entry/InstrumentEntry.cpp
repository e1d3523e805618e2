// The framework's plug-in wrappers create the instrument through this call.
#include "engine/Processor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Processor();
}
