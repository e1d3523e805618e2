/*
 * Shows one shape value as a tile and offers three ways to use it. A drag carries the value to a
 * step, a plain click asks the processor model for a preview, and a Ctrl-press writes the value
 * after the last filled step. That write goes through PatternEdits; while notes are held, the
 * timer then polls until StepGridRules lets the change be published. targetStep links the two
 * halves, set by appendStep and read on each tick.
 */
#include "editor/lowerband/NoteValueComp.h"
#include "editor/grid/PatternEdits.h"
#include "editor/grid/StepGridRules.h"
#include "base/ui/FloatBounds.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"

namespace
{
    const char* const tileHelp = "^1Note value^2: drag onto a step; ^1Ctrl^2-click adds a step after the last; "
                                 "a click plays it.";
}

NoteValueComp::NoteValueComp (EditorState& state, int index)
    : editorState (state), value (index + 1)
{
    setName ("NoteValueComp");
    setComponentID ("NoteValueComp " + juce::String (value));
    updateImage();
    addAndMakeVisible (image);
    setHelpText (tileHelp);
}

NoteValueComp::~NoteValueComp() = default;

// The shape is brought into 1 to 8 before it indexes the words, so 0 reads as one. Shape 3 gives
// shape-three-coll.png in theme 3 and shape-three.png in the others.
juce::String NoteValueComp::pictureName (int shape, int theme)
{
    static const char* const words[] { "one", "two", "three", "four", "five", "six", "seven", "eight" };
    return juce::String ("shape-") + words[juce::jlimit (1, 8, shape) - 1] + (theme == 3 ? "-coll.png" : ".png");
}

juce::String NoteValueComp::hoverPictureName (int shape, int theme)
{
    const char* const suffix = theme == 3 ? "-coll.png" : (theme == 1 ? ".png" : "-dark.png");
    return "shape-desc-" + juce::String (shape) + suffix;
}

void NoteValueComp::updateImage()
{
    const auto name = pictureName (value, editorState.theme);
    image.setName (name);
    image.setImageFromResource (name);
}

void NoteValueComp::mouseEnter (const juce::MouseEvent&)
{
    if (! editorState.hoverImages)
        return;
    const auto name = hoverPictureName (value, editorState.theme);
    image.setName (name);
    image.setImageFromResource (name);
    repaint();
}

void NoteValueComp::mouseExit (const juce::MouseEvent&)
{
    if (! editorState.hoverImages)
        return;
    updateImage();
    repaint();
}

void NoteValueComp::lookAndFeelChanged()
{
    updateImage();
    repaint();
}

//==============================================================================
void NoteValueComp::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown())
        appendStep();

    updateImage();
    repaint();
}

void NoteValueComp::appendStep()
{
    auto& model = *editorState.model;
    const auto& pattern = *editorState.pattern;
    // The search runs from the end, so gaps are kept: with hits on steps 0, 1 and 5 the target is
    // 6. An empty pattern leaves last at -1, which makes the target step 0.
    int last = -1;
    for (int i = SequenceState::numSteps - 1; i >= 0 && last < 0; --i)
        if (pattern.steps[(size_t) i].shapeValue != 0)
            last = i;

    targetStep = last + 1;
    const int n = model.timeSigNumerator.load();
    // Nothing is written past the cells the time signature shows: the cycle never grows
    // beyond them (and never past the sixteen steps).
    if (targetStep >= StepGridRules::cellCount (n))
        return;

    // With a note held, now is false and the timer started below takes over the publishing, so
    // that the change waits for a moment mayCommit accepts.
    const bool now = ! model.hasHeldNotes();
    const int target = targetStep;
    // The page rebuild asked for below takes the undo snapshot.
    PatternEdits::editSteps (editorState, { target }, [&] (SequenceState& working)
    {
        auto& step = working.steps[(size_t) target];
        step.shapeValue = value;
        step.applyShapeDefaults();
        // The cycle covers (noOfBarsIdx + 1) * n steps. With n = 4 and one bar, steps 0 to 3 fit;
        // target 4 meets the limit, so the bar index is raised to reach it.
        if (target >= (working.noOfBarsIdx + 1) * n)
        {
            working.noOfBarsIdx = StepGridRules::barIndexReaching (target, n);
            ++editorState.barsCounter;
        }
    }, { now, false });

    if (! now)
        startTimer (100);
    ++editorState.patternReplacedCounter;
}

void NoteValueComp::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mouseWasDraggedSinceMouseDown())
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;
    juce::Array<juce::var> description { juce::var (-1), juce::var (value) };
    // The null picture makes JUCE drag a snapshot of the tile.
    container->startDragging (juce::var (description), this, juce::ScaledImage(), false, nullptr, nullptr);
}

void NoteValueComp::mouseUp (const juce::MouseEvent& event)
{
    // A Ctrl-press has already done its work in mouseDown, and a release after a drag is a drop;
    // neither should sound a preview.
    if (event.mods.isCtrlDown() || event.mouseWasDraggedSinceMouseDown())
        return;
    auto& model = *editorState.model;
    if (! model.hasHeldNotes())
        model.previewRequest.exchange (value);
}

void NoteValueComp::timerCallback()
{
    auto& model = *editorState.model;
    // The length is worked out afresh on each tick, as the bars or the time signature can change
    // during the wait. The lambda below reads an index past the array as an empty step.
    const int total = (editorState.pattern->noOfBarsIdx + 1) * model.timeSigNumerator.load();
    const auto& steps = editorState.pattern->steps;
    if (StepGridRules::mayCommit (targetStep, model.currentStep.load(), total, model.hasHeldNotes(),
                                  [&steps] (int i) { return i < (int) steps.size() && steps[(size_t) i].shapeValue > 0; }))
    {
        model.channel.publish();
        stopTimer();
    }
}

//==============================================================================
void NoteValueComp::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // In a tile 78 wide the picture starts at 10 and is 58 wide, leaving a margin of 10 on either
    // side.
    setFloatBounds (image, { 5.0f / 39.0f * w, 5.0f / 39.0f * h, 29.0f / 39.0f * w, 29.0f / 39.0f * h });
}

void NoteValueComp::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const int theme = editorState.theme;
    if (theme == 3)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff8853), 0.0f, 0.0f, juce::Colour (0xffff9f62), 0.0f, 78.0f, false));
    else
        g.setColour (juce::Colour (theme == 1 ? 0xff63a6df : 0xff303746));
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (w / 78.0f), 15.0f / 78.0f * w);
}
