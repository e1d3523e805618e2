/*
 * Turns a press into an action picked by the pattern's pageSelector: at -1 it calls one of the two
 * window callbacks by modifier key, at 0 it moves the pattern to page 1. Other pages change
 * nothing, but the parent is repainted after each press.
 */
#include "editor/soundpage/OpenHostWindowSwitch.h"
#include "editor/grid/PatternEdits.h"

OpenHostWindowSwitch::OpenHostWindowSwitch (std::function<void()> plain, std::function<void()> alternate,
                                            int* windowX, EditorState& state)
    : openWindow (std::move (plain)), openWindowAlternate (std::move (alternate)), savedWindowX (windowX), editorState (state)
{
    setName ("OpenHostWindowSwitch");
}

OpenHostWindowSwitch::~OpenHostWindowSwitch() = default;

void OpenHostWindowSwitch::mouseDown (const juce::MouseEvent& event)
{
    press (event.mods);
}

void OpenHostWindowSwitch::press (const juce::ModifierKeys& mods)
{
    const int page = editorState.pattern->pageSelector;

    if (page == -1)
    {
        // Alt wins over Shift: the window forgets where it was and opens below the switch.
        if (mods.isAltDown())
        {
            // Stored before the callback runs, so that the window opens with the old position
            // already gone.
            if (savedWindowX != nullptr)
                *savedWindowX = -1;
            if (openWindow)
                openWindow();
        }
        else if (mods.isShiftDown())
        {
            if (openWindowAlternate)
                openWindowAlternate();
        }
        else if (openWindow)
        {
            openWindow();
        }
    }
    else if (page == 0)
    {
        auto& model = *editorState.model;
        // Page and step selection change inside one edit, so they are published together.
        PatternEdits::editAndPublish (editorState, [&model] (SequenceState& pattern)
        {
            // With no step selected (-1) sequenceTabShown keeps its value.
            if (pattern.selectedStep != -1)
            {
                pattern.selectedStep = -1;
                model.sequenceTabShown.exchange (true);
            }
            pattern.pageSelector = 1;
        });
    }

    if (auto* parent = getParentComponent())
        parent->repaint();
}
