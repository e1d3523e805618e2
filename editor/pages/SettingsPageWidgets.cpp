/*
 * Provides the settings page's working controls: a switch with a sliding knob, a round choice and
 * two steppers, handed over as a set of makers. The switch writes through a pointer to its
 * setting, while the choice reads its setting once and leaves the writing to the page. Both
 * steppers share a base that owns the field, the two press zones and the drawing; the derived
 * classes supply the value, its limits and the field's position. Values come back through watchers
 * that refresh the text, so the field follows the setting rather than the press.
 */
#include "editor/pages/SettingsPageWidgets.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/ScaledLayout.h"
#include "base/ui/FontManager.h"
#include "base/ui/PluginLnF.h"
#include <sstream>
#include "base/ui/PathStretch.h"

namespace
{
// A plus and a minus, each filling its own box; they are stretched onto their places.
const char* const increaseSymbolData = "M 2 0 L 4 0 L 4 2 L 6 2 L 6 4 L 4 4 L 4 6 L 2 6 L 2 4 L 0 4 L 0 2 L 2 2 Z";
const char* const decreaseSymbolData = "M 0 0 L 3 0 L 3 1 L 0 1 Z";

// Themes 1 to 3 have a colour of their own and other numbers get white. A stepper asks once, in
// its constructor, so its colours stay those of the theme it was built under.
juce::Colour stepperTextColour (int theme)
{
    switch (theme)
    {
        case 1: return juce::Colour (0xffc8e8ff);
        case 2: return juce::Colour (0xff9ca4c2);
        case 3: return juce::Colour (0xffff9e6a);
        default: return juce::Colours::white;
    }
}

}

//==============================================================================
AnimatedToggleButton::AnimatedToggleButton (EditorState& state, bool* targetToUse)
    : juce::Button ({}), editorState (state), target (targetToUse), knob (targetToUse)
{
    setClickingTogglesState (true);
    knob.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (knob);
    // Set without a notification, so that building the switch neither writes nor saves anything. A
    // null target reads as off.
    setToggleState (target != nullptr && *target, juce::dontSendNotification);
    // JUCE flips the toggle state before it calls onClick, so the state read here is already the
    // new one.
    onClick = [this]
    {
        if (target == nullptr)
            return;
        const bool on = getToggleState();
        // The write is passed in as the edit because the target may be a member of the pattern
        // itself, as followTransport is. Saving comes afterwards, so that the file gets the new
        // value.
        PatternEdits::editAndPublish (editorState, [this, on] (SequenceState&) { *target = on; });
        editorState.saveToFile();
        knob.repaint();
    };
}

AnimatedToggleButton::~AnimatedToggleButton()
{
    // False leaves the knob where it is instead of moving it to the end of its slide.
    animator.cancelAllAnimations (false);
}

// The inset is a fifteenth of the width. At 30 x 16 it is 2, the knob is 16 - 4 = 12 wide, and x
// is 2 when off and 30 - 16 + 2 = 16 when on, which leaves the same 2 at the right edge. A switch
// too flat for a knob gets size 0, not a negative one.
juce::Rectangle<int> AnimatedToggleButton::knobEndPosition (int width, int height, bool on)
{
    const float W = (float) width, H = (float) height;
    const float x = (on ? W - H : 0.0f) + W / 15.0f, y = W / 15.0f;
    const int size = juce::jmax (0, juce::roundToInt (H - 2.0f * W / 15.0f));
    return { juce::roundToInt (x), juce::roundToInt (y), size, size };
}

void AnimatedToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // At a width of 30 the outline is 1 thick and the filled body starts 2 in, the same inset the
    // knob uses.
    const float outer = W / 30.0f, inner = W / 15.0f;

    g.setColour (findColour (QM::PluginLnF::controlOutlineColourId));
    g.drawRoundedRectangle (juce::Rectangle<float> (outer, outer, W - 2.0f * outer, H - 2.0f * outer), W / 6.0f, W / 30.0f);
    g.setColour (findColour (getToggleState() ? QM::PluginLnF::toggleOnColourId : QM::PluginLnF::toggleOffColourId));
    g.fillRoundedRectangle (juce::Rectangle<float> (inner, inner, W - 2.0f * inner, H - 2.0f * inner), 2.0f * W / 15.0f);

    // The knob slides to the side the state asks for (an animation under way is left to run).
    const auto end = knobEndPosition (getWidth(), getHeight(), getToggleState());
    // Starting the slide from the painting means that a state set by code moves the knob as a
    // click does. The second test looks at where a running slide is heading; without it each
    // repaint on the way would start a new slide.
    if (knob.getBounds() != end && animator.getComponentDestination (&knob) != end)
        animator.animateComponent (&knob, end, 1.0f, slideMilliseconds, false, 0.5, 0.5);
}

void AnimatedToggleButton::resized()
{
    // A slide under way still aims at the place for the old size, so it is dropped and the knob
    // put straight where it belongs.
    animator.cancelAnimation (&knob, false);
    knob.setBounds (knobEndPosition (getWidth(), getHeight(), getToggleState()));
}

//==============================================================================
RadioButton::RadioButton (int valueToUse, int* targetToUse) : juce::Button ({}), value (valueToUse), target (targetToUse)
{
    setClickingTogglesState (true);
    if (target != nullptr && *target == value)
        setToggleState (true, juce::dontSendNotification);
}

void RadioButton::paintButton (juce::Graphics& g, bool, bool)
{
    const float w = (float) getWidth();
    const bool on = getToggleState();
    g.setColour (findColour (on ? QM::PluginLnF::radioOnColourId : QM::PluginLnF::radioOffColourId)
                     .withMultipliedAlpha (getClickingTogglesState() ? 1.0f : 0.5f));
    // Everything goes by the width, so the bounds should be square. At 18 wide the ring's outer
    // edge runs from 0 to 16.2, and the dot is 7.2 wide around the same centre, 8.1.
    g.drawEllipse (0.05f * w, 0.05f * w, 0.8f * w, 0.8f * w, 0.1f * w);
    if (on)
        g.fillEllipse (0.25f * w, 0.25f * w, 0.4f * w, 0.4f * w);
}

//==============================================================================
StepperBase::StepperBase (EditorState& state, const juce::String& componentName)
    : editorState (state),
      field (0.8f, getNamedFont ("NimbusSanL-Regu.ttf", 15.0f), [] {}, [this]
      {
          parseText();
          giveAwayKeyboardFocus();
      }),
      decreaseZone ([this] { decrease(); }),
      increaseZone ([this] { increase(); }),
      increaseSymbol (juce::Drawable::parseSVGPath (increaseSymbolData)),
      decreaseSymbol (juce::Drawable::parseSVGPath (decreaseSymbolData))
{
    setName (componentName);
    addAndMakeVisible (field);
    addAndMakeVisible (decreaseZone);
    addAndMakeVisible (increaseZone);
    // Presses on the stepper itself fall through to the page, which commits typed text on them;
    // the zones and the field still take their own.
    setInterceptsMouseClicks (false, true);
    const auto colour = stepperTextColour (state.theme);
    setColour (juce::TextEditor::textColourId, colour);
    field.setColour (juce::TextEditor::textColourId, colour);
    // The colour set above applies to text entered later, so text already in the field is
    // recoloured here.
    field.applyColourToAllText (colour);
    field.setJustification (juce::Justification::centred);
}

std::optional<int> StepperBase::readNumber (const juce::String& text, const juce::String& accepted)
{
    // An empty text passes this test and reads as 0, "12 5" reads as 12 and "+-5" as 0. Checking
    // the range is left to the callers.
    if (! text.containsOnly (accepted))
        return std::nullopt;
    std::istringstream in (text.toStdString());
    int v = 0;
    in >> v; // on failure v is 0, on overflow the int's limit
    return v;
}

