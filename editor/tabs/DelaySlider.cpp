#include "editor/tabs/DelaySlider.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include "editor/grid/PatternEdits.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"
#include <charconv>
#include <cmath>

namespace
{
constexpr int gestureSettleMs = 700;
}

DelaySlider::DelaySlider (EditorState& state)
    : editorState (state),
      stepIndex (juce::isPositiveAndBelow (state.pattern->selectedStep, SequenceState::numSteps) ? state.pattern->selectedStep : -1)
{
    setName ("DelaySlider");
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (-120.0, 120.0, 1.0);
    setSliderSnapsToMousePosition (false);
    setMouseDragSensitivity (126);
    setPopupDisplayEnabled (true, true, nullptr, 2000);
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    // The step grid keeps the keyboard: a press here does not take it away.
    setWantsKeyboardFocus (false);
    setHelpText ("NOTE DELAY: drag left to play the step earlier, right to play it later "
                 "(up to a thirty-second note). Double-click or Ctrl-click: no delay.");

    showStoredDelay();
}

DelaySlider::~DelaySlider()
{
    // A move that ends with the slider still gets its undo entry (unless undo, redo or
    // another edit has recorded it already).
    editorState.settleGesture (this);
}

void DelaySlider::valueChanged()
{
    const auto value = (float) getValue();
    if (stepIndex >= 0)
        PatternEdits::editStep (editorState, stepIndex, [value] (StepSettings& s) { s.delay = value; },
                                PatternEdits::gestureEdit (this));
    thumbX = thumbFor (value);
    repaint();
    placeTipAtThumb();
    startTimer (gestureSettleMs);
}

void DelaySlider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    // The bubble is drawn inside the editor: a window of its own has no see-through
    // background where no compositor runs, and its black box would hide the caption.
    juce::Component* inside = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (inside == nullptr && getTopLevelComponent() != this)
        inside = getTopLevelComponent();
    setPopupDisplayEnabled (true, true, inside, 2000);
}

void DelaySlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    placeTipAtThumb();
}

void DelaySlider::mouseMove (const juce::MouseEvent& e)
{
    juce::Slider::mouseMove (e);
    placeTipAtThumb();
}

void DelaySlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
    placeTipAtThumb();
}

void DelaySlider::mouseDrag (const juce::MouseEvent& e)
{
    juce::Slider::mouseDrag (e);
    placeTipAtThumb();
}

void DelaySlider::placeTipAtThumb()
{
    auto* bubble = dynamic_cast<juce::BubbleComponent*> (getCurrentPopupDisplay());
    if (bubble == nullptr)
        return;
    const float w = (float) getWidth();
    const auto thumb = juce::Rectangle<float> (thumbX / 138.0f * w, 0.0f, 12.0f / 138.0f * w, 12.0f / 138.0f * w);
    bubble->setAllowedPlacement (juce::BubbleComponent::below);
    auto* parent = bubble->getParentComponent();
    if (parent == nullptr)
    {
        // A bubble on the desktop is placed in screen coordinates.
        bubble->setPosition (localAreaToGlobal (thumb.toNearestInt()));
        return;
    }

    // The bubble is drawn at the editor's design size and scaled as the slider is, so
    // its text, padding and shadow keep their proportions at every editor size.
    const auto area = parent->getLocalArea (this, getLocalBounds().toFloat());
    const float scale = area.getWidth() / designWidth;
    if (! (scale > 0.0f))
        return;
    bubble->setTransform (juce::AffineTransform::scale (scale));

    // Centred under the thumb, below the range captions the step tab writes under the
    // track (with its shadow clear of them too): an arrow up to the thumb would cross them.
    const auto thumbInParent = parent->getLocalArea (this, thumb);
    const int centreX = juce::roundToInt (thumbInParent.getCentreX() / scale);
    const int top = juce::roundToInt (area.getY() / scale + captionsBottom + (float) shadowRoom);
    // An arrow length of -1 puts the arrow's tip inside the body, so none is drawn; the
    // body's top is then one above the target's bottom.
    bubble->setPosition (juce::Rectangle<int> (centreX, top, 1, 1), shadowRoom, -1);

    // Kept whole inside the editor, shadow included, near its edges.
    const auto room = (parent->getLocalBounds().toFloat() / scale).toNearestInt();
    bubble->setBounds (bubble->getBounds().constrainedWithin (room));
}

void DelaySlider::showValue (double value)
{
    if (isTimerRunning())
        timerCallback();
    setValue (value, juce::dontSendNotification);
    thumbX = thumbFor (getValue());
    repaint();
    placeTipAtThumb();
}

void DelaySlider::showStoredDelay()
{
    // Only shown: the step keeps its stored delay until the slider is moved. A drag
    // under way keeps what it shows.
    if (isMouseButtonDown())
        return;
    if (stepIndex >= 0)
    {
        const double stored = editorState.pattern->steps[(size_t) stepIndex].delay;
        setValue (std::isfinite (stored) ? stored : 0.0, juce::dontSendNotification);
    }
    thumbX = thumbFor (getValue());
    repaint();
    placeTipAtThumb();
}

void DelaySlider::timerCallback()
{
    editorState.settleGesture (this);
    stopTimer();
}

//==============================================================================
std::optional<double> DelaySlider::tempoOf (const EditorState& state)
{
    double tempo = 0.0;
    switch (state.pattern->tempoSource)
    {
        case hostTempo: tempo = state.model->currentTempo.load(); break;
        case internalTempoSource: tempo = state.pattern->internalTempo; break;
        default: return std::nullopt;
    }
    if (! std::isfinite (tempo) || tempo <= 0.0)
        return std::nullopt;
    return tempo;
}

double DelaySlider::ticksToMilliseconds (double ticks, double beatsPerMinute)
{
    return 60.0 / beatsPerMinute / 960.0 * ticks * 1000.0;
}

juce::String DelaySlider::formatGeneral (double value)
{
    if (! std::isfinite (value))
        return "0";
    char buffer[48] {};
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer) - 1, value, std::chars_format::general, 6);
    *result.ptr = 0;
    return juce::String (buffer);
}

juce::String DelaySlider::formatTenths (double value)
{
    if (! std::isfinite (value))
        return "0.0";
    const auto tenths = std::round (value * 10.0);
    return juce::String (tenths == 0.0 ? 0.0 : tenths / 10.0, 1);
}

juce::String DelaySlider::delayText (double ticks, std::optional<double> beatsPerMinute)
{
    if (! beatsPerMinute.has_value())
        return formatGeneral (ticks) + " ticks";
    return formatTenths (ticksToMilliseconds (ticks, *beatsPerMinute)) + " ms";
}

juce::String DelaySlider::getTextFromValue (double value)
{
    return delayText (value, tempoOf (editorState));
}

//==============================================================================
void DelaySlider::paint (juce::Graphics& g)
{
    const float W = (float) getWidth();
    const int theme = editorState.theme;
    if (theme >= 1 && theme <= 3)
    {
        const juce::Colour colour (theme == 1 ? 0xff024176u : (theme == 2 ? 0xff8b92aeu : 0xffff9e6cu));
        g.setColour (editorState.velocityAreaActive ? colour.withAlpha ((juce::uint8) 153) : colour);
    }
    g.fillEllipse (thumbX / 138.0f * W, 0.0f, 12.0f / 138.0f * W, 12.0f / 138.0f * W);
    setMouseDragSensitivity (juce::jmax (1, (int) (0.9130435f * W)));
}
