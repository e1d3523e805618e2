#pragma once
#include "base/events/ValueWatcher.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;

/** One of the help bar's two history buttons; its name decides which. A click, or a
    change of the matching request counter (Ctrl + Z / Ctrl + Y in the step row),
    moves through the editor state's undo history. The icon is drawn at full strength
    while that move is possible, as of the last change of the history. */
class UndoRedoButton : public juce::Component
{
public:
    static constexpr const char* undoName = "Undo";
    static constexpr const char* redoName = "Redo";

    UndoRedoButton (const juce::String& name, EditorState& editorState);

    bool isUndoButton() const noexcept { return isUndo; }
    bool looksEnabled() const noexcept { return enabledLook; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void perform();
    void updateLook();

    EditorState& editorState;
    bool enabledLook = false;
    const juce::String name;
    const bool isUndo;
    juce::AffineTransform iconTransform;
    juce::Path icon;
    ValueWatcher<int> undoRequestWatcher;
    ValueWatcher<int> redoRequestWatcher;
    ValueWatcher<int> historyWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoRedoButton)
};