void StepperBase::showValueText (const juce::String& text)
{
    field.setKeptText (text);
    giveAwayKeyboardFocus();
    // The field's position depends on the value, so it is laid out again: going from 9 to 10 moves
    // the tempo field from 12 to 11.
    resized();
}

void StepperBase::resized()
{
    const auto& design = Layout::stepper;
    design.setBoundsScaled (decreaseZone, 0, 0, 8, 16);
    design.setBoundsScaled (increaseZone, 39, 0, 11, 16);
    if (const auto x = fieldX())
        design.setBoundsScaled (field, *x, 0, 29, 15);
}

void StepperBase::paint (juce::Graphics& g)
{
    // Across and down are scaled separately, since the page's slot for a stepper is 56 x 16 and
    // not 50 x 16.
    const float sx = (float) getWidth() / 50.0f, sy = (float) getHeight() / 16.0f;
    const auto unit = [sx, sy] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * sx, y * sy, w * sx, h * sy); };

    g.setColour (findColour (QM::PluginLnF::controlOutlineColourId));
    g.drawRoundedRectangle (unit (1, 1, 48, 14), 5.0f * sx, sx);
    g.setColour (findColour (QM::PluginLnF::toggleOnColourId));
    g.fillRoundedRectangle (unit (2, 2, 46, 12), 4.0f * sx);
    g.setColour (findColour (juce::TextEditor::textColourId));
    g.fillPath (decreaseSymbol, QM::stretchOnto (decreaseSymbol, unit (5, 7, 3, 1)));
    g.fillPath (increaseSymbol, QM::stretchOnto (increaseSymbol, unit (39, 5, 6, 6)));
}

//==============================================================================
TempoStepper::TempoStepper (EditorState& state)
    : StepperBase (state, "TempoStepper"),
      tempoWatcher (state.pattern->internalTempo, [this] (const double&) { refreshText(); }, true),
      sourceWatcher (state.pattern->tempoSource, [this] (const int&) { updateEditable(); })
{
    updateEditable();
}

bool TempoStepper::followsHost() const { return editorState.pattern->tempoSource == hostTempo; }

void TempoStepper::refreshText()
{
    // Only the display is rounded. A tempo of 120.4 shows 120, and one step up stores 121.4.
    showValueText (juce::String (juce::roundToInt (editorState.pattern->internalTempo)));
}

void TempoStepper::updateEditable()
{
    const bool host = followsHost();
    field.setReadOnly (host);
    field.setCaretVisible (! host);
    field.setSelectAllWhenFocused (! host);
}

std::optional<float> TempoStepper::fieldX() const
{
    const double tempo = editorState.pattern->internalTempo;
    const int shown = juce::roundToInt (tempo);
    // The rounded number decides, as it is what the field shows: 9.6 reads "10" and gets the
    // position for two digits.
    if (shown >= 1 && shown <= 9)
        return 12.0f;
    if (shown >= 10 && shown <= 960)
        return 11.0f;
    return std::nullopt;
}

void TempoStepper::stepTempo (double delta)
{
    const double tempo = editorState.pattern->internalTempo;
    const double limit = delta < 0.0 ? SequenceState::lowestInternalTempo : SequenceState::highestInternalTempo;
    // A press that can change nothing only gives the focus away and publishes no edit. The exact
    // comparison holds at the ends because the clamp below lands on the limit itself: 959.5 + 1
    // becomes 960.
    if (followsHost() || tempo == limit)
    {
        giveAwayKeyboardFocus();
        return;
    }
    const double next = juce::jlimit (SequenceState::lowestInternalTempo, SequenceState::highestInternalTempo, tempo + delta);
    PatternEdits::editAndPublish (editorState, [next] (SequenceState& pattern) { pattern.internalTempo = next; });
}

void TempoStepper::decrease() { stepTempo (-1.0); }
void TempoStepper::increase() { stepTempo (1.0); }

