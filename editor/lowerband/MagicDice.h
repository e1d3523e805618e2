#pragma once
#include "base/ui/Labels.h"
#include "model/EditorState.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The randomiser at the lower right of the main panel: a click on the dice asks for a
    random pattern (the pattern browser answers the roll counter), the arrows step through
    the randomiser categories, and a drag from the dice onto a step makes it a random step. */
class MagicDice : public juce::Component, private juce::Timer
{
public:
    /** The categories box is never shown: it holds the category names and the current
        choice, and writes the chosen name into the pattern's category when its selection
        changes. Without one the arrows have nothing to step through. */
    MagicDice (EditorState& editorState, std::unique_ptr<juce::ComboBox> categories);
    ~MagicDice() override;

    /** The value a step receives from the dice: above every shape (1 to 8), so the step
        becomes a random one. */
    static constexpr int randomStepValue = 9;

    /** The drag description: (-1, value), the form the note-value tiles use too. */
    static juce::var makeDragDescription();

    /** 0 nothing lit, 1 the left arrow, 2 the dice, 3 the right arrow. */
    int getFlash() const noexcept { return flash; }

    juce::ComboBox& getCategories() noexcept { return *categories; }

    /** The caption's colour by theme. */
    void updateCaptionColour();

    /** The picture a dice drag carries for this theme and width (alpha 0.7). */
    static juce::Image makeDragImage (int theme, float width);

    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void timerCallback() override;
    void stepCategory (int delta);

    EditorState& editorState;
    std::unique_ptr<juce::ComboBox> categories;
    int flash = 0;
    QM::LockedLabel caption;
    juce::Path diceOutline, leftArrow, rightArrow;

    JUCE_DECLARE_NON_COPYABLE (MagicDice)
};
