/*
 * Closes the settings page on a mouse press and draws a cross sized from the button's width,
 * tinted by the theme it asks the editor state for.
 */
#include "CloseButton.h"

const char* const CloseButton::iconPathData = "M 2 2 L 22 22 M 22 2 L 2 22";

CloseButton::CloseButton (QM::EditorStateInterface* state) : editorState (state) {}

void CloseButton::mouseDown (const juce::MouseEvent&)
{
    if (editorState != nullptr)
        editorState->closeSettingsPage();
}

void CloseButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const int theme = editorState != nullptr ? editorState->getThemeNumber() : 0;
    if (theme == 1 || theme == 2)
        g.setColour (juce::Colour (0xffc5e4fe));
    else if (theme == 3)
        g.setColour (juce::Colour (0xffc07b4a));

    auto icon = juce::Drawable::parseSVGPath (iconPathData);
    // The margin is an eighth of the width on every side: a 32 by 32 button gives a 24 by 24 box
    // at (4, 4), stroked 2 thick.
    const juce::Rectangle<float> box (w / 8.0f, w / 8.0f, juce::jmax (0.0f, w - w / 4.0f), juce::jmax (0.0f, h - w / 4.0f));
    if (box.isEmpty() || icon.isEmpty())
        return;
    icon.applyTransform (icon.getTransformToScaleToFit (box, true, juce::Justification::centred));
    g.strokePath (icon, juce::PathStrokeType (w / 16.0f));
}
