#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace QM
{
/** The inside of an alert box as both looks draw it: the icon whole in a column of its
    own at the left, the title and text to its right, where the framework's layout left
    room for them. */
namespace AlertBoxDrawing
{
    /** The framework leaves this much room at the left for an icon when it lays the text out. */
    constexpr int iconColumnWidth = 80;

    /** The icon's square in a box of this size: inside the box and the icon column. */
    juce::Rectangle<float> iconArea (juce::Rectangle<int> box);

    /** Where the title and text are drawn: right of the icon column when there is an icon. */
    juce::Rectangle<float> textArea (juce::Rectangle<int> box, bool hasIcon, int buttonHeight);

    /** Draws the icon of the window's kind (none, a warning triangle with "!", a circle with
        "i" or "?") in this colour set, then the text layout in the window's text colour. */
    void drawIconAndText (juce::Graphics&, juce::AlertWindow&, juce::TextLayout&, juce::Rectangle<int> box, int buttonHeight,
                          const juce::Font& iconFont);
}
}
