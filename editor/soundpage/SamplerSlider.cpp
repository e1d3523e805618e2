/*
 * Draws and runs a rotary knob that shows one value of the sampler engine, picked by its role
 * name. A value arrives from the engine through readEngineValue or showValue, or from the mouse
 * through the slider base. Both ways end in valueChanged, which refreshes the written value and
 * the pointer position that paint then uses. Drag and hover callbacks only switch flags and
 * colours and ask for a repaint. The engine is read here, not written.
 */
#include "editor/soundpage/SamplerSlider.h"
#include "editor/shell/ThemeColours.h"
#include "base/ui/FontManager.h"
#include "editor/shell/ScaledLayout.h"
#include "model/EditorState.h"
#include "sound/SamplerEngine.h"
#include "base/ui/PathStretch.h"

namespace
{
    using namespace ThemeColours;
    // A slim bar with a rounded tip (the pointer, hanging down from the ring's centre)
    // and a flat bar with rounded ends (under the ring while the mouse is over the knob).
    const char* const pointerPathData = "M 1 0 L 1 0 C 1.55 0 2 0.45 2 1 L 2 7 L 0 7 L 0 1 C 0 0.45 0.45 0 1 0 Z";
    const char* const hoverBarPathData = "M 1 0 L 19 0 C 19.55 0 20 0.45 20 1 C 20 1.55 19.55 2 19 2 L 1 2 "
                                         "C 0.45 2 0 1.55 0 1 C 0 0.45 0.45 0 1 0 Z";


}

SamplerSlider::SamplerSlider (const juce::String& role, SamplerEngine& engineToUse, double minimumToUse, double maximumToUse,
                              double intervalToUse, double defaultValueToUse, EditorState& state)
    : editorState (state), engine (engineToUse),
      valueLabel ({}, 0.8f, juce::Justification::centred, juce::Colour (0xccfdff93), getNamedFont ("NimbusSanL-Regu.ttf", 15.0f)),
      roleName (role), minimum (minimumToUse), maximum (maximumToUse), interval (intervalToUse), defaultValue (defaultValueToUse),
      pointerOutline (juce::Drawable::parseSVGPath (pointerPathData)),
      hoverBarOutline (juce::Drawable::parseSVGPath (hoverBarPathData))
{
    setName (role);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // A drag of 200 pixels covers the whole range, whatever size the knob is drawn at.
    setMouseDragSensitivity (200);
    setSliderSnapsToMousePosition (false);
    // Holding Ctrl or Alt during a drag swaps to velocity mode, where the speed of the mouse sets
    // the change; without them the drag is proportional.
    setVelocityModeParameters (10.0, 1, 0.0, true, (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
    setVelocityBasedMode (false);
    setRange (minimum, maximum, interval);
    setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    addAndMakeVisible (valueLabel);
    applyLabelColour();
    // Comes after setRange, because setValue clamps to the range in force, and after the label is
    // set up, because this writes the first text into it.
    readEngineValue();
}

std::optional<juce::Colour> SamplerSlider::ringColour (int theme)
{
    return byTheme (theme, 0xff2b5272, 0xff8b92ae, 0xffff9e6a);
}

std::optional<juce::Colour> SamplerSlider::valueBoxColour (int theme, bool isDragging)
{
    return isDragging ? byTheme (theme, 0xff82c4fa, 0xff8b92ae, 0xffff9e6a) : byTheme (theme, 0xff2b5272, 0xff535b77, 0xff54240d);
}

std::optional<juce::Colour> SamplerSlider::labelColour (int theme, bool isDragging)
{
    return isDragging ? byTheme (theme, 0xff2c5474, 0xff252831, 0xff54240d) : byTheme (theme, 0xccfdff93, 0xfffdff93, 0x80fdff93);
}

void SamplerSlider::readEngineValue()
{
    // With an unknown role the knob keeps the value it has.
    auto value = getValue();
    if (roleName == gainRole)
        value = engine.getGainDb();
    else if (roleName == transposeRole)
        value = engine.getTranspose();
    else if (roleName == attackRole)
        value = engine.getAttack();
    else if (roleName == decayRole)
        value = engine.getDecay();
    showValue (value);
}

void SamplerSlider::showValue (double value)
{
    setValue (value, juce::dontSendNotification);
    // With dontSendNotification the base slider does not call valueChanged, so without this call
    // the text and pointer would stay at the old value.
    valueChanged();
}

juce::String SamplerSlider::getTextFromValue (double value)
{
    if (roleName == gainRole)
        return juce::String (value, 1) + " dB";
    if (roleName == transposeRole)
        return juce::String (value, 0) + " st";
    if (roleName == attackRole || roleName == decayRole)
        return juce::String (value, 2) + " s";
    return {};
}

void SamplerSlider::valueChanged()
{
    const double value = getValue();
    valueLabel.setText (getTextFromValue (value));
    // Position in percent of the range: 6 in a range of -12 to 12 gives 18 * 100 / 24 = 75. An
    // empty range gives 0 instead of a division by zero.
    pointerProportion = maximum > minimum ? (value - minimum) * 100.0 / (maximum - minimum) : 0.0;
    repaint();
}

void SamplerSlider::applyLabelColour()
{
    // The label keeps its own colour, unlike the ring and box, whose colours paint looks up each
    // time. After a theme change this must run again; for an unknown theme the label keeps its
    // last colour.
    if (const auto colour = labelColour (editorState.theme, dragging))
        valueLabel.setTextColour (*colour);
    valueLabel.repaint();
}

void SamplerSlider::startedDragging()
{
    dragging = true;
    if (const auto colour = labelColour (editorState.theme, true))
        valueLabel.setTextColour (*colour);
    repaint();
}

void SamplerSlider::stoppedDragging()
{
    // Cleared first, since applyLabelColour picks the colour by this flag.
    dragging = false;
    applyLabelColour();
    repaint();
}

void SamplerSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    mouseOver = true;
    repaint();
}

void SamplerSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    mouseOver = false;
    repaint();
}

