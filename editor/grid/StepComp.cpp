/*
 * Shows one cell of the step grid and turns clicks, drags and drops on it into edits of the
 * working pattern that the cells share. With no notes held, such an edit is published at once; a
 * created, cleared or dropped step otherwise waits in the working pattern while a 100 ms timer
 * asks StepGridRules::mayCommit whether it may go out. The cell keeps its own shownShape, filled
 * and alpha, and updateImages must run after they change to bring picture and help text in line. A
 * drag between cells is coordinated through EditorState: the source sets pressedStep, the target
 * makes the edit, and the source reads its step again when stepDropCounter changes.
 */
#include "editor/grid/StepComp.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/ScaledLayout.h"
#include "editor/grid/StepGridRules.h"
#include "editor/shell/ThemeColours.h"
#include "base/ui/FontManager.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"
#include "model/Randomisers.h"
#include "base/ui/PathStretch.h"

namespace
{
    // The pad's outline (its drop shadow) and the small mark of a step with ties or rests.
    const char* const padOutline = "M 20 0 H 72 C 83.0457 0 92 8.9543 92 20 V 72 C 92 83.0457 83.0457 92 72 92 "
                                   "H 20 C 8.9543 92 0 83.0457 0 72 V 20 C 0 8.9543 8.9543 0 20 0 Z";
    const char* const restMark = "M 3 0 L 6 3 L 3 6 L 0 3 Z";
    // This outline spans x from -5 to 20, so paint fits it by its own bounds onto the cell's left
    // 18 units.
    const char* const barStart = "M 0 0 H 0 Z H 0 Z M 20 92 C 6.1929 92 -5 80.8071 -5 67 V 25 C -5 11.1929 6.1929 0 20 0 "
                                 "C 11.7157 0 5 8.9543 5 20 V 72 C 5 83.0457 11.7157 92 20 92 Z V 92 Z";
    const char* const barEnd = "M 0 0 Z Z Z M 72 0 C 85.8071 0 97 11.1929 97 25 V 67 C 97 80.8071 85.8071 92 72 92 "
                               "C 80.2843 92 87 83.0457 87 72 V 20 C 87 8.9543 80.2843 0 72 0 Z";

    const char* const filledHelp = "^1Step^2: click selects, right-click clears, drag swaps (^1Ctrl^2 copies). "
                                   "Hits view: click a hit to rest it.";
    const char* const emptyHelp = "^1Empty step^2: click for one hit, or drop a note value or the dice here; "
                                  "a dimmed bar grows to it.";

    juce::Path parse (const char* text) { return juce::Drawable::parseSVGPath (text); }

    /** The grid draws any theme number other than 1 and 3 as theme 2. */
    juce::Colour byTheme (int theme, juce::uint32 first, juce::uint32 second, juce::uint32 third)
    {
        // The lookup's result is dereferenced without a test, so the theme is first brought to 1,
        // 2 or 3; theme 0 or 7 is drawn like 2.
        return *ThemeColours::byTheme (theme == 1 || theme == 3 ? theme : 2, first, second, third);
    }

    juce::uint32 hitColour (int theme, int shape)
    {
        if (theme == 3)
            return 0xffff5353;
        static const juce::uint32 first[] { 0xffff7d7d, 0xff6fff7d, 0xfffdff93, 0xffdd75f6, 0xff8684ff, 0xff00fcff, 0xffff8f3e, 0xfff96db0 };
        static const juce::uint32 second[] { 0xffff7d7d, 0xff6fff7d, 0xffe7b660, 0xffe35cc6, 0xff8684ff, 0xff00fcff, 0xffff862f, 0xfff96db0 };
        // The shape is held to 1..8 to stay inside the eight colours: shape 0 takes the first and
        // shape 9 the last.
        return (theme == 1 ? first : second)[juce::jlimit (1, 8, shape) - 1];
    }
}

