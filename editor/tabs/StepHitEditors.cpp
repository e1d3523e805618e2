/*
 * Turns mouse and wheel input over a row of bars into gate or velocity edits of one step, and
 * draws those bars. The mouse handlers record the buttons and wheel direction in member flags,
 * round the pointer to whole pixels and call editAt, which finds the bar, works out a value with
 * the static rules and stores it through PatternEdits::editStep. Releases and wheel events start a
 * timer whose callback settles the gesture; a new press or wheel event stops it first, so input
 * that follows within the delay joins the same gesture. Hit testing and painting use the same
 * 12-in-140 bar proportions and must change together.
 */
#include "editor/tabs/StepHitEditors.h"
#include "editor/shell/ThemeColours.h"
#include "editor/grid/PatternEdits.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"
#include "base/ui/PathStretch.h"

namespace
{
using namespace ThemeColours;
// One bar: straight sides, a rounded top, stretched onto each bar's rectangle.
const char* const barPathData = "M 0 3 Q 0 0 3 0 L 9 0 Q 12 0 12 3 L 12 40 L 0 40 Z";

constexpr int gestureSettleMs = 700;


/** The gap between the 12-wide bars of the 140-wide design. */
float designGap (int hits) { return (140.0f - 12.0f * (float) hits) / (float) (hits + 1); }
}

// An out-of-range selection gives stepIndex -1 and hitCount 0, which leaves the editor blank and
// without effect. hitCount is computed from stepIndex, so stepIndex must stay declared first in
// the class. Both are const: a different step or number of hits needs a new editor.
HitBarEditor::HitBarEditor (EditorState& state, Kind kindToUse)
    : editorState (state),
      kind (kindToUse),
      stepIndex (juce::isPositiveAndBelow (state.pattern->selectedStep, SequenceState::numSteps) ? state.pattern->selectedStep : -1),
      hitCount (stepIndex >= 0 ? juce::jlimit (0, StepSettings::maxHits, state.pattern->steps[(size_t) stepIndex].shapeValue) : 0),
      barPath (juce::Drawable::parseSVGPath (barPathData))
{
    setName (kind == Kind::gate ? "NoteGateSettings" : "StepVelocitySettings");
    setHelpText (kind == Kind::gate
                     ? "NOTE LENGTH: drag a bar to set how long the hit sounds, wheel for fine steps, "
                       "Ctrl-click for 50 %, right-click mutes or unmutes the hit."
                     : "NOTE VELOCITY: drag a bar to set how hard the hit plays, wheel for fine steps, "
                       "Ctrl-click for 75, right-click mutes or unmutes the hit.");
}

HitBarEditor::~HitBarEditor()
{
    // A gesture that ends with the editor still gets its undo entry (unless undo, redo or
    // another edit has recorded it already).
    editorState.settleGesture (this);
}

const StepSettings* HitBarEditor::step() const
{
    // Looked up through editorState.pattern on each call, so no step reference outlives a change
    // of pattern. Null means no step was bound.
    return stepIndex >= 0 ? &editorState.pattern->steps[(size_t) stepIndex] : nullptr;
}

//==============================================================================
int HitBarEditor::barAt (float x, float width, int hits)
{
    if (hits < 1 || width <= 0.0f)
        return -1;
    // Bar width and gap scale with the editor. At width 140 with 4 hits, c is 12 and d is (140 -
    // 48) / 5 = 18.4, so bar 0 spans 18.4 to 30.4 and bar 1 starts at 48.8.
    const float c = width * 12.0f / 140.0f;
    const float d = (width - (float) hits * c) / (float) (hits + 1);
    for (int i = 0; i < hits; ++i)
    {
        const float left = d + (float) i * (d + c);
        if (left < x && x < left + c)
            return i;
    }
    return -1;
}

juce::Rectangle<float> HitBarEditor::barArea (int hit, int hits, float width, float height, float fraction)
{
    const float c = width * 12.0f / 140.0f;
    const float d = (width - (float) hits * c) / (float) (hits + 1);
    const float o = fraction * height;
    // Bars stand on the bottom edge and grow upwards: a fraction of 0.5 in a height of 40 gives a
    // top of 20 and a height of 20.
    return { d + (float) hit * (d + c), height - o, c, o };
}

