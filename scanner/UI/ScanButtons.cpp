#include "ScanButtons.h"

namespace PluginScanner
{
    namespace
    {
        void paintScanButton (juce::Graphics& g, juce::Component& button, juce::Colour fill,
                              juce::Colour textColour, const juce::String& text)
        {
            const float w = (float) button.getWidth(), h = (float) button.getHeight();
            g.setColour (fill);
            g.fillRoundedRectangle (2.0f, 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f), 4.0f);
            g.setColour (textColour);
            g.drawFittedText (text, button.getLocalBounds(), juce::Justification::centred, 1);
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 5.0f, 1.0f);
        }
    }

    void ScanButton::mouseUp (const juce::MouseEvent&)
    {
        if (onClick != nullptr)
            onClick();
    }

    void ScanButton::paint (juce::Graphics& g)
    {
        paintScanButton (g, *this, colour, juce::Colour (0xff000000), "Scan");
    }

    void CustomScanButton::mouseUp (const juce::MouseEvent&)
    {
        if (onClick != nullptr)
            onClick();
    }

    void CustomScanButton::paint (juce::Graphics& g)
    {
        paintScanButton (g, *this, colour, juce::Colour (0xffffffff), "Add Custom Plugin Locations");
    }
}
