#include "SamplerEngine.h"

juce::File SamplerEngine::getDefaultSampleFile()
{
    // The factory preset root is not known yet on this platform: start empty.
    return {};
}