void SamplerSlider::resized()
{
    // The whole value box, wider than the knob: the longest values ("-12.0 dB") need it.
    Layout::samplerSlider.setBoundsScaled (valueLabel, 0.5f, 25.0f, 33.0f, 12.0f);
}

void SamplerSlider::paint (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = (float) getHeight();
    // The knob is 28 units wide in the middle of the 34 of the value box below it.
    const float w = width / 34.0f, h = height / 37.0f;
    const auto knob = juce::AffineTransform::translation (3.0f * w, 0.0f);
    const int theme = editorState.theme;

    if (const auto colour = ringColour (theme))
        g.setColour (*colour);
    g.drawEllipse (box (4 * w, w, 20 * w, 22 * h - 2 * w).transformedBy (knob), 1.5f * w);

    if (mouseOver && ! hoverBarOutline.isEmpty())
        g.fillPath (hoverBarOutline, QM::stretchOnto (hoverBarOutline, box (4 * w, 19.7f * h, 19.8f * w, 1.7f * h).transformedBy (knob)));

    if (! pointerOutline.isEmpty())
    {
        // Measured clockwise from straight down: position 0 gives 0.7 radians (lower left), 50
        // gives 3.125 (almost straight up), 100 gives 5.55 (lower right).
        const auto angle = (float) pointerAngle (pointerProportion);
        const auto placed = QM::stretchOnto (pointerOutline, box (13 * w, 11 * h, 2 * w, 7 * h));
        // The pivot (14 w, 11 h) is the ring's centre before the shift by knob, so the rotation
        // has to come before that translation.
        g.fillPath (pointerOutline, placed.followedBy (juce::AffineTransform::rotation (angle, 14 * w, 11 * h)).followedBy (knob));
    }

    if (const auto colour = valueBoxColour (theme, dragging))
        g.setColour (*colour);
    // Inset by half a unit on each side. The label is a child component, so its text is painted
    // over this box.
    g.fillRoundedRectangle (box (0.5f * w, 25 * h + 0.5f * w, width - w, 12 * h - w), 2 * w);
}
