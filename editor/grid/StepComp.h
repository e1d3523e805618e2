#pragma once
#include "base/events/ValueWatcher.h"
#include "base/ui/InstantImage.h"
#include "base/ui/Labels.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;
class SequenceState;

/** One cell of the step grid: draws one step of the working pattern (its shape as a
    picture or as drawn hits, selection, play position, whether it lies in the active
    bars) and turns mouse gestures into edits of that step: create, select, toggle a hit,
    clear, drag onto another cell (swap, or copy with Alt or Ctrl held at the press) and
    take a dropped note value or dice roll. Every change of the step's content goes
    through the pattern-edit helper; while notes play, the hand-over of a create, clear
    or drop waits in a 100 ms timer until the play position is away from the step. */
class StepComp : public juce::Component,
                 public juce::DragAndDropTarget,
                 private juce::Timer
{
public:
    StepComp (EditorState& editorState, int stepIndex);
    ~StepComp() override;

    int getStepIndex() const noexcept { return stepIndex; }
    int getShownShape() const noexcept { return shownShape; }
    float getAlpha() const noexcept { return alpha; }
    bool isCommitted() const noexcept { return committed; }
    bool isWaitingToCommit() const noexcept { return isTimerRunning(); }
    juce::Component* getImage() const noexcept { return image.get(); }
    juce::Component* getBarLabel() const noexcept { return barLabel.get(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    /** Redraws the picture (by display style and theme), the help text and the layout. */
    void updateImages();
    /** While anything is dragged, the first cell of an empty bar is labelled with its bar. */
    void updateBarLabel();
    /** Full opacity in the active bars while the last edit has reached the engine. */
    void updateAlpha();

    /** Takes a dragged step (source index >= 0) or a note value (source < 0; a value
        above 8 makes the step random). */
    void applyDrop (int sourceIndex, int value);

    /** In the drawn-hits style, turns the hit under the press into a rest or back. */
    bool toggleHitAt (const juce::MouseEvent&);

    /** The Up and Down keys of the grid: one hit more (past 8: random) or less (a
        random step comes back as 8). */
    void increaseShape();
    void decreaseShape();

    /** The drag that started here ended: show what the step holds now. */
    void finishDragSource();

    /** One tick of the commit timer (tests call it instead of waiting). */
    void timerCallback() override;

private:
    int numerator() const;
    int activeSteps() const;
    bool notesHeld() const;
    /** Publishes now when no note is held, else lets the commit timer do it. */
    bool publishesNow() const;
    void startCommitTimer();
    void select();
    void deselect();
    void repaintGrid();
    void onPlayingStepChanged (int playing);

    EditorState& editorState;
    SequenceState& sequence;
    const int stepIndex;
    bool dragHover = false;
    bool filled = false;
    int shownShape = 0;
    bool justCreated = false;
    float alpha = 1.0f;
    bool committed = true;
    bool showsPlaying = false;

    ValueWatcher<std::atomic<bool>> sequenceTabWatcher;
    ValueWatcher<std::atomic<int>> playingWatcher;
    std::unique_ptr<QM::InstantImage> image;
    juce::Path shadowPath, restMarkerPath, barStartPath, barEndPath;
    juce::AffineTransform scratch;
    juce::DropShadow shadow { juce::Colour (0x80000000), 0, {} };
    std::unique_ptr<QM::LockedLabel> barLabel;
    ValueWatcher<bool> dragWatcher;
    ValueWatcher<int> barsWatcher;
    ValueWatcher<int> displayStyleWatcher;
    ValueWatcher<int> dragEndWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepComp)
};