void TempoStepper::parseText()
{
    // An empty field reads as 0, which is below the lowest tempo, so the old tempo comes back.
    const auto number = readNumber (field.getText(), acceptedCharacters);
    if (! followsHost() && number.has_value() && *number >= SequenceState::lowestInternalTempo
        && *number <= SequenceState::highestInternalTempo)
    {
        const double tempo = (double) *number;
        PatternEdits::editAndPublish (editorState, [tempo] (SequenceState& pattern) { pattern.internalTempo = tempo; });
        refreshText(); // shows the number as the field always shows it ("0120" reads 120)
        return;
    }
    refreshText();
    PatternEdits::editAndPublish (editorState, [] (SequenceState&) {});
}

//==============================================================================
TransposeStepper::TransposeStepper (EditorState& state)
    : StepperBase (state, "TransposeStepper"),
      watcher (*state.model->parameters.globalTranspose.get(), [this] { refreshText(); }, true)
{
}

int TransposeStepper::value() const
{
    return editorState.model->parameters.globalTranspose->get();
}

void TransposeStepper::refreshText()
{
    showValueText (juce::String (value()));
}

std::optional<float> TransposeStepper::fieldX() const
{
    const int v = value();
    // Only a minus sign with a single digit moves the field left; -12, 0 and 7 all use 11.
    return v >= -9 && v <= -1 ? 10.0f : 11.0f;
}

void TransposeStepper::stepTranspose (int delta)
{
    const int current = value();
    if ((delta < 0 && current <= -24) || (delta > 0 && current >= 24))
    {
        giveAwayKeyboardFocus();
        return;
    }
    // The transpose is saved with the pattern preset: a change marks it modified and is an
    // undo entry.
    editorState.recordPendingEdits();
    auto& holder = editorState.model->parameters.globalTranspose;
    // The gesture marks the change for the host as one complete move of the parameter.
    holder->beginChangeGesture();
    holder.set (juce::jlimit (-24, 24, current + delta));
    holder->endChangeGesture();
    PatternEdits::markPatternModified (editorState);
    PatternEdits::editAndPublish (editorState, [] (SequenceState&) {});
    editorState.recordEdit();
}

void TransposeStepper::parseText()
{
    // An empty field is valid here: it reads as 0, which is in range, and so resets the transpose.
    // "+5" reads as 5.
    const auto number = readNumber (field.getText(), acceptedCharacters);
    if (number.has_value() && *number >= -24 && *number <= 24)
    {
        auto& holder = editorState.model->parameters.globalTranspose;
        // Compared before the set, since value() gives the new number afterwards. Typing the
        // number already in force adds no undo entry and does not mark the preset modified.
        const bool changes = *number != value();
        if (changes)
            editorState.recordPendingEdits();
        holder->beginChangeGesture();
        holder.set (*number);
        holder->endChangeGesture();
        if (changes)
        {
            PatternEdits::markPatternModified (editorState);
            editorState.recordEdit();
        }
        // Needed even when the parameter stays the same, so that "+05" typed over 5 is shown as 5
        // again.
        refreshText();
    }
    else
    {
        refreshText();
    }
    PatternEdits::editAndPublish (editorState, [] (SequenceState&) {});
}

//==============================================================================
SettingsWidgets makeSettingsPageWidgets()
{
    SettingsWidgets widgets;
    // The state is left unused because the page attaches the action that writes the setting.
    widgets.makeChoice = [] (EditorState&, int value, int* target) { return std::make_unique<RadioButton> (value, target); };
    widgets.makeSwitch = [] (EditorState& state, bool* target) { return std::make_unique<AnimatedToggleButton> (state, target); };
    widgets.makeTempoStepper = [] (EditorState& state) { return std::make_unique<TempoStepper> (state); };
    widgets.makeTransposeStepper = [] (EditorState& state) { return std::make_unique<TransposeStepper> (state); };
    widgets.commitStepperText = [] (juce::Component& stepper)
    {
        // The page knows its steppers only as components; one of another kind is left alone.
        if (auto* s = dynamic_cast<StepperBase*> (&stepper))
            s->parseText();
    };
    return widgets;
}
