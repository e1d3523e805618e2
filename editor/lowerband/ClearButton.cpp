/*
 * Clears one step or the whole pattern on a click, as sequenceTabShown decides, and draws an icon
 * beside a caption that names the choice. A click runs in a fixed order: the history is told, the
 * pattern is edited and published, counters announce the change, and recordEdit comes last. The
 * caption follows the flag through a watcher.
 */
#include "editor/lowerband/ClearButton.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/SelectorLook.h"

namespace
{
    // A circular arrow around a cross.
    const char* const clearIconPath =
        "m 4.5 0 c 7 0 9 5 9 9 c 0 5 -4 9 -9 9 c -5 0 -9 -4 -9 -9 l 2 0 c 0 4 3 7 7 7 c 4 0 7 -3 7 -7 "
        "c 0 -4 -3 -7 -7 -7 l 0 2.5 l -3.5 -3.5 l 3.5 -3.5 z "
        "m -2 7 l 1 -1 l 1 1 l 1 -1 l 1 1 l -1 1 l 1 1 l -1 1 l -1 -1 l -1 1 l -1 -1 l 1 -1 z";
}

ClearButton::ClearButton (EditorState& state)
    : editorState (state),
      icon (juce::Drawable::parseSVGPath (clearIconPath)),
      caption ({}, 1.1f, juce::Justification::centredLeft, colourFor (state.theme), SelectorLook::regularFont (15.0f)),
      sequenceTabWatcher (state.model->sequenceTabShown, [this] (const auto&) { updateText(); })
{
    updateText();
    addAndMakeVisible (caption);
}

juce::Colour ClearButton::colourFor (int theme)
{
    return juce::Colour (theme == 3 ? 0xff3d1707 : 0xffeceea1);
}

void ClearButton::lookAndFeelChanged()
{
    // The caption keeps its own colour and must be given the new one; paint looks up the icon's
    // colour each time.
    caption.setTextColour (colourFor (editorState.theme));
    repaint();
}

void ClearButton::updateText()
{
    caption.setText (editorState.model->sequenceTabShown.load() ? clearAllText : clearStepText);
    caption.repaint();
}

void ClearButton::mouseDown (const juce::MouseEvent&)
{
    auto& model = *editorState.model;
    // Read once up front, because clearing a single step sets this flag inside the edit below, and
    // a later read would take the wrong branch.
    const bool clearAll = model.sequenceTabShown.load();
    bool clearedOneStep = false;

    // Clearing every step replaces the pattern as a whole.
    if (clearAll)
        editorState.beforePatternReplaced();
    else
        editorState.recordPendingEdits();
    PatternEdits::markPatternModified (editorState);
    PatternEdits::editAndPublish (editorState, [&] (SequenceState& pattern) {
        if (clearAll)
        {
            for (auto& step : pattern.steps)
            {
                step.reset();
                step.updateAccentThreshold();
                step.updateAccents();
            }
            pattern.noOfBarsIdx = 0;
        }
        else if (juce::isPositiveAndBelow (pattern.selectedStep, SequenceState::numSteps))
        {
            auto& step = pattern.steps[(size_t) pattern.selectedStep];
            step.reset();
            step.updateAccentThreshold();
            step.updateAccents();
            // This also changes the caption through the watcher: while the flag stays set, the
            // next click clears every step.
            model.sequenceTabShown.exchange (true);
            clearedOneStep = true;
        }

        // The selection is dropped in both cases, even when selectedStep was out of range and no
        // step was reset.
        pattern.selectedStep = -1;
        model.currentStep.store (-1);
    });

    // The step cells keep what they show, so every clear rebuilds them.
    if (clearAll)
        ++editorState.barsCounter;
    if (clearedOneStep)
        ++editorState.stepsChangedCounter;
    ++editorState.stepsRebuildCounter;
    editorState.recordEdit();
}

void ClearButton::paint (juce::Graphics& g)
{
    // The icon is a square as high as the button at its left end.
    const float h = (float) getHeight();
    g.setColour (colourFor (editorState.theme));
    SelectorLook::fillPathInto (g, icon, { h / 9.0f, 0.0f, h, h });
}

void ClearButton::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // At height 20 the icon spans about 2 to 22 and the caption starts at 29; jmax keeps its width
    // from going negative on a narrow button.
    caption.setBounds (juce::Rectangle<float> (1.45f * h, 0.0f, juce::jmax (0.0f, w - 1.45f * h), h).toNearestInt());
}
