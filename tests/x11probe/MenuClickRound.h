#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>

/** One round of framework code only: a pop-up menu over an opaque window, one of its entries
    clicked through the X server's test extension from a connection of its own, then no input
    at all for a second. It reports when the menu's result arrived and what the screen shows
    where the menu was. */
namespace MenuClickRound
{
    struct Result
    {
        int resultAfterMs = -1;   // -1: the menu's result had not arrived a second after the click
        bool screenShowsWindowBelow = false; // within a second of the click, where the menu was
        bool menuWindowGone = false;
        // The same after one property change on the window below, from another connection: the
        // server sends the framework one event that needs no work, and no input arrives.
        int resultAfterNudge = -1;
        bool screenShowsWindowBelowAfterNudge = false;
    };

    /** With readAfterClick, the message thread asks the server for the pointer's position right
        after the click reached the server, as the menu's own timer and many widgets do: the
        reply arrives behind the button events, so the client reads those into its queue too. */
    Result run (bool readAfterClick);

    /** Prints a round's findings under a heading. */
    void print (const char* heading, const Result&);

    /** Runs the message loop for ms milliseconds. */
    void pump (int ms);

    /** The colour the X server shows at a point of the screen, asked through this connection. */
    juce::Colour screenColour (Display*, juce::Point<int>);
}
