/*
 * Keeps a three-item selector and the play-mode parameter in agreement in both directions. An
 * arrow press or a choice from the list changes only the selection; the asynchronous change notice
 * then runs applySelection(), which writes the parameter. The other way round, the watchers
 * rebuild the list from the parameter, and the notice this causes stops in applySelection()
 * because both indices are equal. Item order must match the parameter's indices, since one is used
 * directly as the other.
 */
#include "editor/topbar/ModeToggle.h"
#include "editor/shell/SelectorLook.h"
#include "base/ui/PluginLnF.h"
#include "engine/ProcessorModel.h"

namespace
{
    // Arrow outlines in the framework's path-text form; each is stretched onto its box.
    const char* const leftArrowPath = "m 8 0 l 8 8 l 0 4 z";
    const char* const rightArrowPath = "m 0 0 l 8 4 l 0 8 z";

    const char* const dawHelp = "^1Mode: DAW^2 - the pattern plays in the host's tempo, keeps its time across presses and starts from its first step when the host's transport starts.";
    const char* const shapeHoldHelp = "^1Mode: SHAPE HOLD^2 - the step's shape keeps playing while the keys are held.";
}

// Each arrow lies inside its own press zone: here the left one spans 8 to 16 with its zone ending
// at 17, and the right one 81 to 89 with its zone starting at 79.
const ModeToggle::Geometry ModeToggle::instrumentGeometry { 96.0f, 17.0f, 79.0f, 8.0f, 81.0f, 8.0f };
const ModeToggle::Geometry ModeToggle::midiEffectGeometry { 132.0f, 24.0f, 108.0f, 14.0f, 110.0f, 8.0f };

const juce::StringArray& ModeToggle::getModeNames()
{
    static const juce::StringArray names { "DAW", "PERFORM", "SHAPE HOLD" };
    return names;
}

ModeToggle::ModeToggle (EditorState& state, const Geometry& geometryToUse)
    : editorState (state),
      geometry (geometryToUse),
      patternReplacedWatcher (state.patternReplacedCounter, [this] (const auto&) { refreshItems(); repaint(); }),
      modeWatcher (*state.model->parameters.mode.get(), [this] { refreshItems(); repaint(); }, false),
      leftArrow (SelectorLook::pathFromText (leftArrowPath)),
      rightArrow (SelectorLook::pathFromText (rightArrowPath))
{
    setWantsKeyboardFocus (false);
    refreshItems();
    updateHelpText();
    // The notice queued by refreshItems() arrives after construction, so it does reach this
    // callback and finds nothing to change.
    onChange = [this] { applySelection(); };
}

ModeToggle::~ModeToggle()
{
    onChange = nullptr;
    stopTimer();
}

int ModeToggle::currentModeIndex() const
{
    return editorState.model->parameters.mode->getIndex();
}

void ModeToggle::refreshItems()
{
    clear (juce::sendNotificationAsync);
    const auto& names = getModeNames();
    for (int i = 0; i < names.size(); ++i)
        addItem (names[i], i + 1);
    // Clearing and selecting share one pending notice, so applySelection() sees the restored
    // selection, not the emptied box.
    setSelectedItemIndex (currentModeIndex(), juce::sendNotificationAsync);
}

void ModeToggle::updateHelpText()
{
    const int index = currentModeIndex();
    if (index == dawMode)
        setHelpText (dawHelp);
    else if (index == shapeHoldMode)
        setHelpText (shapeHoldHelp);
}

void ModeToggle::applySelection()
{
    const int selected = getSelectedItemIndex();
    if (selected < 0 || selected == currentModeIndex())
        return;

    auto& holder = editorState.model->parameters.mode;
    holder->beginChangeGesture();
    // Opening the gesture calls the parameter's listeners at once, so the value is read again
    // before it is set; the gesture is closed in either case.
    if (selected != currentModeIndex())
        holder.set (selected);
    holder->endChangeGesture();

    // Reached only when the selection differed from the parameter, so a mere refresh leaves the
    // current step alone.
    editorState.model->currentStep.store (-1);
    updateHelpText();
}

void ModeToggle::stepMode (int delta)
{
    const int count = getNumItems();
    if (count == 0)
        return;

    const int index = getSelectedItemIndex();
    int target;
    if (index < 0)
        target = delta < 0 ? count - 1 : 0;
    else
        target = (index + delta + count) % count;

    setSelectedId (target + 1, juce::sendNotificationAsync);
}

void ModeToggle::mouseDown (const juce::MouseEvent& e)
{
    const float w = (float) getWidth();
    const float x = (float) e.getMouseDownX();
    const float previousEnd = geometry.previousZoneEnd / geometry.referenceWidth * w;
    const float nextStart = geometry.nextZoneStart / geometry.referenceWidth * w;

    if (x > previousEnd && x < nextStart)
    {
        juce::ComboBox::mouseDown (e);
        return;
    }

    if (x <= previousEnd)
    {
        stepMode (-1);
        arrowFlash = 1;
    }
    else
    {
        stepMode (1);
        arrowFlash = 2;
    }

    repaint();
    // A second press within the 100 ms restarts the countdown; timerCallback() stops the timer
    // itself, so each flash ends once.
    startTimer (100);
}

void ModeToggle::timerCallback()
{
    arrowFlash = 0;
    repaint();
    stopTimer();
}

void ModeToggle::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float u = w / geometry.referenceWidth;

    SelectorLook::paintFrameAndBody (g, *this, u, 1.5f);
    // The name keeps clear of the arrows: centred between the two arrow zones, which lie
    // symmetrically, so the centre is the control's.
    const auto nameArea = juce::Rectangle<float> ((geometry.previousZoneEnd + 2.0f) * u, 0.0f,
                                                  (geometry.nextZoneStart - geometry.previousZoneEnd - 4.0f) * u, h);
    // At the reference width of 96 the name area runs from 19 to 77, centre 48; at 132 it runs
    // from 26 to 106, centre 66.
    SelectorLook::paintText (g, *this, 0.4375f * h, nameArea.toNearestInt());

    const auto lit = findColour (QM::PluginLnF::selectorHighlightColourId);
    const auto plain = findColour (QM::PluginLnF::selectorTextColourId);
    const float arrowY = 17.0f * h / 48.0f;

    g.setColour (arrowFlash == 1 ? lit : plain);
    SelectorLook::fillPathInto (g, leftArrow, { geometry.leftArrowX * u, arrowY, geometry.arrowWidth * u, h / 3.0f });
    g.setColour (arrowFlash == 2 ? lit : plain);
    SelectorLook::fillPathInto (g, rightArrow, { geometry.rightArrowX * u, arrowY, geometry.arrowWidth * u, h / 3.0f });
}
