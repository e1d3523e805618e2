/*
 * Looks a resource name up in the registry and hands its bytes to JUCE's image cache, so
 * components showing the same resource share one decoded picture.
 */
#include "InstantImage.h"
#include "ResourceRegistry.h"

namespace QM
{
InstantImage::InstantImage()
    : juce::ImageComponent (juce::String())
{
    setInterceptsMouseClicks (false, false);
}

InstantImage::InstantImage (const juce::String& resourceName, bool stretch)
    : juce::ImageComponent (juce::String())
{
    setName (resourceName);
    setInterceptsMouseClicks (false, false);
    // Without stretch, ImageComponent's default placement stays: centred, with the proportions
    // kept.
    if (stretch)
        setImage (loadResourceImage (resourceName), juce::RectanglePlacement::stretchToFit);
    else
        setImage (loadResourceImage (resourceName));
}

void InstantImage::setImageFromResource (const juce::String& resourceName)
{
    setImage (loadResourceImage (resourceName));
}

juce::Image InstantImage::loadResourceImage (const juce::String& resourceName)
{
    const auto entry = ResourceRegistry::getInstance().getResource (ResourceName (resourceName), ResourceNamespace::binaryData());
    // Tested before the cache is asked, so nothing tries to decode a null pointer or zero bytes.
    if (entry.data == nullptr || entry.size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (entry.data, entry.size);
}
}
