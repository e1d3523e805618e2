/*
 * Paints the knob in the on or off colour, reading the state through its pointer at each paint;
 * null counts as off.
 */
#include "SwitchRect.h"
#include "PluginLnF.h"

juce::Rectangle<float> SwitchRect::knobArea (float w, float h)
{
    // The width alone sets the margin: 24 by 24 gets 4 on each side, leaving 16 by 16.
    const float a = w / 6.0f;
    return { a, a, juce::jmax (0.0f, w - 2.0f * a), juce::jmax (0.0f, h - 2.0f * a) };
}

void SwitchRect::paint (juce::Graphics& g)
{
    const bool on = state != nullptr && *state;
    g.setColour (findColour (on ? QM::PluginLnF::switchOnColourId : QM::PluginLnF::switchOffColourId));
    g.fillRoundedRectangle (knobArea ((float) getWidth(), (float) getHeight()), (float) getWidth() / 6.0f);
}
