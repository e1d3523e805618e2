#pragma once
#include "editor/grid/StepComp.h"
#include "base/events/ValueWatcher.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;

/** The step grid of the shapes page: one cell per step the time signature shows, laid
    out in bars, and the page's keyboard handler (selection, shape up and down, rests by
    digit, undo and redo). It follows the model through watchers: rebuilt when the cells
    or the numerator change, a cell repainted when its step was edited, and the "Synth"
    roll of the dice done here. */
class StepsHolder : public juce::Component
{
public:
    explicit StepsHolder (EditorState& editorState);
    ~StepsHolder() override;

    /** Deletes every cell and makes one per step the numerator shows. */
    void rebuild();

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The dice's roll for the "Synth" category: a new pattern of random steps. */
    void applySynthRandomiser();

    int getNumCells() const noexcept { return (int) cells.size(); }
    StepComp* getCell (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, (int) cells.size()) ? cells[(size_t) index].get() : nullptr;
    }

private:
    void select (int index);
    void stepSelection (bool forward);
    void toggleRest (int hit);

    EditorState& editorState;
    std::vector<std::unique_ptr<StepComp>> cells;
    ValueWatcher<int> rebuildWatcher;
    ValueWatcher<int> diceWatcher;
    ValueWatcher<int> editedWatcher;
    ValueWatcher<std::atomic<int>> numeratorWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepsHolder)
};
