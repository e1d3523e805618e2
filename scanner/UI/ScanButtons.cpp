/*
 * Draws a rounded, captioned button and passes a mouse release to the onClick callback, which may
 * be empty.
 */
#include "ScanButtons.h"

namespace PluginScanner
{
    ScanButton::ScanButton (const juce::String& text, juce::Colour textColour)
        : caption (text), captionColour (textColour)
    {
    }

    void ScanButton::mouseUp (const juce::MouseEvent&)
    {
        if (onClick != nullptr)
            onClick();
    }

    void ScanButton::paint (juce::Graphics& g)
    {
        const float w = (float) getWidth(), h = (float) getHeight();
        g.setColour (colour);
        // The body is inset by 2 and the outline by 1: at width 100 they span 96 and 98. jmax
        // stops tiny sizes from going negative.
        g.fillRoundedRectangle (2.0f, 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f), 4.0f);
        g.setColour (captionColour);
        g.drawFittedText (caption, getLocalBounds(), juce::Justification::centred, 1);
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 5.0f, 1.0f);
    }
}