StepComp::StepComp (EditorState& state, int index)
    : editorState (state),
      sequence (*state.pattern),
      stepIndex (index),
      sequenceTabWatcher (state.model->sequenceTabShown, [this] (const bool&) { updateImages(); }),
      playingWatcher (state.model->currentStep, [this] (const int& playing) { onPlayingStepChanged (playing); }),
      dragWatcher (state.dragInProgress, [this] (const bool&)
      {
          // The label has to exist or be gone before resized, which places it.
          updateBarLabel();
          resized();
          repaint();
      }),
      barsWatcher (state.pattern->noOfBarsIdx, [this] (const int&)
      {
          // updateImages hands alpha to the picture, so alpha is worked out first.
          updateAlpha();
          updateImages();
      }),
      displayStyleWatcher (state.stepDisplayStyle, [this] (const int&) { updateImages(); }),
      dragEndWatcher (state.stepDropCounter, [this] (const int&) { finishDragSource(); })
{
    shadowPath = parse (padOutline);
    restMarkerPath = parse (restMark);
    barStartPath = parse (barStart);
    barEndPath = parse (barEnd);
    setName ("StepComp");
    setComponentID ("StepComp " + juce::String (stepIndex));

    {
        // updateHasTiesOrRests writes to the shared step, so even this first reading takes the
        // writer lock.
        const SequenceStateChannel::ScopedWrite writing (state.model->channel.getWriterLock());
        auto& step = sequence.steps[(size_t) stepIndex];
        shownShape = step.shapeValue;
        step.updateHasTiesOrRests();
    }
    filled = shownShape != 0;
    // Gives onPlayingStepChanged a correct starting point; a cell built while its own step plays
    // is then repainted when the position leaves it.
    showsPlaying = state.model->currentStep.load() == stepIndex;
    updateAlpha();
    updateImages();
}

StepComp::~StepComp() = default;

//==============================================================================
int StepComp::numerator() const { return editorState.model->timeSigNumerator.load(); }
// The number of steps in the cycle: bar index 1 with numerator 4 gives 8, so cells 0 to 7 are
// active.
int StepComp::activeSteps() const { return (sequence.noOfBarsIdx + 1) * numerator(); }
bool StepComp::notesHeld() const { return editorState.model->hasHeldNotes(); }
bool StepComp::publishesNow() const { return ! notesHeld(); }

void StepComp::startCommitTimer()
{
    // Starting a running timer would begin its period anew, so quick repeated clicks would keep
    // pushing the commit away.
    if (! isTimerRunning())
        startTimer (100);
}

void StepComp::updateAlpha()
{
    // Full strength needs both an active cell and a committed edit. A cell beyond the last bar and
    // one whose edit still waits are dimmed alike, less so in theme 3.
    const bool active = stepIndex < activeSteps();
    alpha = active && committed ? 1.0f : (editorState.theme == 3 ? 0.8f : 0.5f);
}

void StepComp::onPlayingStepChanged (int playing)
{
    // The value -1 names no cell, so showsPlaying keeps its last state and no repaint is asked
    // for.
    if (playing == -1)
        return;
    // Only the cell the outline leaves and the one it reaches change how they look.
    const bool now = playing == stepIndex;
    if (now != showsPlaying)
    {
        showsPlaying = now;
        repaint();
    }
}

//==============================================================================
void StepComp::select()
{
    {
        // The selection is written to the working pattern under the lock but not published. A
        // pageSelector of -1 is left alone; any other value returns to 0.
        const SequenceStateChannel::ScopedWrite writing (editorState.model->channel.getWriterLock());
        sequence.selectedStep = stepIndex;
        if (sequence.pageSelector != -1)
            sequence.pageSelector = 0;
    }
    editorState.model->sequenceTabShown.exchange (false);
    updateImages();
    repaintGrid();
}

void StepComp::deselect()
{
    PatternEdits::dropStepSelection (editorState);
    updateImages();
    repaintGrid();
}

void StepComp::repaintGrid()
{
    // The cell that loses the selection outline is another one.
    if (auto* grid = getParentComponent())
        grid->repaint();
}

