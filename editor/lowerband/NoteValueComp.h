#pragma once
#include "base/ui/InstantImage.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;

/** One tile of the note-value row: the picture of a shape (1 to 8 hits). Dragged onto a
    step it gives the step that shape; a Ctrl-click appends a step of that shape after the
    last step with hits (within the cells the time signature shows); a plain click while
    no note is held auditions the shape. */
class NoteValueComp : public juce::Component, private juce::Timer
{
public:
    /** The tile of value index + 1. */
    NoteValueComp (EditorState& editorState, int index);
    ~NoteValueComp() override;

    int getValue() const noexcept { return value; }
    int getTargetStep() const noexcept { return targetStep; }
    bool isWaitingToCommit() const noexcept { return isTimerRunning(); }
    juce::Component& getImage() noexcept { return image; }

    /** The picture of this value in the current theme. */
    static juce::String pictureName (int value, int theme);
    /** The picture shown while the pointer is over the tile (when hover pictures are on). */
    static juce::String hoverPictureName (int value, int theme);

    void updateImage();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** One tick of the commit timer (tests call it instead of waiting). */
    void timerCallback() override;

private:
    void appendStep();

    EditorState& editorState;
    const int value;
    int targetStep = 0;
    QM::InstantImage image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteValueComp)
};
