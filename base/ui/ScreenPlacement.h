#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace QM::ScreenPlacement
{
    /** Where a window of these bounds goes so that it lies inside the area together with the
        frame a window manager puts around it; one larger than the area keeps its top-left
        corner (its title bar) inside. */
    juce::Rectangle<int> keptInside (juce::Rectangle<int> bounds, juce::BorderSize<int> frame, juce::Rectangle<int> area);

    /** Keeps a window that is on the desktop inside the user area of the screen it is mostly
        on, from now until it is deleted: placed now, and again each time it moves or changes
        its size. A window manager frames a window only after it is shown, and then pushes it
        down by its title bar; the window's own content may also grow it downwards later (a
        dialog whose rows fill in). */
    void keepOnScreen (juce::Component& window);
}
