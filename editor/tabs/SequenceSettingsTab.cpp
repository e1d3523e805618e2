/*
 * Shows the sequencer's global settings and writes changes back while they are being made. A
 * GlobalSlider reads its value from the pattern or, for the velocity, from a host parameter. Its
 * setValue stores the new value, shifts the steps by the difference where the setting calls for
 * it, and leaves closing the gesture and marking the pattern modified to a timer. The tab places
 * these sliders beside the dynamics, capture and bypass controls, and watchers on the bypass, the
 * theme and the capture counter call its refresh methods.
 */
#include "editor/tabs/SequenceSettingsTab.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/ScaledLayout.h"
#include "editor/pages/SettingsWindow.h"
#include "editor/shell/ThemeColours.h"
#include "base/ui/FontManager.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"

namespace
{
juce::Font labelFont() { return getNamedFont ("NimbusSanL-Regu.ttf", 15.0f); }
juce::Font titleFont() { return getNamedFont ("NimbusSanL-Bold.ttf", 15.0f); }

juce::AudioParameterInt& globalVelocityOf (const EditorState& s) { return *s.model->parameters.globalVelocity.get(); }
juce::AudioProcessorParameter& bypassOf (const EditorState& s) { return *s.model->parameters.sequencerBypass.get(); }

constexpr const char* gateHelp = "^1Gate^2: lengthens or shortens the notes of every step; each hit keeps its own gate "
                                 "relative to the others.";
constexpr const char* swingHelp = "^1Swing^2: delays every second sixteenth for a shuffled feel.";
constexpr const char* velocityHelp = "^1Velocity^2: raises or lowers the velocity of every hit of every step; "
                                     "the accents stay where they are.";
}

//==============================================================================
GlobalSlider::GlobalSlider (const juce::String& nameToUse, EditorState& state, int* targetToUse, int minimumToUse, int maximumToUse)
    : editorState (state),
      target (targetToUse),
      minimum (minimumToUse),
      maximum (maximumToUse),
      valueLabel ({}, 0.8f, juce::Justification::centredRight, juce::Colour (0xff2c5474), labelFont()),
      name (nameToUse),
      velocityWatcher (globalVelocityOf (state), [this] { onGlobalVelocityChanged(); }, false)
{
    setName (name);
    // The label is built with the colour of theme 1, so only themes 2 and 3 need another one here.
    if (state.theme == 2 || state.theme == 3)
        valueLabel.setTextColour (ThemeColours::byThemeOr (state.theme, 0xff2c5474, 0xffc4cae0, 0xffff9e6a));
    addAndMakeVisible (valueLabel);
    updateLabel();
    setHelpTextForName();
}

// A running timer is the sign of an unsettled gesture, as setValue starts it and timerCallback
// stops it. The callback uses editorState, which therefore has to outlive the slider.
GlobalSlider::~GlobalSlider()
{
    // A gesture still waiting for its undo entry gets it now.
    if (isTimerRunning())
        timerCallback();
}

int GlobalSlider::getValue() const
{
    if (isVelocity())
        return globalVelocityOf (editorState).get();
    // target is a plain pointer into the pattern, so the pattern object must stay at its address
    // for as long as the slider lives. The velocity slider is made with a null target, as its
    // value is kept in the host parameter.
    return target != nullptr ? *target : 0;
}

void GlobalSlider::setValue (int requested)
{
    const int current = getValue();
    // Mouse positions beyond the slider's ends and nudges past the limits arrive here unclamped.
    // The old value is read first, because the step shift further down needs the difference after
    // the new one is stored.
    const int value = juce::jlimit (minimum, maximum, requested);
    editorState.beginGestureEdit (this);

    if (isVelocity())
    {
        auto& parameter = globalVelocityOf (editorState);
        // Each call is a complete gesture for the host, so a drag reaches it as a series of short
        // gestures, unlike the single gesture the editor state keeps.
        parameter.beginChangeGesture();
        editorState.model->parameters.globalVelocity.set (value);
        parameter.endChangeGesture();
    }
    else if (target != nullptr && value != current)
    {
        // The lambda writes through this copied pointer and not through the pattern it is handed,
        // so one slider class can serve different fields.
        auto* field = target;
        PatternEdits::editAndPublish (editorState, [field, value] (SequenceState&) { *field = value; });
    }

    // The clamped value counts, not the requested one: from 120, a request for 130 with a maximum
    // of 127 shifts the steps by 7.
    shiftSteps (value - current);
    // A press that leaves the value where it was does not set this, and so does not mark the
    // pattern modified.
    if (value != current)
        changedInGesture = true;

    // Every call starts the 700 ms again, so the gesture settles only after the last change.
    startTimer (700);
    updateLabel();
}

