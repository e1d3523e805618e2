/*
 * Ties the default sample's place to the factory root folder.
 */
#include "SamplerEngine.h"
#include "platform/PresetRoots.h"

juce::File SamplerEngine::getDefaultSampleFile()
{
    return getDefaultSampleFileIn (ZB::getFactoryRootFolder());
}