int HitBarEditor::gateFromPress (int y, int height, bool ctrl)
{
    if (ctrl)
        return StepSettings::defaultGate;
    if (height <= 0)
        return 5;
    // y counts down from the top, so the distance to the bottom is the value: height 40 and y 10
    // give 75, y 13 gives 67.5 and rounds to 68. A drag may leave the editor, and the limits then
    // hold it: y -5 gives 113, stored as 100.
    const float v = std::round ((float) (height - y) * 100.0f / (float) height);
    return (int) juce::jlimit (5.0f, 100.0f, v);
}

int HitBarEditor::velocityFromPress (int y, int height, bool ctrl)
{
    if (ctrl)
        return StepSettings::defaultVelocity;
    if (height <= 0)
        return 5;
    // At height 40, y 10 gives 95.25, stored as 95.
    const int v = (int) ((float) (height - y) * 127.0f / (float) height); // toward zero
    return juce::jlimit (5, 127, v);
}

std::optional<int> HitBarEditor::gateAfterWheel (int g, bool up)
{
    // A stored gate outside 5..100 counts as the nearest limit before the notch is applied: 3 goes
    // up to 6, and 120 goes down to 99.
    if (up && g < 100)
        return g < 5 ? 6 : g + 1;
    if (! up && g > 5)
        return g > 100 ? 99 : g - 1;
    return std::nullopt;
}

std::optional<int> HitBarEditor::velocityAfterWheel (const StepSettings& s, int hit, bool up)
{
    // The stored velocity decides whether a notch is allowed, but the new value is counted from
    // getVelocity. With 100 stored and 110 returned by getVelocity, a notch up gives 111.
    const int stored = s.velocityVec[(size_t) hit];
    if (up && stored < 127)
        return s.getVelocity (hit) + 1;
    if (! up && stored > 5)
        return s.getVelocity (hit) - 1;
    return std::nullopt;
}

int HitBarEditor::shownValueOf (Kind k, const StepSettings& s, int hit)
{
    return k == Kind::gate ? s.getGate (hit) : s.getVelocity (hit);
}

juce::Point<float> HitBarEditor::hintPosition (Kind k, int hit, int hits, int value)
{
    // Results are in design units, not pixels. For hit 1 of 4 at gate 50, the gap is 18.4, so x is
    // 30.4 + 18.4 + 6 = 54.8 and y is 40 - 20 - 7 = 13. A full bar gives y -7, above the editor.
    const float c = designGap (hits);
    const float x = (c + 12.0f) * (float) hit + c + 6.0f;
    const float y = k == Kind::gate ? 40.0f - (float) value * 0.4f - 7.0f : 40.0f - (float) value * 40.0f / 127.0f - 7.0f;
    return { x, y };
}

void NoteGateSettings::propagateAlongTies (StepSettings& s, int hit, int value)
{
    // tieVec[n] equal to 1 joins hits n and n + 1. The first loop walks left and the second right,
    // each stopping at the first missing tie. With ties 1, 1, 0 and hit 1, hits 0 and 2 take the
    // value and hit 3 keeps its own. The caller stores the value of the hit itself.
    const int ties = (int) s.tieVec.size();
    for (int j = hit; j > 0 && j - 1 < ties && s.tieVec[(size_t) (j - 1)] == 1; --j)
        s.gateVec[(size_t) (j - 1)] = value;
    for (int k = hit; k >= 0 && k < ties && k + 1 < (int) s.gateVec.size() && s.tieVec[(size_t) k] == 1; ++k)
        s.gateVec[(size_t) (k + 1)] = value;
}

//==============================================================================
void HitBarEditor::showHint (int hit)
{
    // Needs a bound step and a valid hit, as the pointer is used unchecked; callers come here only
    // with a hit found by barAt. They also advance hintCounter themselves.
    const auto* s = step();
    const int value = shownValueOf (kind, *s, hit);
    const auto at = hintPosition (kind, hit, hitCount, value);
    editorState.shownValue = value;
    editorState.valueShown = true;
    editorState.shownValueX = (int) at.x;
    editorState.shownValueY = at.y;
}

