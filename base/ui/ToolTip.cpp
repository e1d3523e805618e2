/*
 * Draws a hover bubble that appears only while the editor state reports a hover hint and the label
 * has text. A null editor state keeps the bubble hidden.
 */
#include "ToolTip.h"
#include "FloatBounds.h"
#include "FontManager.h"

ToolTip::ToolTip (QM::EditorStateInterface* state)
    : label ({}, 1.0f, juce::Justification::centred, juce::Colour (0xff024176), getNamedFont ("NimbusSanL-Regu.ttf", 15.0f)),
      editorState (state)
{
    addAndMakeVisible (label);
    // Clicks pass through the tip and its label to the control beneath.
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

bool ToolTip::isBubbleShown() const
{
    return editorState != nullptr && editorState->isAnyHoverHintShown() && label.getText().isNotEmpty();
}

void ToolTip::paint (juce::Graphics& g)
{
    if (! isBubbleShown())
        return;
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getWidth() * 0.0952381f);
}

void ToolTip::resized()
{
    if (auto* parent = label.getParentComponent())
    {
        const float w = (float) parent->getWidth(), h = (float) parent->getHeight();
        // At a height of 28 the label starts at 6 and is 16 high, leaving 6 below.
        setFloatBounds (label, { 0.0f, h * 0.21428572f, w, h * 0.5714286f });
    }
}