// Whether a drag copies or swaps is settled by the keys held at the press; applyDrop reads
// dragCopies later and does not look at the keys at the drop.
void StepComp::mouseDown (const juce::MouseEvent& event)
{
    // Alt+drag moves windows under many Linux window managers: Ctrl copies too.
    editorState.dragCopies = event.mods.isAltDown() || event.mods.isCtrlDown();

    // A step with hits does nothing yet, because the press may still become a drag; mouseUp
    // decides.
    if (shownShape != 0)
        return;

    shownShape = 1;
    filled = true;
    // Tells the mouseUp of this same press to do nothing, or the new step would be selected or
    // cleared straight away.
    justCreated = true;
    const int n = numerator();
    const bool now = publishesNow();

    PatternEdits::editSteps (editorState, { stepIndex }, [&] (SequenceState& pattern)
    {
        pattern.steps[(size_t) stepIndex].shapeValue = 1;
        // A newly made step does not stay selected: the selection is dropped and the
        // whole-sequence settings are shown again.
        if (pattern.selectedStep == stepIndex)
        {
            pattern.selectedStep = -1;
            editorState.model->sequenceTabShown.exchange (true);
        }
        // A press beyond the last bar extends the cycle. With one bar of 4, cell 9 lies outside
        // steps 0 to 3, so the bar index is set anew and barsCounter tells the rest of the editor.
        if (stepIndex >= (pattern.noOfBarsIdx + 1) * n)
        {
            pattern.noOfBarsIdx = StepGridRules::barIndexReaching (stepIndex, n);
            ++editorState.barsCounter;
        }
    }, { now, true });

    updateImages();
    if (! now)
        startCommitTimer();
}

void StepComp::mouseUp (const juce::MouseEvent& event)
{
    if (justCreated)
    {
        justCreated = false;
        return;
    }

    // A drag also ends in a mouseUp on the source cell; its outcome belongs to itemDropped and
    // finishDragSource.
    if (shownShape == 0 || event.mouseWasDraggedSinceMouseDown())
        return;

    // In mouseUp JUCE still reports the button that was just released, so this test recognises a
    // right click.
    if (event.mods.isRightButtonDown())
    {
        filled = false;
        shownShape = 0;
        const int n = numerator();
        const bool now = publishesNow();
        // With -1 no cell matches the playing position in paint until a new one is written. A
        // clear that has to wait leaves the position as it is.
        if (now)
            editorState.model->currentStep.store (-1);

        PatternEdits::editSteps (editorState, { stepIndex }, [&] (SequenceState& pattern)
        {
            pattern.steps[(size_t) stepIndex].reset();
            if (pattern.selectedStep == stepIndex)
            {
                pattern.selectedStep = -1;
                editorState.model->sequenceTabShown.exchange (true);
            }
            // Must follow the reset: the test passed in looks for steps with hits, and the step
            // just cleared has to count as empty when the bars are worked out.
            pattern.noOfBarsIdx = StepGridRules::barIndexAfterClear (pattern.noOfBarsIdx, n, [&] (int i)
            {
                return pattern.steps[(size_t) i].shapeValue != 0;
            });
            ++editorState.barsCounter;
        }, { now, true });

        updateImages();
        if (! now)
            startCommitTimer();
        return;
    }

    // A click on a hit changes that hit and selects the step if it was not selected, but it never
    // drops the selection. A click beside the hits toggles the selection.
    const bool selected = sequence.selectedStep == stepIndex;
    if (toggleHitAt (event))
    {
        ++editorState.editCounter;
        if (selected)
        {
            updateImages();
            return;
        }
        select();
        return;
    }

    if (selected)
    {
        deselect();
        return;
    }
    select();
}

bool StepComp::toggleHitAt (const juce::MouseEvent& event)
{
    if (editorState.stepDisplayStyle != 2)
        return false;

    // The place of the press is used, since the pointer may have moved a little before the
    // release.
    const auto at = event.getMouseDownPosition();
    // A negative index means that no hit was struck, and mouseUp then handles the click as a
    // selection.
    const int hit = StepGridRules::hitAt (shownShape, at.x, at.y, (float) getWidth(), (float) getHeight());
    if (hit < 0)
        return false;

    PatternEdits::editStep (editorState, stepIndex, [hit] (StepSettings& step)
    {
        auto& length = step.lengthVec[(size_t) hit];
        // Any length other than 0 becomes a rest, and a rest comes back as 1. A length of 3
        // therefore returns as 1 after two clicks.
        length = length == 0 ? 1 : 0;
    });
    return true;
}