void HitBarEditor::editAt (int x, int y)
{
    // Cleared first, so a press in a gap, a mute or an edit attempt on a rest leaves no tip; only
    // the value branch below shows it again.
    editorState.valueShown = false;
    // The bar is found anew for each event, so one drag can cross several bars and set each one it
    // passes over.
    const int hit = step() != nullptr ? barAt ((float) x, (float) getWidth(), hitCount) : -1;
    if (hit < 0 || ! (wheelMode || rightButtonPress))
        draggedHit = -1;

    if (hit >= 0)
    {
        const bool gate = kind == Kind::gate;
        const auto i = (size_t) hit;
        if (rightButtonPress)
        {
            // Muting or unmuting a hit; the gate editor also unties it from both neighbours.
            PatternEdits::editStep (editorState, stepIndex, [&] (StepSettings& s)
            {
                // Length 0 marks a rest. Unmuting stores 1, whatever the length was before.
                s.lengthVec[i] = s.lengthVec[i] == 0 ? 1 : 0;
                if (gate)
                {
                    // Hit 2 is tied to its neighbours by entries 1 and 2. Both are cleared on
                    // muting and on unmuting alike.
                    if (hit > 0)
                        s.tieVec[i - 1] = 0;
                    if (hit < (int) s.tieVec.size())
                        s.tieVec[i] = 0;
                }
            }, PatternEdits::gestureEdit (this));
            repaint();
        }
        else if (step()->lengthVec[i] != 0) // rests take no value from the left button or the wheel
        {
            std::optional<int> value;
            if (wheelMode)
            {
                value = gate ? gateAfterWheel (step()->gateVec[i], wheelUp) : velocityAfterWheel (*step(), hit, wheelUp);
            }
            else
            {
                draggedHit = hit;
                value = gate ? gateFromPress (y, getHeight(), ctrlPress) : velocityFromPress (y, getHeight(), ctrlPress);
            }

            // The accent threshold and accents are brought back to the new velocities
            // before the engine sees them, and before the tip shows the played value.
            PatternEdits::editStep (editorState, stepIndex, [&] (StepSettings& s)
            {
                // At a wheel limit there is nothing to store, yet the tip is still shown
                // afterwards.
                if (! value.has_value())
                    return;
                if (gate)
                {
                    s.gateVec[i] = *value;
                    NoteGateSettings::propagateAlongTies (s, hit, *value);
                }
                else
                {
                    s.velocityVec[i] = *value;
                    // While the dynamics is 0 the velocities are the step's own: the way
                    // the dynamics moves each hit follows the accents they now make.
                    if (editorState.pattern->dynamics == 0)
                    {
                        s.updateAccentThreshold();
                        s.updateAccents();
                        s.takeDynamicsSidesFromAccents();
                    }
                }
            }, PatternEdits::gestureEdit (this));
            // Comes after the edit so that the tip reads the value from the changed step.
            showHint (hit);
            repaint();
        }
    }

    ++editorState.hintCounter;
}

//==============================================================================
void HitBarEditor::mouseDown (const juce::MouseEvent& e)
{
    // The flags must be set before editAt, which reads them. Ctrl is sampled only here, so a drag
    // begun with it gives the default to each sounding bar it crosses, whatever the height.
    interacting = true;
    rightButtonPress = e.mods.isRightButtonDown();
    ctrlPress = e.mods.isCtrlDown();
    stopTimer();
    const auto p = e.position.roundToInt();
    editAt (p.x, p.y);
}

void HitBarEditor::mouseDrag (const juce::MouseEvent& e)
{
    // The right button toggles, so handling drag events too would flip the mute again with every
    // movement.
    if (rightButtonPress)
        return;
    const auto p = e.position.roundToInt();
    editAt (p.x, p.y);
}

void HitBarEditor::mouseUp (const juce::MouseEvent&)
{
    draggedHit = -1;
    rightButtonPress = false;
    ctrlPress = false;
    repaint();
    // interacting stays true until the timer fires, which keeps the guide lines visible for that
    // long after release.
    startTimer (gestureSettleMs);
}

void HitBarEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A sideways wheel has no up or down.
    if (rightButtonPress || wheel.deltaY == 0.0f)
        return;
    interacting = true;
    stopTimer();
    // Set only around this one editAt call; left on, later presses would be taken as wheel
    // notches. Only the sign of deltaY counts, so one event moves the value by one however large
    // the delta.
    wheelMode = true;
    wheelUp = wheel.deltaY > 0.0f;
    const auto p = e.position.roundToInt();
    editAt (p.x, p.y);
    wheelMode = false;
    startTimer (gestureSettleMs);
}

void HitBarEditor::mouseMove (const juce::MouseEvent& e)
{
    const int hit = step() != nullptr ? barAt ((float) e.position.roundToInt().x, (float) getWidth(), hitCount) : -1;
    if (hit >= 0)
        showHint (hit);
    else
        editorState.valueShown = false;
    ++editorState.hintCounter;
}

void HitBarEditor::mouseExit (const juce::MouseEvent&)
{
    // The tip names the bar under the pointer: leaving the bars (for a switch, the delay
    // slider or another child of the tab) takes it away.
    if (editorState.valueShown)
    {
        editorState.valueShown = false;
        ++editorState.hintCounter;
    }
}

void HitBarEditor::timerCallback()
{
    interacting = false;
    editorState.settleGesture (this);
    repaint();
    // A juce::Timer repeats until stopped; this one is meant to fire once per gesture.
    stopTimer();
}

//==============================================================================
void HitBarEditor::paint (juce::Graphics& g)
{
    const auto* s = step();
    if (s == nullptr || hitCount < 1)
        return;

    const float W = (float) getWidth(), H = (float) getHeight();
    const int theme = editorState.theme;
    const auto normal = byTheme (theme, 0xff2c5474, 0xff8b92ae, 0xffff9e6a);
    const auto highlight = byTheme (theme, 0xff659dc7, 0xfffdff93, 0xfffdff93);
    // The gate editor dims while the velocity area is active, the velocity editor while it is not.
    // Dimmed bars are drawn at 60 % alpha and show no drag highlight.
    const bool dimmed = (kind == Kind::gate) == editorState.velocityAreaActive;
    const auto box = barPath.getBounds();

    for (int i = 0; i < hitCount; ++i)
    {
        const float fraction = kind == Kind::gate ? (float) s->getGate (i) / 100.0f : (float) s->getVelocity (i) / 127.0f;
        const auto area = barArea (i, hitCount, W, H, fraction);

        if (normal.has_value())
        {
            if (dimmed)
                g.setColour (normal->withAlpha ((juce::uint8) 0x99));
            else
                g.setColour (i == draggedHit ? *highlight : *normal);
        }

        if (box.isEmpty() || area.getHeight() <= 0.0f)
            continue;
        const auto placed = QM::stretchOnto (box, area);
        if (s->lengthVec[(size_t) i] != 0)
        {
            if (! g.getClipBounds().isEmpty())
                g.fillPath (barPath, placed);
        }
        else
        {
            // Rests are drawn hollow. The path is transformed before it is stroked, so the line
            // keeps an even width of one design unit; a transform applied to the stroke would
            // stretch the line along with the bar.
            juce::Path outline (barPath);
            outline.applyTransform (placed);
            g.strokePath (outline, juce::PathStrokeType (W / 140.0f));
        }
    }
}

void HitBarEditor::paintOverChildren (juce::Graphics& g)
{
    if (! interacting || getWidth() <= 0)
        return;
    const int theme = editorState.theme;
    if (theme < 1 || theme > 3)
        return;
    const auto colour = theme == 1 ? juce::Colour (0xff2c5474).withAlpha ((juce::uint8) 28)
                                   : (theme == 2 ? juce::Colour (0xff8b92ae) : juce::Colour (0xffff9e6a)).withAlpha ((juce::uint8) 102);
    g.setColour (colour);
    // Marks half scale while a gesture is under way: gate 50, or a velocity between 63 and 64. The
    // velocity editor adds a line at the top, the level of 127.
    g.fillRect (0, getHeight() / 2, getWidth(), 1);
    if (kind == Kind::velocity)
        g.fillRect (0, 0, getWidth(), 1);
}
