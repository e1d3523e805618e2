#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace QM
{
// An image component showing an embedded picture; each picture is decoded once per process.
class InstantImage : public juce::ImageComponent
{
public:
    InstantImage();
    InstantImage (const juce::String& resourceName, bool stretch);

    /** Shows another embedded picture, keeping the placement. */
    void setImageFromResource (const juce::String& resourceName);

    /** The decoded picture of this "BinaryData" file, shared through the image cache; invalid when unknown. */
    static juce::Image loadResourceImage (const juce::String& resourceName);
};
}