void StepComp::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mouseWasDraggedSinceMouseDown() || shownShape == 0)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // mouseDrag is called again and again during one movement; the test lets the first call start
    // the drag and ignores the later ones.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    editorState.pressedStep = stepIndex;
    // The drop target reads this pair by position: the source cell's index, then its shape. A
    // negative index in the first place marks a drop that does not come from a cell.
    juce::Array<juce::var> description { juce::var (stepIndex), juce::var (shownShape) };
    // Given an empty image, JUCE drags a snapshot of this component.
    container->startDragging (juce::var (description), this, juce::ScaledImage(), false, nullptr, nullptr);
    updateImages();
}

//==============================================================================
void StepComp::itemDragEnter (const SourceDetails&)
{
    // The source cell shows no hover over itself, matching itemDropped, which ignores a drop on
    // it.
    if (editorState.pressedStep != stepIndex)
    {
        dragHover = true;
        updateImages();
    }
}

void StepComp::itemDragExit (const SourceDetails&)
{
    dragHover = false;
    updateImages();
}

void StepComp::itemDropped (const SourceDetails& details)
{
    if (editorState.pressedStep == stepIndex)
        return;

    const auto* items = details.description.getArray();
    if (items == nullptr || items->size() < 2)
    {
        dragHover = false;
        updateImages();
        return;
    }

    const int source = (int) (*items)[0];
    const int value = (int) (*items)[1];
    // A step that is not there, or a value that is no shape and no dice roll, changes nothing.
    if (source >= SequenceState::numSteps || source == stepIndex || (source < 0 && value < 1))
    {
        dragHover = false;
        updateImages();
        return;
    }

    dragHover = false;
    filled = true;
    // A first guess, since applyDrop reads the shape back from the pattern after the edit.
    shownShape = value;
    applyDrop (source, value);
    updateImages();
}

void StepComp::applyDrop (int source, int value)
{
    const bool now = publishesNow();
    const int n = numerator();
    bool selectHere = false;

    // Called inside the edit, so the cycle grows under the same lock and in the same undo entry as
    // the drop.
    const auto extendBars = [&] (SequenceState& pattern)
    {
        if (stepIndex >= (pattern.noOfBarsIdx + 1) * n)
        {
            pattern.noOfBarsIdx = StepGridRules::barIndexReaching (stepIndex, n);
            ++editorState.barsCounter;
        }
    };

    if (source < 0)
    {
        PatternEdits::editSteps (editorState, { stepIndex }, [&] (SequenceState& pattern)
        {
            extendBars (pattern);
            auto& step = pattern.steps[(size_t) stepIndex];
            // Clears what the old step held, so that none of its values mix with the dropped
            // shape.
            step.reset();
            if (value > StepSettings::maxHits)
            {
                // The dice: a step that draws its shape anew each time it plays.
                step.isRandom = true;
                Randomisers::randomiseStepShape (pattern, editorState.random, editorState.model->timeSigDenominator.load(), stepIndex);
            }
            else
            {
                step.shapeValue = value;
                step.applyShapeDefaults();
            }
            // A dropped note value or dice selects the cell only if it is published now; while
            // notes are held the selection stays where it was.
            if (now)
            {
                pattern.selectedStep = stepIndex;
                selectHere = true;
            }
        }, { now, true });

        // The dice choose the shape inside the edit, so it is known only now.
        shownShape = sequence.steps[(size_t) stepIndex].shapeValue;
        // exchange returns the earlier value. If the step page was already open the flag does not
        // change and its watchers stay quiet, so shapeChangedCounter reports the new shape
        // instead.
        if (selectHere && ! editorState.model->sequenceTabShown.exchange (false))
            ++editorState.shapeChangedCounter;
    }
    else
    {
        const bool copy = editorState.dragCopies;
        const auto edit = [&] (SequenceState& pattern)
        {
            extendBars (pattern);
            auto& from = pattern.steps[(size_t) source];
            auto& to = pattern.steps[(size_t) stepIndex];
            if (copy)
            {
                const StepSettings copied = from;
                to.takeValuesFrom (copied);
                return;
            }
            // The source's values are set aside before they are overwritten; without kept both
            // cells would end up with the target's values.
            StepSettings kept;
            kept.takeValuesFrom (from);
            from.takeValuesFrom (to);
            to.takeValuesFrom (kept);
        };
        // A copy leaves the source untouched, while a swap changes both cells, so both are listed
        // to have accents and tie marks renewed. The target stands first because editSteps marks
        // the first one as edited.
        if (copy)
            PatternEdits::editSteps (editorState, { stepIndex }, edit, { now, true });
        else
            PatternEdits::editSteps (editorState, { stepIndex, source }, edit, { now, true });
        shownShape = sequence.steps[(size_t) stepIndex].shapeValue;
    }

    filled = shownShape != 0;
    if (now)
        editorState.model->currentStep.store (-1);
    else
    {
        // Every further drop waits its own full period.
        stopTimer();
        startTimer (100);
    }
}

