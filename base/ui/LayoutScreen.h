#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace QM
{
/** The framework's alert box measures itself as it is made, before anyone can place it:
    against the screen its still unplaced bounds fall on (the last screen of the desktop's
    list, not necessarily the one its component is on), and with no screen known at all (a
    desktop first asked while no display was open) it reads a screen that is not there and
    crashes. While this lives, the desktop's list holds only the screen the component's
    window is on, or, when no screen is known, a stand-in screen of that window's own
    bounds; the list is given back as it was when this ends. Message thread only, for the
    making of one box: nothing may run the message loop meanwhile. */
class ScopedLayoutScreen
{
public:
    explicit ScopedLayoutScreen (const juce::Component* component);
    ~ScopedLayoutScreen();

    /** The screen a box tied to this component is laid out against: the one its window is
        on, or a stand-in of the window's bounds when the desktop knows none (null component:
        no screen). */
    static std::optional<juce::Displays::Display> screenFor (const juce::Component* component);

private:
    juce::Array<juce::Displays::Display> saved;
    bool replaced = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedLayoutScreen)
};
}
