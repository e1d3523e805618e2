#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace QM
{
/** The keyboard of an editor that a plug-in host shows inside its own window.

    The host keeps its keyboard (its shortcuts, such as the space bar for its transport) until
    a part of the editor takes the keyboard focus: then the editor's window takes the X
    keyboard, asking the X server for it itself while a text field is edited, and when the
    focus leaves the editor (an edit committed, a click elsewhere) the keyboard goes back to
    the host's window that had it. Meanwhile keys pressed over the editor go on to the host.

    A click that brings the keyboard back to the editor's window leaves the focus on what it
    clicked: when the window takes the keyboard again, the framework hands the focus to the
    part that had it when the window lost it, which a window manager's own focus change on
    each click (to the host's top-level window, before the click reaches the editor) makes
    an older part than the one the click has just focused.

    An editor in a window of this program's own (the standalone program) keeps the
    framework's handling: every call then does nothing. */
class HostKeyboard : private juce::MouseListener
{
public:
    HostKeyboard (juce::Component& editor, bool insideHost);
    ~HostKeyboard() override;

    /** After the editor's window may have been made or changed (its parentHierarchyChanged). */
    void windowChanged();

    /** After the keyboard focus moved into, inside or out of the editor. */
    void focusChanged();

    /** Whether the editor may take the keyboard focus without the musician asking (a page
        that opens): outside a host always, inside one only while its window has the keyboard. */
    bool mayTakeFocusUnasked() const;

private:
    unsigned long currentWindow() const;
    void noteHolder (unsigned long window);
    void mouseDown (const juce::MouseEvent&) override;
    void keepClickedFocus();

    juce::Component& editor;
    const bool insideHost;
    unsigned long window = 0;      // the editor's window as last set up
    unsigned long returnTo = 0;    // the window that had the keyboard before the editor took it
    bool holding = false;
    bool focusLeft = true;         // the focus left the editor since the last press inside it
    juce::Component::SafePointer<juce::Component> clicked;  // what that press focused
};
}