// Every cell hears the counter, but only the one named by pressedStep goes on. It reads its shape
// again because a swap may have emptied it or given it another.
void StepComp::finishDragSource()
{
    if (editorState.pressedStep != stepIndex)
        return;

    shownShape = sequence.steps[(size_t) stepIndex].shapeValue;
    if (shownShape < 1)
        filled = false;
    PatternEdits::dropStepSelection (editorState);
    // Ends the veil that paint lays over the source and lets this cell accept drops again.
    editorState.pressedStep = -1;
    editorState.dragCopies = false;
    updateImages();
}

//==============================================================================
void StepComp::increaseShape()
{
    // Random is the top of the scale: shapes rise from 1 to maxHits, one more step up turns the
    // step random, and further ones do nothing.
    if (sequence.steps[(size_t) stepIndex].isRandom)
        return;

    PatternEdits::editSteps (editorState, { stepIndex }, [&] (SequenceState& pattern)
    {
        auto& step = pattern.steps[(size_t) stepIndex];
        if (shownShape >= StepSettings::maxHits)
        {
            step.isRandom = true;
            Randomisers::randomiseStepShape (pattern, editorState.random, editorState.model->timeSigDenominator.load(), stepIndex);
            // The randomiser may have drawn any shape, so the cell takes over the one now in the
            // step.
            shownShape = step.shapeValue;
        }
        else
        {
            shownShape = juce::jmax (0, shownShape) + 1;
            step.shapeValue = shownShape;
        }
    });
    filled = shownShape != 0;
    updateImages();
}

void StepComp::decreaseShape()
{
    const bool random = sequence.steps[(size_t) stepIndex].isRandom;
    // Shape 1 is the lowest; emptying a step is left to the right click. A random step may always
    // come down, whatever shape it shows.
    if (! random && shownShape <= 1)
        return;

    PatternEdits::editStep (editorState, stepIndex, [&] (StepSettings& step)
    {
        if (random)
        {
            step.isRandom = false;
            // Leaving random lands on maxHits, the neighbour below it on the scale, and not on the
            // shape last drawn.
            shownShape = StepSettings::maxHits;
        }
        else
        {
            shownShape = juce::jmin (StepSettings::maxHits, shownShape - 1);
        }
        step.shapeValue = shownShape;
    });
    filled = shownShape != 0;
    updateImages();
}

//==============================================================================
void StepComp::timerCallback()
{
    // Assumed to be waiting until the check below says otherwise, so the cell is dimmed from the
    // first refused tick on.
    committed = false;
    const bool held = notesHeld();
    const int playing = editorState.model->currentStep.load();
    // Until this agrees the timer keeps running and asks again 100 ms later. The test passed in
    // checks the index first, so asking about a step past the last one reads nothing outside the
    // list.
    if (StepGridRules::mayCommit (stepIndex, playing, activeSteps(), held,
                                  [this] (int i) { return i < SequenceState::numSteps && sequence.steps[(size_t) i].shapeValue > 0; }))
    {
        committed = true;
        editorState.model->channel.publish();
        stopTimer();
    }
    updateAlpha();
    updateImages();
}

