/*
 * Turns the time signature's numerator into a grid of step cells, and presses and keys into
 * changes of the shared EditorState. Selection and step content live in editorState.pattern,
 * written under the channel's writer lock in select or through PatternEdits. Work is handed on by
 * counters: an edit raises one, and the watchers of that counter react. A rebuild destroys and
 * remakes all the cells, so a StepComp pointer must not be kept across one.
 */
#include "editor/grid/StepsHolder.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/ScaledLayout.h"
#include "editor/grid/StepGridRules.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"

StepsHolder::StepsHolder (EditorState& state)
    : editorState (state),
      rebuildWatcher (state.stepsRebuildCounter, [this] (const int&)
      {
          // New cells start with empty bounds and the grid's own size has not changed, so JUCE
          // calls no resized by itself; without the explicit call they would stay invisible.
          rebuild();
          resized();
      }),
      diceWatcher (state.diceRollCounter, [this] (const int&)
      {
          if (editorState.pattern->randomiserType == "Synth")
              applySynthRandomiser();
      }),
      editedWatcher (state.editedStepCounter, [this] (const int&)
      {
          if (auto* cell = getCell (editorState.editedStep))
              cell->repaint();
      }),
      numeratorWatcher (state.model->timeSigNumerator, [this] (const int&)
      {
          rebuild();
          resized();
      })
{
    setName ("StepsHolder");
    rebuild();
    setWantsKeyboardFocus (true);
}

StepsHolder::~StepsHolder() = default;

void StepsHolder::rebuild()
{
    cells.clear();
    const int count = StepGridRules::cellCount (editorState.model->timeSigNumerator.load());
    for (int i = 0; i < count; ++i)
    {
        cells.push_back (std::make_unique<StepComp> (editorState, i));
        addAndMakeVisible (*cells.back());
    }
}

void StepsHolder::resized()
{
    const int n = editorState.model->timeSigNumerator.load();
    for (size_t i = 0; i < cells.size(); ++i)
        if (const auto at = StepGridRules::cellPosition ((int) i, n))
            Layout::stepRow.setBoundsScaled (*cells[i], at->x, at->y, 92.0f, 92.0f);
}

void StepsHolder::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        PatternEdits::dropStepSelection (editorState);
    repaint();
}

//==============================================================================
void StepsHolder::select (int index)
{
    auto& model = *editorState.model;
    bool first = false;
    {
        // The old selection is read before it is overwritten, both under one lock; the lock is let
        // go before the flag and the repaint.
        const SequenceStateChannel::ScopedWrite writing (model.channel.getWriterLock());
        first = editorState.pattern->selectedStep == -1;
        editorState.pattern->selectedStep = index;
    }
    if (first)
        model.sequenceTabShown.exchange (false);
    repaint();
}

void StepsHolder::stepSelection (bool forward)
{
    const auto& pattern = *editorState.pattern;
    const int selected = pattern.selectedStep;
    // With nothing selected, either arrow picks step 0, without the test for active hits made
    // below.
    if (selected < 0)
    {
        select (0);
        return;
    }

    // noOfBarsIdx counts from 0: index 1 with a numerator of 4 gives (1 + 1) * 4 = 8 steps to
    // walk.
    const int total = juce::jlimit (1, SequenceState::numSteps, (pattern.noOfBarsIdx + 1) * editorState.model->timeSigNumerator.load());
    // One full cycle at most: with no active step holding hits the selection stays.
    int i = selected;
    for (int visits = 0; visits < SequenceState::numSteps + total; ++visits)
    {
        if (forward)
            i = i + 1 < total ? i + 1 : 0;
        else
            i = i - 1 < 0 ? total - 1 : i - 1;

        // The selection can lie past the walked steps. With total 8 and step 12 selected, forward
        // wraps straight to 0, while backward passes 11 to 8, rejected here, before 7 is tried;
        // that detour is why the loop bound adds numSteps to total.
        if (i < total && pattern.steps[(size_t) i].shapeValue >= 1)
        {
            if (i != selected)
                select (i);
            return;
        }
    }
}

void StepsHolder::toggleRest (int hit)
{
    // Only hits the step has can be toggled: at shapeValue 3, hits 0 to 2 pass and digit 4 (hit 3)
    // does nothing.
    const int selected = editorState.pattern->selectedStep;
    if (! juce::isPositiveAndBelow (selected, SequenceState::numSteps)
        || hit >= editorState.pattern->steps[(size_t) selected].shapeValue)
        return;

    PatternEdits::editStep (editorState, selected, [hit] (StepSettings& step)
    {
        auto& length = step.lengthVec[(size_t) hit];
        length = length == 1 ? 0 : 1;
    });
    ++editorState.editCounter;
    ++editorState.shapeChangedCounter;
}

// Every path returns true, so no key press is passed on to a parent component.
bool StepsHolder::keyPressed (const juce::KeyPress& key)
{
    // The description includes modifiers, so a digit pressed with Ctrl held does not match the
    // plain digits compared below.
    const auto text = key.getTextDescription();
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
    {
        if (PatternEdits::dropStepSelection (editorState))
            repaint();
        return true;
    }
    if (text.equalsIgnoreCase ("Ctrl + Z"))
    {
        ++editorState.undoRequests;
        return true;
    }
    if (text.equalsIgnoreCase ("Ctrl + Y"))
    {
        ++editorState.redoRequests;
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        stepSelection (code == juce::KeyPress::rightKey);
        return true;
    }

    const int selected = editorState.pattern->selectedStep;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // A selection left over from a signature with more cells names no cell: nothing happens.
        if (auto* cell = selected >= 0 ? getCell (selected) : nullptr)
        {
            if (code == juce::KeyPress::upKey)
                cell->increaseShape();
            else
                cell->decreaseShape();
            ++editorState.shapeChangedCounter;
        }
        return true;
    }

    for (int digit = 1; digit <= StepSettings::maxHits; ++digit)
        if (text == juce::String (digit))
        {
            if (selected >= 0)
                toggleRest (digit - 1);
            return true;
        }

    return true;
}

//==============================================================================
void StepsHolder::applySynthRandomiser()
{
    // Every step is rewritten; the page rebuild that follows takes the undo snapshot.
    editorState.beforePatternReplaced();
    PatternEdits::editSteps (editorState, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, [this] (SequenceState& pattern)
    {
        editorState.generateSequence();
        // New content at dynamics 0: each hit's dynamics side follows its accents.
        pattern.updateAllAccents();
        // Runs after updateAllAccents, or the sides would be taken from the previous accents.
        for (auto& step : pattern.steps)
            step.takeDynamicsSidesFromAccents();
        pattern.dynamics = 0;
    }, { true, false });
    // Raised last, when the pattern is complete: the help bar watches it too and recolours its
    // tempo choices.
    ++editorState.patternReplacedCounter;
}
