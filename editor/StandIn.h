#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

/** A named stand-in for a control that another part of the editor brings: it only shows
    its name in a thin frame where the control will sit. */
class StandIn : public juce::Component
{
public:
    explicit StandIn (const juce::String& name)
    {
        setName (name);
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (juce::Colour (0x80aad0ea));
        g.drawRect (bounds, 1.0f);
        g.setFont (juce::jmin (12.0f, (float) getHeight() * 0.6f));
        g.drawFittedText (getName(), getLocalBounds().reduced (2), juce::Justification::centred, 2, 0.5f);
    }
};