void GlobalSlider::shiftSteps (int delta)
{
    // Nothing moves for a zero change or for the swing, which lives in the pattern alone.
    if (delta == 0 || ! (isVelocity() || name == "Gate"))
        return;

    const bool velocities = isVelocity();
    PatternEdits::editSteps (editorState, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 },
                             [velocities, delta] (SequenceState& pattern)
                             {
                                 // Every hit gets the same offset, which keeps the differences
                                 // between hits: velocities 90 and 110 moved by 5 become 95 and
                                 // 115. The slider's own limits are not applied to single hits
                                 // here.
                                 for (auto& step : pattern.steps)
                                 {
                                     if (velocities)
                                         for (auto& v : step.velocityVec)
                                             v += delta;
                                     else
                                         for (auto& gate : step.gateVec)
                                             gate += delta;
                                 }
                             },
                             PatternEdits::gestureEdit (this));
}

juce::String GlobalSlider::labelTextFor (float percentToShow)
{
    // std::round comes first because it takes halves upwards for positive values, while
    // juce::roundToInt alone takes them to the even number: 62.5 shows as 63, not 62.
    return juce::String (juce::roundToInt (std::round (percentToShow))) + unitSuffix;
}

void GlobalSlider::updateLabel()
{
    const int range = maximum - minimum;
    // The share of the range, counted from 0, which fits sliders whose minimum is 0 like the three
    // made by the tab. A velocity of 64 gives 6400 / 127, about 50.4, and shows as 50. An empty
    // range shows 0 and avoids dividing by zero.
    percent = range > 0 ? (float) getValue() * 100.0f / (float) range : 0.0f;
    valueLabel.setText (labelTextFor (percent));
    repaint();
}

void GlobalSlider::updateLabelColour()
{
    const int theme = editorState.theme;
    if (theme < 1 || theme > 3)
        return;
    valueLabel.setTextColour (ThemeColours::byThemeOr (theme, 0xff2c5474, 0xffc4cae0, 0xffff9e6a).withAlpha ((juce::uint8) (isEnabled() ? 255 : 128)));
    repaint();
}

void GlobalSlider::setHelpTextForName()
{
    if (name == "Gate")
        setHelpText (gateHelp);
    else if (name == "Swing")
        setHelpText (swingHelp);
    else if (name == "Velocity")
        setHelpText (velocityHelp);
}

// Each slider owns a watcher on the global velocity, so the gate and swing sliders have to ignore
// this call.
void GlobalSlider::onGlobalVelocityChanged()
{
    // Host automation moves the label only; every step edit already keeps the accents
    // in line with the velocities, and nothing here writes the pattern.
    if (isVelocity())
        updateLabel();
}

void GlobalSlider::timerCallback()
{
    // Stopping first makes the timer fire once per gesture. The gesture is settled even when
    // nothing changed, as setValue opens one in any case.
    stopTimer();
    editorState.settleGesture (this);
    if (! changedInGesture)
        return;
    changedInGesture = false;
    PatternEdits::markPatternModified (editorState);
}

int GlobalSlider::valueAt (float x, float width, int minimumValue, int maximumValue)
{
    if (width <= 0.0f)
        return minimumValue;
    // At a width of 140 and a range of 0 to 100, x = 70 gives 50. A drag to x = 210 gives 150,
    // which setValue clamps to 100. The minimum is not added, so the result fits ranges that start
    // at 0.
    return (int) std::round ((float) (maximumValue - minimumValue) / width * x);
}

bool GlobalSlider::isOnTrack (float y, float height)
{
    // Only the lowest 7 of 23 units are the track; above it lie the value label and the row's
    // title. At a height of 23 a press counts from y = 16.
    return y >= height * 16.0f / 23.0f;
}

void GlobalSlider::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! isOnTrack (e.position.y, (float) getHeight()))
        return;
    dragging = true;
    // The value jumps to the pressed position; it does not move relative to where it was.
    setValue (valueAt (e.position.x, (float) getWidth(), minimum, maximum));
}

void GlobalSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Only the press has to hit the track. Once a drag has begun, it goes on at any height until
    // the button is released.
    if (! isEnabled() || ! dragging)
        return;
    setValue (valueAt (e.position.x, (float) getWidth(), minimum, maximum));
}

void GlobalSlider::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void GlobalSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel event without vertical movement is dropped here; otherwise the sign test below would
    // count it as a step down.
    if (! isEnabled() || ! isOnTrack (e.position.y, (float) getHeight()) || wheel.deltaY == 0.0f)
        return;
    // Downward wheel movement (a negative delta on every platform) raises the value.
    nudge (wheel.deltaY < 0.0f ? 1 : -1);
}

void GlobalSlider::paint (juce::Graphics& g)
{
    const int theme = editorState.theme;
    if (theme < 1 || theme > 3)
        return;
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto alpha = (juce::uint8) (isEnabled() ? 255 : 128);
    const float top = H * 16.0f / 23.0f, height = H * 7.0f / 23.0f, corner = W * 4.0f / 140.0f;

    g.setColour (ThemeColours::byThemeOr (theme, 0xff82c4fa, 0xff535b77, 0xff54240d).withAlpha (alpha));
    g.fillRoundedRectangle (0.0f, top, W, height, corner);
    // Matches the label's rounding: the bar appears from 0.5, the first share that is shown as 1,
    // so a label of 0 goes with an empty track.
    if (percent >= 0.5f)
    {
        g.setColour (ThemeColours::byThemeOr (theme, 0xff2c5474, 0xff8b92ae, 0xffff9e6a).withAlpha (alpha));
        // The cap keeps the bar inside the track when the stored value lies above the range.
        g.fillRoundedRectangle (0.0f, top, W * juce::jmin (percent, 100.0f) / 100.0f, height, corner);
    }
}

void GlobalSlider::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    valueLabel.setBounds (juce::Rectangle<float> (100.0f / 140.0f * W, 0.0f, 40.0f / 140.0f * W, 14.0f / 23.0f * H).toNearestInt());
}

//==============================================================================
SequenceSettingsTab::SequenceSettingsTab (EditorState& state, const EditorContext& context)
    : editorState (state),
      edition (*context.edition),
      sequencerTitle ("SEQUENCER", 0.9f, juce::Justification::centred, juce::Colour (0xff024176), titleFont()),
      shapeTitle ("SHAPE", 0.9f, juce::Justification::centred, juce::Colour (0xff73b3ea), titleFont()),
      gateTitle ("GATE", 0.95f, juce::Justification::centredLeft, juce::Colour (0xff2c5474), labelFont()),
      swingTitle ("SWING", 0.95f, juce::Justification::centredLeft, juce::Colour (0xff2c5474), labelFont()),
      velocityTitle ("VELOCITY", 0.95f, juce::Justification::centredLeft, juce::Colour (0xff2c5474), labelFont()),
      dynamicsTitle ("DYNAMICS", 0.95f, juce::Justification::centredLeft, juce::Colour (0xff2c5474), labelFont()),
      gateSlider ("Gate", state, &state.pattern->globalGate, 0, 100),
      swingSlider ("Swing", state, &state.pattern->globalSwing, 0, 100),
      velocitySlider ("Velocity", state, nullptr, 0, 127),
      dynamicsSlider (state),
      bypassButton (state),
      internalButton (edition.hasSoundControls && ! edition.internalSourceButton.isEmpty() ? std::make_unique<InternalButton> (state)
                                                                                           : nullptr),
      retryButton (state),
      captureButton (state)
{
    setName ("SequenceSettingsTab");
    retryButton.setHelpText ("^1Retry^2: throws the captured MIDI file away, so that a new capture can start.");

    // Reacts to the retry button, which raises this counter after deleting the file. The direct
    // call that follows sets up the first state.
    captureWatcher = std::make_unique<ValueWatcher<std::atomic<int>>> (state.captureWrittenCounter, [this] (const int&) { updateCaptureState(); });
    updateCaptureState();
    themeWatcher = std::make_unique<ValueWatcher<int>> (state.theme, [this] (const int&) { applyTheme(); });
    applyTheme();
    // Switching the bypass changes the title opacity, the enabled state of the controls and the
    // look of the capture row, so all three are refreshed.
    bypassWatcher = std::make_unique<ParameterWatcher> (bypassOf (state), [this]
    {
        applyTheme();
        refreshState();
        updateCaptureState();
    }, false);

    // The order decides what lies on top: retryButton comes after captureButton because it covers
    // that button's right end and has to get the press first.
    addControlsInOrder (*this, sequencerTitle, shapeTitle, gateTitle, swingTitle, velocityTitle, dynamicsTitle,
                        gateSlider, swingSlider, velocitySlider, dynamicsSlider, captureButton, retryButton, bypassButton);
    if (internalButton != nullptr)
        addAndMakeVisible (*internalButton);

    // The bypass button is also left out of the list in refreshState. Were it disabled with the
    // rest, the bypass could not be switched off from here again.
    bypassButton.setEnabled (true);
    refreshState();
}

