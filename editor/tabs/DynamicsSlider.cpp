/*
 * A move of the slider changes the pattern at once and becomes an undo entry later. valueChanged
 * passes the new amount to setDynamics as a gesture edit, refreshes label and thumb, and restarts
 * a timer; once 700 ms pass without another change, the timer settles the gesture. showStoredValue
 * works the other way, from the pattern to the slider, and must not notify, or the amount would be
 * applied again. Both leave thumbPosition in units of a 140-wide design, which paint scales to the
 * real width.
 */
#include "editor/tabs/DynamicsSlider.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/ThemeColours.h"
#include "base/ui/FloatBounds.h"
#include "base/ui/FontManager.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"

namespace
{
constexpr int gestureSettleMs = 700;

juce::Colour labelColourFor (int theme, juce::Colour otherwise)
{
    return ThemeColours::byThemeOr (theme, 0xff2c5474, 0xffc4cae0, 0xffff9e6a, otherwise);
}
}

DynamicsSlider::DynamicsSlider (EditorState& state)
    : editorState (state),
      valueLabel ({}, 0.8f, juce::Justification::centredRight, juce::Colour (0xff2c5474), getNamedFont ("NimbusSanL-Regu.ttf", 15.0f))
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range has to be set before showStoredValue runs: a JUCE slider starts out with 0 to 10,
    // which would clamp a stored -20 to 0. The step of 1 keeps values whole, so the cast to int in
    // valueChanged loses nothing.
    setRange (-50.0, 50.0, 1.0);
    setSliderSnapsToMousePosition (false);
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    setMouseDragSensitivity (133);

    showStoredValue();
    if (editorState.theme == 2 || editorState.theme == 3)
        valueLabel.setTextColour (labelColourFor (editorState.theme, valueLabel.getTextColour()));
    addAndMakeVisible (valueLabel);
}

DynamicsSlider::~DynamicsSlider()
{
    // A move that ends with the slider still gets its undo entry (unless undo, redo or
    // another edit has recorded it already).
    editorState.settleGesture (this);
}

void DynamicsSlider::showStoredValue()
{
    // The stored amount is shown as it is: setting it must neither apply it again nor
    // mark the pattern preset modified. A drag under way keeps what it shows.
    if (isMouseButtonDown())
        return;
    const int stored = editorState.pattern->dynamics;
    setValue (stored, juce::dontSendNotification);
    // Taken from the slider's clamped value, while the label gets the stored one. A value of 0
    // gives 50 * 1.33 = 66.5; the ends give 0 and 133.
    thumbPosition = ((float) getValue() + 50.0f) * 1.33f;
    // Called for its side effect of setting the label; the returned text is not needed.
    getTextFromValue (stored);
    repaint();
}

juce::String DynamicsSlider::formatValue (double value)
{
    const auto text = juce::String (value, 0);
    return value > 0.0 ? positivePrefix + text : text;
}

juce::String DynamicsSlider::getTextFromValue (double value)
{
    auto text = formatValue (value);
    valueLabel.setText (text);
    return text;
}

void DynamicsSlider::valueChanged()
{
    const double v = getValue();
    const int n = (int) v;
    // The step list's accents follow the moved velocities; each hit keeps its side.
    PatternEdits::editSteps (editorState, {}, [n] (SequenceState& pattern) { pattern.setDynamics (n); },
                             PatternEdits::gestureEdit (this));
    getTextFromValue (v);
    thumbPosition = ((float) v + 50.0f) * 1.33f;
    repaint();
    // Starting a running timer begins its countdown again, so changes less than 700 ms apart stay
    // in one gesture.
    startTimer (gestureSettleMs);
}

void DynamicsSlider::timerCallback()
{
    stopTimer();
    editorState.settleGesture (this);
}

void DynamicsSlider::updateLabelColour()
{
    const int theme = editorState.theme;
    if (theme < 1 || theme > 3)
        return;
    valueLabel.setTextColour (labelColourFor (theme, {}).withAlpha (isEnabled() ? 1.0f : 0.5f));
}

void DynamicsSlider::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // As the other sliders of the tab: the value's box reaches down to the track.
    setFloatBounds (valueLabel, { 100.0f / 140.0f * w, 0.0f, 40.0f / 140.0f * w, 14.0f / 23.0f * h });
}

void DynamicsSlider::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight(), k = W / 140.0f;
    const int theme = editorState.theme;
    const bool enabled = isEnabled();
    const float a = enabled ? 1.0f : 0.5f;
    const float pos = thumbPosition / 140.0f * W;
    auto at = [a] (juce::Colour c) { return c.withAlpha (a); };

    if (theme >= 1 && theme <= 3)
    {
        const float trackY = 7.0f / 12.0f * H, trackH = 3.5f / 12.0f * H;
        g.setColour (at (*ThemeColours::byTheme (theme, 0xff82c4fa, 0xff535b77, 0xff54240d)));
        g.fillRoundedRectangle (0.0f, trackY, W, trackH, 4.0f * k);
        if (enabled)
        {
            g.setColour (*ThemeColours::byTheme (theme, 0xff233f56, 0xff292f3e, 0xff020202));
            g.fillRect (juce::Rectangle<float> ((W - 2.0f * k) / 2.0f, trackY, 2.0f * k, trackH));
            g.setColour (at (*ThemeColours::byTheme (theme, 0xff2c5474, 0xff8b92ae, 0xffff9e6a)));
            if (pos > W / 2.0f)
                g.fillRect (juce::Rectangle<float> (W / 2.0f, trackY, pos - W / 2.0f, trackH));
            else if (pos < W / 2.0f)
                g.fillRect (juce::Rectangle<float> (pos, trackY, W / 2.0f - pos, trackH));
        }
        // The thumb is 5 units wide and starts one unit after pos, so for value 0 its middle lies
        // at 66.5 + 3.5 = 70, the centre of the track.
        const juce::Rectangle<float> r1 (pos + k, 11.0f * k, 5.0f * k, 12.0f * k), r2 (pos + 3.0f * k, 13.0f * k, k, 8.0f * k);
        g.setColour (at (*ThemeColours::byTheme (theme, 0xff233f56, 0xff292f3e, 0xff54240d)));
        g.drawRoundedRectangle (r1, 3.0f * k, 1.5f * k);
        g.setColour (at (*ThemeColours::byTheme (theme, 0xff2c5474, 0xff8b92ae, 0xffff9e6a)));
        g.fillRoundedRectangle (r1, 3.0f * k);
        g.setColour (at (*ThemeColours::byTheme (theme, 0xff82c4fa, 0xff535b77, 0xff54240d)));
        g.fillRoundedRectangle (r2, k);
    }
    // The thumb travels 133 of 140 units, about 0.95 of the width, so a drag over that distance
    // covers the whole range and the thumb keeps pace with the mouse. JUCE expects a distance
    // above zero, hence the minimum of 1.
    setMouseDragSensitivity (juce::jmax (1, (int) (W * 0.95f)));
}