//==============================================================================
void StepComp::updateImages()
{
    const int theme = editorState.theme;
    const auto& step = sequence.steps[(size_t) stepIndex];
    juce::String name;

    if (shownShape == 0)
        image.reset();
    else if (step.isRandom)
        name = "r-" + juce::String (theme) + ".png";
    else if (shownShape > 0)
    {
        const auto shape = juce::String (shownShape);
        switch (editorState.stepDisplayStyle)
        {
            // In theme 3 shape 5 becomes "shape-color-5-coll.png" here and
            // "notation-color-5-col.png" in style 3; the two endings differ.
            case 1: name = "shape-color-" + shape + (theme == 3 ? "-coll.png" : ".png"); break;
            case 2: image.reset(); break;
            case 3: name = "notation-color-" + shape + (theme == 3 ? "-col.png" : ".png"); break;
            default: break;
        }
    }

    // The file is loaded again only when its name changes, as this runs on many events that leave
    // the picture the same.
    if (name.isNotEmpty() && (image == nullptr || image->getName() != name))
        image = std::make_unique<QM::InstantImage> (name, false);

    if (image != nullptr)
    {
        // Set on every call, because a kept picture may have to be dimmed or brought back to full
        // strength.
        image->setAlpha (alpha);
        addAndMakeVisible (*image);
    }

    setHelpText (shownShape > 0 ? filledHelp : emptyHelp);
    resized();
    repaint();
}

void StepComp::updateBarLabel()
{
    const int n = numerator();
    // Labels the first cell of a bar while something is dragged, if that cell is empty. With
    // numerator 4, cell 8 reads "BAR 3". The test of n keeps the remainder from dividing by zero.
    if (editorState.dragInProgress && n > 0 && stepIndex % n == 0 && shownShape == 0)
    {
        barLabel = std::make_unique<QM::LockedLabel> ("BAR " + juce::String (stepIndex / n + 1), 1.3f, juce::Justification::centred,
                                                      findColour (100, false), getNamedFont ("NimbusSanL-Bold.ttf", 15.0f));
        addAndMakeVisible (*barLabel);
        return;
    }
    barLabel.reset();
}

void StepComp::resized()
{
    if (image != nullptr)
    {
        if (editorState.stepDisplayStyle == 3)
            Layout::stepCell.setBoundsScaled (*image, 17, 17, 58, 58);
        else
            Layout::stepCell.setBoundsScaled (*image, 21, 21, 50, 50);
    }
    if (barLabel != nullptr)
        Layout::stepCell.setBoundsScaled (*barLabel, 29, 40, 34, 11);
}