SequenceSettingsTab::~SequenceSettingsTab() = default;

bool SequenceSettingsTab::bypassed() const
{
    return bypassOf (editorState).getValue() >= 0.5f;
}

void SequenceSettingsTab::refreshState()
{
    const bool enabled = ! bypassed();
    // The enabled state has to be set before the label colours are updated below, since
    // updateLabelColour reads isEnabled to choose the opacity.
    for (auto* c : std::initializer_list<juce::Component*> { &velocitySlider, &gateSlider, &swingSlider, &retryButton,
                                                             &captureButton, &dynamicsSlider })
        c->setEnabled (enabled);
    for (auto* slider : { &velocitySlider, &gateSlider, &swingSlider })
    {
        slider->repaint();
        slider->updateLabelColour();
    }
    captureButton.repaint();
    dynamicsSlider.repaint();
    dynamicsSlider.updateLabelColour();
}

void SequenceSettingsTab::applyTheme()
{
    const int theme = editorState.theme;
    const auto alpha = (juce::uint8) (bypassed() ? 128 : 255);

    const auto rowColour = ThemeColours::byThemeOr (theme, 0xff2c5474, 0xffb7c1eb, 0xffff9e6a, juce::Colour (0u));
    // For a theme outside 1 to 3 the row colour is fully transparent. Giving it an alpha of 128 or
    // 255 would turn it into visible black, so it is used unchanged.
    for (auto* title : rowTitles)
        title->setTextColour (theme >= 1 && theme <= 3 ? rowColour.withAlpha (alpha) : rowColour);

    if (theme == 1)
        sequencerTitle.setTextColour (juce::Colour (0xff024176).withAlpha (alpha));
    else if (theme == 2 || theme == 3)
        sequencerTitle.setTextColour (juce::Colour (0xfffdff93).withAlpha (alpha));

    shapeTitle.setTextColour (ThemeColours::inactiveTabTitle (theme, shapeTitle.getTextColour()));
}

void SequenceSettingsTab::refreshAll()
{
    refreshState();
    applyTheme();
    updateCaptureState();
}

void SequenceSettingsTab::showStoredValues()
{
    // Only reads the values and redraws them, so nothing is applied to the steps and no gesture
    // begins.
    for (auto* slider : { &gateSlider, &swingSlider, &velocitySlider })
        slider->updateLabel();
    dynamicsSlider.showStoredValue();
}

void SequenceSettingsTab::updateCaptureState()
{
    captureButton.refresh();
    retryButton.repaint();
}

int SequenceSettingsTab::stepToOpen (const EditorState& state)
{
    // The step being played comes first, if it is a valid index. Otherwise the first step with a
    // shape above 0 is taken: with nothing playing and shapes 0, 0, 3 the result is 2. When no
    // step has a shape, -1 tells the caller to open none.
    const int playing = state.model->currentStep.load();
    if (juce::isPositiveAndBelow (playing, SequenceState::numSteps))
        return playing;
    const auto& steps = state.pattern->steps;
    for (int i = 0; i < (int) steps.size(); ++i)
        if (steps[(size_t) i].shapeValue > 0)
            return i;
    return -1;
}

