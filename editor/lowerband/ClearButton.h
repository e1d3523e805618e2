#pragma once
#include "base/events/ValueWatcher.h"
#include "base/ui/Labels.h"
#include "model/EditorState.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** Under the step grid: clears every step while the whole-sequence settings show, else
    the selected step. Its caption says which. */
class ClearButton : public juce::Component
{
public:
    explicit ClearButton (EditorState& editorState);

    static constexpr const char* clearAllText = "CLEAR ALL STEPS";
    static constexpr const char* clearStepText = "CLEAR STEP";

    /** The caption by the sequence-settings flag. */
    void updateText();

    const QM::LockedLabel& getCaption() const noexcept { return caption; }

    /** The caption's and icon's colour: light on the dark panels, dark on amber. */
    static juce::Colour colourFor (int theme);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    EditorState& editorState;
    juce::Path icon;
    QM::LockedLabel caption;
    ValueWatcher<std::atomic<bool>> sequenceTabWatcher;

    JUCE_DECLARE_NON_COPYABLE (ClearButton)
};