//==============================================================================
void StepComp::paint (juce::Graphics& g)
{
    const int theme = editorState.theme;
    const float w = (float) getWidth(), h = (float) getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;
    // Everything below is given in units of a 92 by 92 cell; at a width of 46 sx is 0.5 and a
    // corner of 20 units becomes 10 pixels.
    const float sx = w / 92.0f, sy = h / 92.0f;
    const auto area = [&] (float x, float y, float width, float height) { return juce::Rectangle<float> (x * sx, y * sy, width * sx, height * sy); };
    // Both directions use sx, so the margin stays even when the cell is not square.
    const auto inset = [&] (float d) { return getLocalBounds().toFloat().reduced (d * sx, d * sx); };
    const auto colour = [&] (juce::Colour c) { return c.withAlpha (alpha); };
    const int n = numerator();
    const auto& step = sequence.steps[(size_t) stepIndex];

    // 1. The cell's ground.
    g.setGradientFill (juce::ColourGradient (colour (byTheme (theme, 0xff4e90c8, 0xff353e51, 0xfffb741b)), (float) (getWidth() / 2), 0.0f,
                                             colour (byTheme (theme, 0xff45a0ed, 0xff465169, 0xfffc8d4f)), (float) (getWidth() / 2), w, false));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 20.0f * sx);

    // 2. While anything is dragged: the drop ground, and the bar brackets of empty cells.
    if (editorState.dragInProgress)
    {
        if (theme == 1)
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff024176), 0.0f, 0.0f, juce::Colour (0x8c024176), 0.0f, h, false));
        else
            g.setColour (juce::Colour (theme == 2 ? 0xff535b77 : 0xff54240d));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 20.0f * sx);

        if (shownShape == 0 && n > 0)
        {
            // Stretches a copy, so the stored bracket stays as parsed. A path without an area has
            // nothing to scale from and is skipped.
            const auto stretched = [&] (const juce::Path& path, juce::Rectangle<float> target)
            {
                const auto box = path.getBounds();
                if (box.isEmpty())
                    return;
                auto shape = path;
                shape.applyTransform (QM::stretchOnto (box, target));
                g.fillPath (shape);
            };
            // With numerator 4 cells 0, 4 and 8 get the opening bracket and cells 3, 7 and 11 the
            // closing one. With numerator 1 a cell gets both.
            if (stepIndex % n == 0)
                stretched (barStartPath, area (0, 0, 18, 92));
            if ((stepIndex + 1) % n == 0)
                stretched (barEndPath, area (30, 1, 62, 90));
        }
    }

    // 3. A dragged item over this cell.
    if (dragHover)
    {
        g.setColour (theme == 1 ? juce::Colour (0x662b5373) : juce::Colour (0xff535b6f).withAlpha (0.5f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 20.0f * sx);
    }

    // 4. The pad of a step with hits: shadow, rim and body.
    if (filled && ! dragHover)
    {
        const auto padArea = inset (5.0f);
        const auto box = shadowPath.getBounds();
        if (! box.isEmpty() && ! padArea.isEmpty())
        {
            // Here the stored path itself is changed. That works because its bounds are measured
            // anew at each paint, so the next fit starts from the present size.
            scratch = QM::stretchOnto (box, padArea);
            shadowPath.applyTransform (scratch);
            // The radius is cut to whole pixels: 7 at a width of 92, 3 at 46.
            shadow.radius = (int) (7.0f * w / 92.0f);
            shadow.drawForPath (g, shadowPath);
        }

        g.setGradientFill (juce::ColourGradient (colour (byTheme (theme, 0xff8eccff, 0xff525b77, 0xffffa064)), 0.0f, 0.0f,
                                                 colour (byTheme (theme, 0xff5caaeb, 0xff525b76, 0xffe88657)), 85.0f * sx, 85.0f * sy, false));
        g.drawRoundedRectangle (inset (7.0f), 15.0f * sx, 4.0f * sx);

        g.setGradientFill (juce::ColourGradient (colour (byTheme (theme, 0xff2a5170, 0xff2c313e, 0xffff8450)), 0.0f, 0.0f,
                                                 colour (byTheme (theme, 0xff2f5a7d, 0xff282c34, 0xffffa164)), 81.0f * sx, 81.0f * sy, true));
        g.fillRoundedRectangle (inset (8.9f), 13.0f * sx);
    }

    // 5. The step being played.
    if (editorState.model->currentStep.load() == stepIndex)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd9ecfd), 0.0f, 0.0f, juce::Colour (0xffffffff), 85.0f * sx, 85.0f * sy, false));
        g.drawRoundedRectangle (inset (7.0f), 15.0f * sx, 4.0f * sx);
    }

    // 6. The selected step.
    if (sequence.selectedStep == stepIndex)
    {
        // Drawn after the playing outline and hides its straight edges: 7 units around an inset of
        // 8 cover 4.5 to 11.5, while the playing one covers 5 to 9.
        g.setColour (juce::Colour (0xfffdff93));
        g.drawRoundedRectangle (inset (8.0f), 15.0f * sx, 7.0f * sx);
    }

    // 7. The step being dragged away.
    if (editorState.pressedStep == stepIndex)
    {
        g.setColour (juce::Colour (0x8063a6df));
        g.fillRoundedRectangle (inset (7.0f), 15.0f * sx);
    }

    // 8. The hits, in the drawn-hits style; 9. otherwise the mark of ties or rests.
    if (editorState.stepDisplayStyle == 2 && ! step.isRandom)
    {
        g.setColour (colour (juce::Colour (hitColour (theme, shownShape))));
        const auto bars = StepGridRules::hitBars (shownShape, true);
        for (size_t i = 0; i < bars.size(); ++i)
        {
            const auto bar = area (bars[i].left, bars[i].top, 10.0f, bars[i].height);
            // A length of exactly 1 is drawn solid and any other as an outline, so a click that
            // rests a hit empties its bar.
            if (step.lengthVec[i] == 1)
                g.fillRoundedRectangle (bar, 2.0f * sx);
            else
                g.drawRoundedRectangle (bar, 2.0f * sx, 1.0f * sx);
        }
    }
    else if (step.hasTiesOrRests && shownShape > 0)
    {
        g.setColour (byTheme (theme, 0xff82c4fa, 0xff858ba4, 0xfffdff93));
        // Scaled with its proportions kept into a 6-unit box near the top right corner. The flag
        // behind it is renewed by editSteps after each edit of the step.
        g.fillPath (restMarkerPath, restMarkerPath.getTransformToScaleToFit (area (68, 19, 6, 6), true));
    }
}