void SequenceSettingsTab::mouseDown (const juce::MouseEvent& e)
{
    if (editorState.pattern->selectedStep != -1)
        return;
    // Converts the press to the 179 x 192 units that paint uses, so the title area below holds at
    // any size. In a tab 358 pixels wide, x = 200 becomes 100.
    const float x = e.position.x / (float) getWidth() * 179.0f, y = e.position.y / (float) getHeight() * 192.0f;
    if (! (x > 42.0f && x < 150.0f && y > 11.0f && y < 31.0f))
        return;
    const int step = stepToOpen (editorState);
    if (step < 0)
        return;
    PatternEdits::editAndPublish (editorState, [step] (SequenceState& pattern) { pattern.selectedStep = step; });
    // The counterpart of InternalButton::showSamplerPage, which sets this flag when it drops a
    // selected step.
    editorState.model->sequenceTabShown.exchange (false);
}

void SequenceSettingsTab::paint (juce::Graphics& g)
{
    const int theme = editorState.theme;
    if (theme < 1 || theme > 3)
        return;
    const float W = (float) getWidth(), H = (float) getHeight(), e = W / 179.0f;
    const float corner = 20.0f / 192.0f * H;
    const auto unit = [W, H] (float x, float y, float w, float h)
    {
        return juce::Rectangle<float> (x / 179.0f * W, y / 192.0f * H, w / 179.0f * W, h / 192.0f * H);
    };

    // Border.
    g.setColour (ThemeColours::byThemeOr (theme, 0xffa3d7fb, 0xff535b77, 0xff92401a));
    // The line is 2e wide around a path inset by e / 2, so it covers the edge up to 1.5e. The
    // body, inset by e, is painted over its inner part and leaves a border of e.
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (e / 2.0f), corner, 2.0f * e);

    // Body.
    const auto body = getLocalBounds().toFloat().reduced (e);
    if (theme == 1)
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffe6eda6), 0.0f, juce::Colour (0xff99d5af), H));
    else if (theme == 2)
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff384154), 0.0f, juce::Colour (0xff465169), H));
    else
        g.setColour (juce::Colour (0xff010101));
    // The body's radius is smaller by its inset, so its corners run parallel to the border's. It
    // cannot go below zero in a very small tab.
    g.fillRoundedRectangle (body, juce::jmax (0.0f, corner - e));

    // Header strip and the highlight behind the active "SEQUENCER".
    g.setColour (ThemeColours::byThemeOr (theme, 0xff9dd5ae, 0xff525b78, 0xffc07b4a));
    g.fillRoundedRectangle (unit (11, 11, 158, 20), 10.0f / 179.0f * W);
    g.setColour (theme == 3 ? juce::Colour (0xff54240d).withAlpha ((juce::uint8) 76)
                            : juce::Colour (theme == 1 ? 0xff7ea88b : 0xff8b92ae).withAlpha ((juce::uint8) 71));
    // Subtracting the strip's left edge of 11 makes the highlight end exactly at tabHeaderSplit.
    g.fillRoundedRectangle (unit (11, 11, Layout::tabHeaderSplit - 11.0f, 20), 11.0f / 179.0f * W);
}

void SequenceSettingsTab::resized()
{
    const auto& tab = Layout::settingsTab;
    tab.setBoundsScaled (bypassButton, 14, 15.1f, 12, 12);
    Layout::placeTabTitles (sequencerTitle, shapeTitle);
    if (internalButton != nullptr)
    {
        const auto r = edition.internalSourceButton;
        tab.setBoundsScaled (*internalButton, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }
    // The rows repeat every 29 units. Each title overlaps the upper part of its slider: this one
    // ends at 51, while the velocity track starts at 42 + 16 = 58.
    tab.setBoundsScaled (velocityTitle, 20, 39.5f, 80, 11.5f);
    tab.setBoundsScaled (velocitySlider, 20, 42, 140, 23);
    tab.setBoundsScaled (gateTitle, 20, 68.5f, 80, 11.5f);
    tab.setBoundsScaled (gateSlider, 20, 71, 140, 23);
    tab.setBoundsScaled (swingTitle, 20, 97.5f, 80, 11.5f);
    tab.setBoundsScaled (swingSlider, 20, 100, 140, 23);
    tab.setBoundsScaled (dynamicsTitle, 20, 126.5f, 80, 11.5f);
    tab.setBoundsScaled (dynamicsSlider, 20, 129, 140, 23);
    tab.setBoundsScaled (captureButton, 20, 160, 140, 21);
    // Covers the last 27 units of the capture button, which spans 20 to 160. While no capture file
    // exists, its hitTest lets presses through to that button.
    tab.setBoundsScaled (retryButton, 133, 160, 27, 21);
}
