#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class EditorState;

/** The click area at the right end of the sound selector. It opens what belongs to the
    current sound source: the sampler page while the lower panel shows the step or sequence
    settings, or the hosted plug-in's window while another source than the sampler is
    chosen. It paints nothing; its owner draws what lies under it. */
class OpenHostWindowSwitch : public juce::Component
{
public:
    /** openWindow toggles the hosted window, openWindowAlternate does so and keeps it while
        the editor is closed (Shift); savedWindowX is the host manager's saved window x. */
    OpenHostWindowSwitch (std::function<void()> openWindow, std::function<void()> openWindowAlternate,
                          int* savedWindowX, EditorState& editorState);
    ~OpenHostWindowSwitch() override;

    void mouseDown (const juce::MouseEvent&) override;

    /** What a press does with these modifier keys, on the page shown now. */
    void press (const juce::ModifierKeys& mods);

private:
    std::function<void()> openWindow;
    std::function<void()> openWindowAlternate;
    int* savedWindowX;
    EditorState& editorState;

    JUCE_DECLARE_NON_COPYABLE (OpenHostWindowSwitch)
};
