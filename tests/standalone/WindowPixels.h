#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

/** Reading the program's window from a picture of it. */
namespace WindowPixels
{
    /** The editor's flat fill in the three themes: behind the help bar, below the panel's pictures. */
    inline bool isEditorFill (juce::Colour c)
    {
        for (auto fill : { 0xff2c5474u, 0xff2b303cu, 0xff54240du })
            if (c.getARGB() == fill)
                return true;
        return false;
    }

    /** How many rows at the bottom of the window (in this picture), above its own border,
        show the help bar: rows mostly of the editor's flat fill, which the main panel's
        pictures above it never are. */
    inline int helpBarRowsAtTheBottom (const juce::Image& picture, juce::Rectangle<int> window)
    {
        int rows = 0, border = 0;
        const int left = window.getX() + 10, right = window.getRight() - 30;
        for (int y = window.getBottom() - 1; y > window.getCentreY(); --y)
        {
            int fill = 0;
            for (int x = left; x < right; ++x)
                fill += isEditorFill (picture.getPixelAt (x, y)) ? 1 : 0;
            const bool mostlyFill = fill * 2 > right - left;
            if (! mostlyFill && rows == 0 && border < 6)
            {
                ++border; // the window's own border
                continue;
            }
            if (! mostlyFill)
                break;
            ++rows;
        }
        return rows;
    }

    /** The rows the help bar has in an editor of this width (its design is 989 x 430, the bar 40 high). */
    inline double helpBarRowsFor (int editorWidth) { return editorWidth / 2.3 * 40.0 / 430.0; }
}
