/*
 * Implements two rounded, labelled buttons: one runs a callback on mouse release, the other flips
 * a stored state and lets its callback overrule the result. Mouse handlers change flags or state
 * and request a repaint; the background is filled at paint time. The label is a child filling the
 * whole button, so it is painted on top of that background.
 */
#include "Buttons.h"

namespace QM
{
CustomButton::CustomButton (const juce::String& text, std::function<void()> click, float scale, bool highlight,
                            const juce::Font& font, juce::Colour textColour, juce::Colour background, juce::Colour overlay,
                            float corner, float hover, float press)
    : label (text, scale, juce::Justification::centred, textColour, font),
      highlightOnHover (highlight), backgroundColour (background), overlayColour (overlay),
      cornerRatio (corner), hoverAlpha (hover), pressedAlpha (press), onClick (std::move (click))
{
    addAndMakeVisible (label);
}

void CustomButton::mouseEnter (const juce::MouseEvent&) { hovered = true; repaint(); }
void CustomButton::mouseExit (const juce::MouseEvent&) { hovered = false; repaint(); }
void CustomButton::mouseDown (const juce::MouseEvent&) { pressed = true; repaint(); }

void CustomButton::mouseUp (const juce::MouseEvent&)
{
    // Cleared before the callback, so a repaint that happens while onClick runs no longer finds
    // the button pressed.
    pressed = false;
    if (onClick != nullptr)
        onClick();
    repaint();
}

void CustomButton::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
}

void CustomButton::paintOverChildren (juce::Graphics& g)
{
    if (! isOverlayShown())
        return;
    // Painted after the label, so the overlay tints the text as well as the background.
    g.setColour (getOverlayColourNow());
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
}

void CustomButton::resized()
{
    label.setBounds (getLocalBounds());
    // The radius follows the width, not the height: 120 wide at a ratio of 0.1 gives 12.
    cornerSize = (float) getWidth() * cornerRatio;
}

CustomToggleButton::CustomToggleButton (const juce::String& text, std::function<bool (bool)> toggle, float scale, bool,
                                        const juce::Font& font, juce::Colour onText, juce::Colour offText,
                                        juce::Colour onBack, juce::Colour offBack, float corner, float, float)
    : label (text, scale, juce::Justification::centred, offText, font), onToggle (std::move (toggle)),
      onTextColour (onText), offTextColour (offText), onBackground (onBack), offBackground (offBack),
      cornerRatio (corner)
{
    addAndMakeVisible (label);
}

void CustomToggleButton::setToggleState (bool requested, bool notify)
{
    // The request is stored first and stands if notify is false or there is no callback. Otherwise
    // onToggle's return value replaces it: a click on an off button requests true, and if onToggle
    // returns false the button stays off.
    state = requested;
    if (notify && onToggle != nullptr)
        state = onToggle (requested);
    // The label holds its own text colour and must be given the new one here, while paint picks
    // the background from state.
    label.setTextColour (state ? onTextColour : offTextColour);
    label.repaint();
    repaint();
}

void CustomToggleButton::mouseEnter (const juce::MouseEvent&) { hovered = true; repaint(); }
void CustomToggleButton::mouseExit (const juce::MouseEvent&) { hovered = false; repaint(); }
void CustomToggleButton::mouseDown (const juce::MouseEvent&) { pressed = true; repaint(); }

void CustomToggleButton::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    setToggleState (! state, true);
}

void CustomToggleButton::paint (juce::Graphics& g)
{
    g.setColour (state ? onBackground : offBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
}

void CustomToggleButton::resized()
{
    label.setBounds (getLocalBounds());
    cornerSize = (float) getWidth() * cornerRatio;
}
}
