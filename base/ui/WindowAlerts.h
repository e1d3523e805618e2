#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace QM::WindowAlerts
{
    /** Shows an asynchronous alert box as the framework's AlertWindow::showAsync does. A box
        tied to a component takes that component's look; one tied to none is drawn in the
        programs' window look (DocumentWindowLnF) rather than the framework's default look,
        which draws the icon half outside the box, under the title. That look lives as long
        as the box. The callback gets 1 for the first of two buttons, 0 for the last. */
    void showAsync (const juce::MessageBoxOptions& options, std::function<void (int)> callback);
}
